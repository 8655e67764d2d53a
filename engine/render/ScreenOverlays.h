#pragma once

#include <cstddef>
#include <functional>

namespace Velm {

class Renderer;

// Screen-space drawing that comes after the world: user-interface canvases, toasts, debug text.
// Each overlay has a sort order; lower orders draw first (underneath), equal orders in the order
// they were added. Overlays may be added or removed while overlays draw; an added one first draws
// on the next frame. The window draws only frames with a visible change: an overlay whose picture
// changes says so with VisibleChanges::Mark().
class ScreenOverlays {
public:
    using DrawFunction = std::function<void(Renderer&)>;

    static int Add(int order, DrawFunction draw);
    static void SetOrder(int id, int order);
    static void Remove(int id);
    static void DrawAll(Renderer& renderer);
    static std::size_t Count();
};

}  // namespace Velm
