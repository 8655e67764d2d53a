#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RaycastResult.h"

namespace Velm {
class Renderer;
}

namespace Velm::UI {

class Canvas;
class Graphic;
class RectTransform;

// The canvases of the running app and the pass that brings them up to date: root canvases are
// placed over the screen, dirty rectangles and layout groups are recomputed, and every visible
// graphic is listed in draw order with its combined group opacity, pointer blocking and clip
// rectangle. Drawing and the hit test both read these lists; the lists and their storage are
// reused from pass to pass, so a steady frame allocates nothing.
class UISystem {
public:
    struct Item {
        Graphic* graphic = nullptr;
        RectTransform* rect = nullptr;
        float alpha = 1;
        bool blocksRaycasts = true;
        bool clipped = false;
        Rect clip{};  // screen pixels, when clipped
    };
    struct Layer {
        Canvas* canvas = nullptr;
        int sortingOrder = 0;
        std::vector<std::uint32_t> path;  // hierarchy position, for canvases of equal order
        std::vector<Item> items;          // draw order
    };

    static void Register(Canvas& canvas);
    static void Unregister(Canvas& canvas);
    static std::size_t CanvasCount();

    // Lays out every canvas and lists their graphics.
    static void Rebuild();
    // Canvas layers from the bottom (drawn first) to the top, as of the last Rebuild.
    static std::span<Layer* const> Layers();

    // Every graphic under the screen point that takes pointer hits, top-most first.
    static void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);
    // Rebuilds and draws every canvas, bottom layer first.
    static void Draw(Renderer& renderer);
};

}  // namespace Velm::UI
