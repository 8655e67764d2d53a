/*
 * Builds the leaderboard screen as a template: a root with the view controller, a backdrop, and a
 * safe area holding the title, the local player's line, three panels of the same size and a close
 * button. The helper functions each build one panel and store pointers to its parts in the
 * controller, so the controller has to exist before they run. Rows are not built with the screen:
 * the controller receives a second template for them, along with the content rectangle of the
 * list.
 */
#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/screens/UiKit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/screens/LeaderboardItemController.h"
#include "game/screens/LeaderboardViewController.h"
#include "game/services/LeaderboardManager.h"

namespace Quillmoor {

namespace {
using Velm::UI::RectTransform;

constexpr UiKit::Picture kBackground{"Backgrounds/Home"};
constexpr UiKit::Picture kPanel{"UI/Panel", 64};
constexpr UiKit::Picture kRowPanel{"UI/Panel", 48};
constexpr UiKit::Picture kField{"UI/PanelDark", 48};
constexpr UiKit::Picture kConfirm{"UI/ButtonGreen", 48};
constexpr UiKit::Picture kClose{"UI/ButtonRed", 48};
constexpr UiKit::Picture kCloseIcon{"UI/Close"};
constexpr UiKit::Picture kTrophy{"UI/Trophy"};
constexpr Velm::Color kInk = Velm::Color::FromRgb(0x6B3A1F);
constexpr Velm::Color kCream = Velm::Color::FromRgb(0xFFF4DE);
constexpr Velm::Color kError = Velm::Color::FromRgb(0xD0302A);

// Distances down from the top of the safe area. The title is 160 high and centred at 170, so it
// spans 90 to 250; the player's line is 110 high and centred at 330, so it spans 275 to 385, which
// leaves 35 units before the panels begin at 420.
constexpr float kTitleFromTop = 170;
constexpr float kOwnLineFromTop = 330;
constexpr float kPanelTop = 420;     // below the top edge
constexpr float kPanelBottom = 140;  // above the bottom edge
constexpr float kPanelSide = 60;
constexpr float kRowHeight = 120;

// One board row: a cream card with the rank and name on the left and the level on the right.
Velm::Template RowTemplate() {
    return Velm::Template("LeaderboardItem", [](Velm::GameObject& root) {
        RectTransform& rect = root.AddComponent<RectTransform>();
        // The row's width is left at 0 because the list's layout group sets it; the height is
        // given both as a size and as a preferred height, and the layout group goes by the second.
        rect.SetSizeDelta({0, kRowHeight});
        root.AddComponent<Velm::UI::LayoutElement>().SetPreferredHeight(kRowHeight);
        // Rows ignore the pointer, so a drag that starts on one reaches the viewport's picture
        // behind it.
        UiKit::Image(rect, kRowPanel, kCream).SetRaycastTarget(false);
        auto& row = root.AddComponent<LeaderboardItemController>();
        // In an 880 wide row the name runs from 40 to 550 and the level from 600 to 840, so the
        // two columns keep 50 units between them.
        row.usernameText = &UiKit::Text(UiKit::Fill("UsernameText", root.transform(), 40, 0, 330, 0), "", 50, kInk,
                                        Velm::TextAnchor::MiddleLeft, true);
        row.levelText = &UiKit::Text(UiKit::Fill("LevelText", root.transform(), 600, 0, 40, 0), "", 46, kInk,
                                     Velm::TextAnchor::MiddleRight, true);
        // The rank colours include a bright yellow: a thin dark edge keeps it readable on cream.
        row.usernameText->SetOutline(2, Velm::Color{0.25f, 0.14f, 0.07f, 0.6f});
        row.levelText->SetOutline(2, Velm::Color{0.25f, 0.14f, 0.07f, 0.6f});
    });
}

RectTransform& Panel(const std::string& name, Velm::Transform& parent) {
    RectTransform& panel = UiKit::Fill(name, parent, kPanelSide, kPanelBottom, kPanelSide, kPanelTop);
    UiKit::Image(panel, kPanel, kCream);
    return panel;
}

// Everything here hangs from the panel's top edge, with these spans below it: prompt 80 to 280,
// input box 340 to 480, error 490 to 610, confirm button 660 to 840.
void BuildNamePanel(LeaderboardViewController& screen, Velm::Transform& root) {
    RectTransform& panel = Panel("SetUsernamePanel", root);
    UiKit::Text(UiKit::Place("Prompt", panel.transform(), {0.5f, 1}, {0.5f, 1}, {0, -80}, {860, 200}),
                "Choose a name for the leaderboard", 60, kInk, Velm::TextAnchor::MiddleCenter, true);

    RectTransform& box = UiKit::Place("UsernameInputField", panel.transform(), {0.5f, 1}, {0.5f, 1}, {0, -340}, {820, 140});
    UiKit::Image(box, kField, Velm::Color::FromRgb(0x4A2E1C));
    auto& field = box.gameObject().AddComponent<Velm::UI::InputField>();
    // The field takes eight characters more than the manager's maximum, so an overlong name can
    // still be typed and the field alone does not enforce the maximum.
    field.SetCharacterLimit(static_cast<int>(LeaderboardManager::kMaxUsernameCharacters) + 8);
    Velm::UI::Text& text = UiKit::Text(UiKit::Fill("Text", box.transform(), 40, 10, 40, 10), "", 56, Velm::Color::White(),
                                       Velm::TextAnchor::MiddleLeft);
    Velm::UI::Text& hint = UiKit::Text(UiKit::Fill("Placeholder", box.transform(), 40, 10, 40, 10), "Your name", 56,
                                       Velm::Color{1, 1, 1, 0.5f}, Velm::TextAnchor::MiddleLeft);
    field.SetTextComponent(&text);
    field.SetPlaceholder(&hint);
    screen.usernameInputField = &field;

    RectTransform& error = UiKit::Place("UsernameErrorText", panel.transform(), {0.5f, 1}, {0.5f, 1}, {0, -490}, {900, 120});
    screen.usernameErrorText = &UiKit::Text(error, "", 42, kError, Velm::TextAnchor::MiddleCenter, true);
    error.gameObject().SetActive(false);

    RectTransform& confirm = UiKit::Place("ConfirmButton", panel.transform(), {0.5f, 1}, {0.5f, 1}, {0, -660}, {480, 180});
    Velm::UI::Button& button = UiKit::Button(confirm, kConfirm, Velm::Color::FromRgb(0x3DBE4B), "Confirm", 80);
    button.OnClick().Connect([&screen] { screen.OnClickConfirmButton(); });
    screen.confirmButton = &button;
    screen.setUsernamePanelTrans = &panel;
}

void BuildBoardPanel(LeaderboardViewController& screen, Velm::Transform& root) {
    RectTransform& panel = Panel("LeaderboardPanel", root);
    RectTransform& viewport = UiKit::Fill("Viewport", panel.transform(), 30, 30, 30, 30);
    // The mask cuts off rows that scroll past the viewport's edges. The picture added next is
    // given the clear colour twice: the fallback counts only when the sprite is missing, so
    // SetColor is what hides a loaded one.
    viewport.gameObject().AddComponent<Velm::UI::RectMask>();
    // An invisible picture catches the drags between and below the rows.
    UiKit::Image(viewport, {"UI/White"}, Velm::Color::Clear()).SetColor(Velm::Color::Clear());

    RectTransform& content = UiKit::Rect("Content", viewport.transform());
    // Anchored along the viewport's top edge with the pivot on that edge: the width follows the
    // viewport, and added rows make the content grow downwards.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    auto& layout = content.gameObject().AddComponent<Velm::UI::VerticalLayoutGroup>();
    layout.SetSpacing(16);
    layout.SetPadding({10, 10, 10, 10});
    layout.SetChildControlWidth(true);
    layout.SetChildControlHeight(true);
    layout.SetChildForceExpandWidth(true);
    layout.SetChildForceExpandHeight(false);
    // The content's height comes from its rows: three rows give 3 × 120 + 2 × 16 of spacing + 20
    // of padding = 412. How far the list can scroll depends on this height.
    content.gameObject().AddComponent<Velm::UI::ContentSizeFitter>().SetVerticalFit(Velm::UI::ContentSizeFitter::FitMode::PreferredSize);

    auto& scroll = panel.gameObject().AddComponent<Velm::UI::ScrollRect>();
    scroll.SetViewport(&viewport);
    scroll.SetContent(&content);
    scroll.SetHorizontal(false);
    scroll.SetVertical(true);
    scroll.SetMovementType(Velm::UI::ScrollRect::MovementType::Elastic);

    screen.contentTrans = &content;
    screen.leaderboardPanelTrans = &panel;
    screen.leaderboardItemTemplate = RowTemplate();
}

void BuildUnavailablePanel(LeaderboardViewController& screen, Velm::Transform& root) {
    RectTransform& panel = Panel("ServicesUnavailablePanel", root);
    UiKit::Text(UiKit::Fill("Message", panel.transform(), 60, 60, 60, 60),
                "The leaderboard cannot be reached right now.\nPlease try again later.", 60, kInk,
                Velm::TextAnchor::MiddleCenter, true);
    screen.servicesUnavailablePanelTrans = &panel;
}
}  // namespace

Velm::Template LeaderboardViewTemplate() {
    return Velm::Template("LeaderboardView", [](Velm::GameObject& root) {
        RectTransform& view = root.AddComponent<RectTransform>();
        view.Stretch();
        auto& screen = root.AddComponent<LeaderboardViewController>();
        screen.viewType = ViewType::LEADERBOARD_VIEW;
        screen.canvasGroup = &root.AddComponent<Velm::UI::CanvasGroup>();
        // The screen starts fully transparent, and nothing in this builder raises the alpha again.
        screen.canvasGroup->SetAlpha(0);

        UiKit::Image(UiKit::Fill("Background", root.transform()), kBackground, Velm::Color::FromRgb(0x8FD3F4));

        // Everything but the backdrop keeps to the safe area; the panels give up the height it
        // takes.
        RectTransform& safe = UiKit::Fill("SafeArea", root.transform());
        screen.safeAreaTrans = &safe;

        // Left of the close button in the top right corner.
        RectTransform& title = UiKit::Place("Title", safe.transform(), {0.5f, 1}, {0.5f, 0.5f}, {-70, -kTitleFromTop}, {760, 160});
        UiKit::Icon(title, kTrophy, 0.7f, {-320, 0});
        UiKit::Text(UiKit::Fill("Text", title.transform(), 110, 0, 0, 0), "Leaderboard", 84, Velm::Color::White(),
                    Velm::TextAnchor::MiddleCenter, true)
            .SetOutline(4, kInk);

        RectTransform& own = UiKit::Place("LocalUsernameText", safe.transform(), {0.5f, 1}, {0.5f, 0.5f}, {0, -kOwnLineFromTop},
                                          {960, 110});
        UiKit::Image(own, kRowPanel, kCream).SetRaycastTarget(false);
        screen.localUsernameText = &UiKit::Text(UiKit::Fill("Text", own.transform(), 40, 0, 40, 0), "", 54, kInk,
                                                Velm::TextAnchor::MiddleCenter, true);

        // The three panels cover the same rectangle and are all left active here, so which one the
        // player sees is not settled by this builder.
        BuildNamePanel(screen, safe.transform());
        BuildBoardPanel(screen, safe.transform());
        BuildUnavailablePanel(screen, safe.transform());

        RectTransform& close = UiKit::Place("CloseButton", safe.transform(), {1, 1}, {1, 1}, {-40, -90}, {150, 150});
        Velm::UI::Button& closeButton = UiKit::Button(close, kClose, Velm::Color::FromRgb(0xF0463C));
        UiKit::Icon(close, kCloseIcon, 0.6f);
        closeButton.OnClick().Connect([&screen] { screen.OnClickCloseButton(); });
        screen.closeButtonTrans = &close;
    });
}

}  // namespace Quillmoor
