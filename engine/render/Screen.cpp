/*
 * Holds the drawing surface's size and marks a visible change only when SetSize gets positive
 * dimensions that differ from the current ones.
 */
#include "engine/render/Screen.h"

#include "engine/core/VisibleChanges.h"

namespace Velm {

namespace {
int width = Screen::DefaultWidth;
int height = Screen::DefaultHeight;
}  // namespace

int Screen::Width() { return width; }
int Screen::Height() { return height; }

void Screen::SetSize(int w, int h) {
    if (w <= 0 || h <= 0 || (w == width && h == height)) return;
    VisibleChanges::Mark();
    width = w;
    height = h;
}

}  // namespace Velm
