/*
 * Describes one entry of an order as a build function wrapped in a Velm::Template. Build puts the
 * controller and the pale backdrop on the root, adds child objects for the icon, the amount text
 * and the done mark, and hands the controller pointers to those three parts. No food or amount is
 * chosen here: the icon starts without a sprite and the text without words, to be filled in
 * through the controller's fields.
 */
#include "app/templates/customers/FoodItemTemplate.h"

#include "app/templates/customers/CustomerLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/customers/FoodItemController.h"

namespace Quillmoor {
namespace {

constexpr Velm::Vector2 kBackdropSize{0.8f, 0.8f};
constexpr Velm::Color kBackdropColor{1, 1, 1, 0.85f};
constexpr Velm::Vector2 kIconSize{0.62f, 0.62f};
constexpr Velm::Vector3 kAmountText{0, -0.5f, 0};
constexpr int kAmountFontSize = 34;
constexpr float kTextWorldUnitsPerPixel = 0.01f;
// At 0.4 wide around 0.26, the mark spans 0.06 to 0.46: it juts 0.06 past the backdrop's edge and
// leaves the middle of the icon in view.
constexpr Velm::Vector3 kMark{0.26f, -0.26f, 0};
constexpr Velm::Vector2 kMarkSize{0.4f, 0.4f};

void Build(Velm::GameObject& root) {
    auto& item = root.AddComponent<FoodItemController>();
    auto& resources = Velm::Engine::Current().GetResources();

    // A pale disc behind the icon, so that the order stands out against the background.
    auto& backdrop = root.AddComponent<Velm::SpriteRenderer>();
    backdrop.SetSprite(Velm::Sprite::SoftDot());
    backdrop.SetSize(kBackdropSize);
    backdrop.SetColor(kBackdropColor);
    backdrop.SetSortingLayer(CustomerLayout::SortingLayer);
    // Backdrop, icon, text and mark take orders 4 to 7 within one layer; swapping numbers would
    // put the backdrop over the icon or the text over the mark.
    backdrop.SetSortingOrder(4);

    auto& icon = Velm::GameObject::Create("Icon", &root.transform());
    auto& iconRenderer = icon.AddComponent<Velm::SpriteRenderer>();
    iconRenderer.SetSize(kIconSize);
    iconRenderer.SetSortingLayer(CustomerLayout::SortingLayer);
    iconRenderer.SetSortingOrder(5);
    item.foodImage = &iconRenderer;

    auto& amount = Velm::GameObject::Create("AmountText", &root.transform());
    amount.transform().SetLocalPosition(kAmountText);
    auto& amountText = amount.AddComponent<Velm::TextMesh>();
    amountText.SetFontSize(kAmountFontSize);
    amountText.SetCharacterSize(kTextWorldUnitsPerPixel);
    amountText.SetBold(true);
    amountText.SetColor(Velm::Color::White());
    amountText.SetOutline(Velm::Color::FromRgb(0x3A2A1A), 3);
    amountText.SetAnchor(Velm::TextAnchor::MiddleCenter);
    amountText.SetSortingLayer(CustomerLayout::SortingLayer);
    amountText.SetSortingOrder(6);
    item.amountText = &amountText;

    auto& mark = Velm::GameObject::Create("Mark", &root.transform());
    mark.transform().SetLocalPosition(kMark);
    auto& markRenderer = mark.AddComponent<Velm::SpriteRenderer>();
    markRenderer.SetSprite(resources.Load<Velm::Sprite>("UI/Check"));
    markRenderer.SetSize(kMarkSize);
    markRenderer.SetSortingLayer(CustomerLayout::SortingLayer);
    markRenderer.SetSortingOrder(7);
    // The mark starts hidden; the controller holds its renderer, and showing it means activating
    // this object.
    mark.SetActive(false);
    item.markedImage = &markRenderer;
}

}  // namespace

Velm::Template FoodItemTemplate() { return Velm::Template("FoodItem", Build); }

}  // namespace Quillmoor
