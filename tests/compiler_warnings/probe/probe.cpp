// Compiles, with one warning: an unused variable.
int Probe() {
    int unused = 0;
    return 1;
}
