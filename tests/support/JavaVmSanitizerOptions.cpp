// Tests that start a Java VM inside the process, when built with AddressSanitizer: the VM uses
// SIGSEGV itself (null checks, stack banging) and keeps its objects until the process ends, so
// ASan must leave that signal to it, and a leak report would list what the VM still holds (the
// listeners' native sides it never collected).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0"; }
#endif
