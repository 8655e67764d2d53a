/*
 * Holds the colour, tint and rectangle lookup that drawn elements share. The colour setters mark a
 * visible change only when the value differs, and the destructor clears the event system's raw
 * pointers to the object.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/VisibleChanges.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace Velm::UI {

// The event system may hold the object as pressed or under the pointer.
Graphic::~Graphic() { EventSystem::Forget(*this); }

// Called for its side effect of filling rect_ early.
void Graphic::Awake() { GetRectTransform(); }

void Graphic::SetColor(Color color) {
    if (color_ == color) return;
    color_ = color;
    VisibleChanges::Mark();
    OnColorChanged();
}

void Graphic::SetTint(Color tint) {
    if (tint_ == tint) return;
    tint_ = tint;
    VisibleChanges::Mark();
}

RectTransform& Graphic::GetRectTransform() {
    if (!rect_) rect_ = &RectTransform::Ensure(gameObject());
    return *rect_;
}

Canvas* Graphic::GetCanvas() {
    if (Canvas* c = gameObject().GetComponentInParent<Canvas>()) return c->LayerCanvas();
    return nullptr;
}

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color_ * tint_;
    // Groups fade the alpha alone: 0.5 under a group alpha of 0.5 gives 0.25.
    c.a *= groupAlpha;
    return c;
}

}  // namespace Velm::UI
