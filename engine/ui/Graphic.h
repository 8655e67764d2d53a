#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm {
class Renderer;
}

namespace Velm::UI {

class Canvas;
class RectTransform;

// Something the canvas draws inside its object's rectangle: a picture, a text, a mesh. Its
// colour is multiplied by a tint (the pressed and disabled looks of buttons) and by the opacity
// of the canvas groups above it. A graphic with raycastTarget on takes pointer hits anywhere in
// its rectangle, even where it is transparent.
class Graphic : public Component {
public:
    ~Graphic() override;

    Color GetColor() const { return color_; }
    void SetColor(Color color);
    // Multiplied with the colour when drawing; set by selectables, not by authored values.
    Color Tint() const { return tint_; }
    void SetTint(Color tint);

    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    RectTransform& GetRectTransform();
    // The canvas that draws this graphic, or null when it is not below one.
    Canvas* GetCanvas();

    // The graphic's own size wishes, for layout groups.
    virtual float PreferredWidth() { return 0; }
    virtual float PreferredHeight() { return 0; }

    // The canvas draws with the combined alpha of the groups above; clipping is already set.
    virtual void Draw(Renderer& renderer, float groupAlpha) = 0;

protected:
    void Awake() override;
    // The authored colour changed (meshes rebuild on it; tints do not).
    virtual void OnColorChanged() {}
    // The colour to draw with: colour times tint, alpha times the group alpha.
    Color DrawColor(float groupAlpha) const;

private:
    Color color_{1, 1, 1, 1};
    Color tint_{1, 1, 1, 1};
    bool raycastTarget_ = true;
    RectTransform* rect_ = nullptr;
};

}  // namespace Velm::UI
