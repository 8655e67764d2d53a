#include "engine/render/Screen.h"

namespace Velm {

namespace {
int width = Screen::DefaultWidth;
int height = Screen::DefaultHeight;
}  // namespace

int Screen::Width() { return width; }
int Screen::Height() { return height; }

void Screen::SetSize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    width = w;
    height = h;
}

}  // namespace Velm
