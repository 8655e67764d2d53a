/*
 * Works out a canvas's place among the enabled canvases above it and fits a root canvas to the
 * screen. The parent walks run afresh on each call, so a canvas enabled or disabled above changes
 * the answers at once. DriveRootRect relies on them to choose between driving the rectangle and
 * releasing it.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/Screen.h"
#include "engine/ui/UISystem.h"

namespace Velm::UI {

void Canvas::Awake() { GetRectTransform(); }

void Canvas::OnEnable() { UISystem::Register(*this); }

void Canvas::OnDisable() {
    UISystem::Unregister(*this);
    if (rect_) rect_->ReleaseRootDrive();
}

RectTransform& Canvas::GetRectTransform() {
    if (!rect_) rect_ = &RectTransform::Ensure(gameObject());
    return *rect_;
}

Canvas* Canvas::EnabledCanvasOn(const GameObject& object) {
    if (RectTransform* rt = RectTransform::Of(object)) {
        Canvas* c = rt->GetParts().canvas;
        return c && c->IsActiveAndEnabled() ? c : nullptr;
    }
    Canvas* c = object.GetComponent<Canvas>();
    return c && c->IsActiveAndEnabled() ? c : nullptr;
}

bool Canvas::IsRootCanvas() {
    for (const GameObject* o = gameObject().Parent(); o; o = o->Parent())
        if (EnabledCanvasOn(*o)) return false;
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    // No early exit: each enabled canvas found replaces the last, so the topmost wins.
    for (const GameObject* o = gameObject().Parent(); o; o = o->Parent())
        if (Canvas* c = EnabledCanvasOn(*o)) root = c;
    return root;
}

Canvas* Canvas::LayerCanvas() {
    if (overrideSorting_) return this;
    for (const GameObject* o = gameObject().Parent(); o; o = o->Parent())
        if (Canvas* c = EnabledCanvasOn(*o))
            if (c->overrideSorting_ || c->IsRootCanvas()) return c;
    return this;
}

float Canvas::ScaleFactor() {
    Canvas* root = RootCanvas();
    if (root != this) return root->ScaleFactor();
    // The scaler's result overwrites a value given to SetScaleFactor; without an enabled scaler
    // that value stands.
    if (auto* scaler = gameObject().GetComponent<CanvasScaler>(); scaler && scaler->Enabled())
        scaleFactor_ = scaler->ComputeScaleFactor(Screen::Size());
    return scaleFactor_;
}

void Canvas::DriveRootRect() {
    RectTransform& rt = GetRectTransform();
    if (!IsActiveAndEnabled() || !IsRootCanvas()) {
        rt.ReleaseRootDrive();
        return;
    }
    const Vector2 screen = Screen::Size();
    const float scale = ScaleFactor();
    // A 1080 by 1920 screen at scale 2 passes a size of 540 by 960 and the screen's middle, (540,
    // 960).
    rt.DriveAsRoot(screen / scale, screen * 0.5f, scale);
}

}  // namespace Velm::UI
