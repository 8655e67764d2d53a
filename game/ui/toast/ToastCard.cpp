/*
 * Builds a toast card and sizes it to its text. Fit styles the label, measures the text with the
 * label's own settings through MeasureWidth and CountFittingLines, halves the font until at least
 * one line fits, then sets the cut text and the card's size. Place comes after Fit, since it
 * derives the bounds from that size. The layout in `measure` is shared: CountFittingLines fills it
 * and Fit reads it to find where to cut.
 */
#include "game/ui/toast/ToastCard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/toast/ToastBackground.h"
#include "game/ui/toast/ToastOptions.h"

namespace Quillmoor {

namespace {
// Matches ASCII blanks only, so trimming byte by byte cannot split a multi-byte UTF-8 character.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

ToastCard::ToastCard(Velm::Transform& parent) {
    Velm::GameObject& card = Velm::GameObject::Create("Toast", &parent);
    rect = &card.AddComponent<Velm::UI::RectTransform>();
    rect->SetAnchors({0, 0}, {0, 0});
    group = &card.AddComponent<Velm::UI::CanvasGroup>();
    // The card takes no input: together with the raycast flags turned off below, this lets touches
    // reach what lies under a toast.
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
    background = &card.AddComponent<ToastBackground>();
    background->SetRaycastTarget(false);

    Velm::GameObject& text = Velm::GameObject::Create("Text", &card.transform());
    labelRect = &text.AddComponent<Velm::UI::RectTransform>();
    labelRect->Stretch();
    label = &text.AddComponent<Velm::UI::Text>();
    label->SetRaycastTarget(false);
    label->SetAlignment(Velm::TextAnchor::MiddleCenter);
    label->SetHorizontalOverflow(Velm::UI::Text::HorizontalOverflow::Wrap);
    label->SetVerticalOverflow(Velm::VerticalOverflow::Truncate);
}

Velm::GameObject& ToastCard::Object() const { return rect->gameObject(); }

void ToastCard::SetActive(bool active) { Object().SetActive(active); }

void ToastCard::Place(Velm::Vector2 center) {
    rect->SetAnchoredPosition(center);
    // The bounds are a snapshot: a later Fit changes the size but not them, until the card is
    // placed again.
    const Velm::Vector2 size = rect->SizeDelta();
    bounds = {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
}

Velm::Vector2 ToastCard::Size() const { return rect->SizeDelta(); }

void ToastCard::SetAlpha(float alpha) { group->SetAlpha(alpha); }

bool ToastCard::Fit(std::string_view text, const ToastOptions& options, const std::shared_ptr<Velm::Font>& defaultFont, Velm::Vector2 safeSize) {
    background->SetColor(options.BackgroundColor);
    background->SetRadius(options.CornerRadius);
    // Font and line spacing are set before any measuring, because the measurements read the
    // label's settings.
    label->SetFont(options.Font ? options.Font : defaultFont);
    label->SetColor(options.TextColor);
    label->SetLineSpacing(std::clamp(options.LineSpacing, 0.1f, 3.0f));

    const float maxWidth = safeSize.x * std::clamp(options.MaxWidthRatio, 0.05f, ToastOptions::MaxSafeWidthRatio);
    // Each side's padding is capped at 24 percent, so at least 52 percent is left for text. With a
    // safe width of 1080, a ratio of 0.8 and padding 30, maxWidth is 864 and the text gets 804.
    const float padX = std::clamp(options.Padding.x, 0.0f, maxWidth * 0.24f);
    const float padY = std::clamp(options.Padding.y, 0.0f, safeSize.y * 0.24f);
    const float maxTextWidth = maxWidth - 2 * padX;
    const float maxTextHeight = safeSize.y - 2 * padY;

    int size = 1;
    if (options.FontSize > 0) size = std::max(1, std::min(options.FontSize, static_cast<int>(std::floor(maxTextHeight))));
    float width = 0, height = 0;
    int lines = 0;
    for (;;) {
        label->SetFontSize(size);
        width = MeasureWidth(text, maxTextWidth);
        lines = CountFittingLines(text, width, maxTextHeight, options.MaxLines, height);
        // Shrinking stops as soon as one line fits; text with too many lines is cut, not made
        // smaller. A size of 40 goes through 20, 10, 5 and 2 to 1, where the loop ends whatever
        // the result.
        if (lines > 0 || size == 1) break;
        size = std::max(1, size / 2);
    }

    std::string shown;
    if (lines > 0) {
        // The last measure laid out every line: cut before the first line that did not fit.
        std::size_t end = text.size();
        // With 3 lines kept out of 5, the cut falls at the start of the line with index 3. Blanks
        // before the cut are then trimmed, and no ellipsis is added.
        if (measure.LineCount() > lines) end = static_cast<std::size_t>(measure.Lines()[static_cast<std::size_t>(lines)].byteStart);
        while (end > 0 && IsSpace(text[end - 1])) --end;
        shown.assign(text.substr(0, end));
    }
    label->SetText(std::move(shown));
    rect->SetSizeDelta({width + 2 * padX, height + 2 * padY});
    // Insetting by the padding leaves the label exactly the measured width and height.
    labelRect->SetOffsetMin({padX, padY});
    labelRect->SetOffsetMax({-padX, -padY});
    return lines > 0;
}

float ToastCard::MeasureWidth(std::string_view text, float maxTextWidth) {
    const float ppu = label->PixelsPerUnit();
    const float pixels = Velm::TextLayout::PreferredWidth(text, label->GetGenerationSettings());
    // The extra unit is slack against rounding, so that text does not wrap at its own width: 501
    // pixels at 2 pixels per unit give 250.5, then 251, then 252.
    const float width = std::max(1.0f, std::ceil(pixels / ppu) + 1);
    return std::min(width, maxTextWidth);
}

int ToastCard::CountFittingLines(std::string_view text, float width, float maxTextHeight, int maxLines, float& height) {
    const float ppu = label->PixelsPerUnit();
    Velm::TextSettings settings = label->GetGenerationSettings();
    // The label truncates, but this measure needs every line, both to count them and to tell Fit
    // where the first dropped one starts.
    settings.verticalOverflow = Velm::VerticalOverflow::Overflow;
    settings.wrap = true;
    measure.Build(text, settings, std::max(width * ppu, 1.0f), 0);
    // An empty layout gives a count of 0, so the loop does not run and all[0] is not touched.
    const int count = std::min(std::max(maxLines, 1), measure.LineCount());
    const auto& all = measure.Lines();
    int fitting = 0;
    height = 0;
    for (int i = 0; i < count; ++i) {
        const Velm::TextLine& line = all[static_cast<std::size_t>(i)];
        // Layout tops run downwards from the first line.
        const float block = std::ceil((line.top - all[0].top + line.height) / ppu) + 1;
        if (block > maxTextHeight) break;
        fitting = i + 1;
        height = block;
    }
    return fitting;
}

}  // namespace Quillmoor
