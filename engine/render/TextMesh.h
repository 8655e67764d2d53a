#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Text drawn in the world at its object's transform (counters on pieces, labels on the board).
// The rendered string is cached and re-rendered only when text, size or colour change.
class TextMesh : public Component {
public:
    void SetText(std::string text);
    const std::string& Text() const;
    // Font size in pixels at the reference resolution; characterSize scales it into world units.
    void SetFontSize(int size);
    void SetCharacterSize(float worldUnitsPerPixel);
    void SetColor(Color color);
    void SetAnchor(TextAnchor anchor);
    void SetBold(bool bold);
    void SetOutline(Color color, int pixels);
    void SetSortingLayer(int layer);
    void SetSortingOrder(int order);
};

}  // namespace Velm
