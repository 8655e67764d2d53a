/*
 * Builds the customer template: a body, a panel for the order entries above it, and a clock with
 * the remaining time below. The frames of all six looks are loaded into the controller up front,
 * so a customer can change its look without loading anything. The body gets no sprite here; the
 * controller is handed its renderer along with the frame sets.
 */
#include "app/templates/customers/CustomerTemplate.h"

#include <string>

#include "app/templates/customers/CustomerLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/customers/CustomerController.h"

namespace Quillmoor {
namespace {

// These counts must match the numbered pictures of each look, since the frames are loaded by
// index.
constexpr int kIdleFrames = 4;
constexpr int kWavingFrames = 6;
constexpr float kMoveDuration = 0.5f;
constexpr float kIdleAnimationSpeed = 0.06f;
constexpr float kWavingAnimationSpeed = 0.1f;
// 2.2 by 2.75 has the same 0.8 ratio as 256 by 320, so the art is not distorted.
constexpr Velm::Vector2 kBodySize{2.2f, 2.75f};  // the pictures are 256 x 320
// Half the body's height is 1.375, so at 1.75 the entries clear the head. The clock and time at
// -1.45 sit around the lower edge.
constexpr Velm::Vector3 kFoodItemPanel{0, 1.75f, 0};
constexpr float kFoodItemSpacing = 0.85f;
constexpr Velm::Vector3 kClockIcon{-0.42f, -1.45f, 0};
constexpr Velm::Vector2 kClockSize{0.42f, 0.42f};
constexpr Velm::Vector3 kTimeText{0.18f, -1.45f, 0};
// 44 pixels at 0.01 units each give text about 0.44 units high, close to the clock's 0.42.
constexpr int kTimeFontSize = 44;
constexpr float kTextWorldUnitsPerPixel = 0.01f;

// The frames of one look. A frame whose picture is missing stays in the list as an empty frame,
// so the animation keeps its timing and the customer still waves and leaves without art.
CustomerController::SpriteSet Frames(int look, const char* kind, int count) {
    // Looks count from 1 and frames from 0: look 3 with "Wave" and 6 loads Customers/Look3/Wave_0
    // to Wave_5.
    CustomerController::SpriteSet frames;
    auto& resources = Velm::Engine::Current().GetResources();
    for (int i = 0; i < count; ++i)
        frames.push_back(resources.Load<Velm::Sprite>("Customers/Look" + std::to_string(look) + "/" + kind + "_" +
                                                      std::to_string(i)));
    return frames;
}

void Build(Velm::GameObject& root) {
    auto& customer = root.AddComponent<CustomerController>();
    customer.moveDuration = kMoveDuration;
    customer.idleAnimationSpeed = kIdleAnimationSpeed;
    customer.wavingAnimationSpeed = kWavingAnimationSpeed;
    customer.foodItemSpacing = kFoodItemSpacing;
    // The controller keeps each look in a field of its own; these pointer tables let one loop fill
    // them. Look 1 goes to index 0, so the order here decides which art each field gets.
    CustomerController::SpriteSet* idle[6] = {&customer.idleSet1, &customer.idleSet2, &customer.idleSet3,
                                              &customer.idleSet4, &customer.idleSet5, &customer.idleSet6};
    CustomerController::SpriteSet* waving[6] = {&customer.wavingSet1, &customer.wavingSet2, &customer.wavingSet3,
                                                &customer.wavingSet4, &customer.wavingSet5, &customer.wavingSet6};
    for (int look = 1; look <= 6; ++look) {
        *idle[look - 1] = Frames(look, "Idle", kIdleFrames);
        *waving[look - 1] = Frames(look, "Wave", kWavingFrames);
    }

    auto& body = Velm::GameObject::Create("Body", &root.transform());
    auto& bodyRenderer = body.AddComponent<Velm::SpriteRenderer>();
    bodyRenderer.SetSize(kBodySize);
    bodyRenderer.SetSortingLayer(CustomerLayout::SortingLayer);
    // All parts share one sorting layer, so the order within it decides: body 0, clock 2, time 3.
    // The clock's top edge, at -1.24, overlaps the body's lower edge at -1.375 and has to be drawn
    // over it.
    bodyRenderer.SetSortingOrder(0);
    customer.customerSpriteRenderer = &bodyRenderer;

    auto& panel = Velm::GameObject::Create("FoodItemPanel", &root.transform());
    panel.transform().SetLocalPosition(kFoodItemPanel);
    customer.foodItemPanel = &panel.transform();

    auto& clock = Velm::GameObject::Create("Clock", &root.transform());
    clock.transform().SetLocalPosition(kClockIcon);
    auto& clockRenderer = clock.AddComponent<Velm::SpriteRenderer>();
    clockRenderer.SetSprite(Velm::Engine::Current().GetResources().Load<Velm::Sprite>("UI/Clock"));
    clockRenderer.SetSize(kClockSize);
    clockRenderer.SetSortingLayer(CustomerLayout::SortingLayer);
    clockRenderer.SetSortingOrder(2);

    auto& time = Velm::GameObject::Create("TimeText", &root.transform());
    time.transform().SetLocalPosition(kTimeText);
    auto& timeText = time.AddComponent<Velm::TextMesh>();
    timeText.SetFontSize(kTimeFontSize);
    timeText.SetCharacterSize(kTextWorldUnitsPerPixel);
    timeText.SetBold(true);
    timeText.SetColor(Velm::Color::White());
    timeText.SetOutline(Velm::Color::FromRgb(0x3A2A1A), 3);
    timeText.SetAnchor(Velm::TextAnchor::MiddleCenter);
    timeText.SetSortingLayer(CustomerLayout::SortingLayer);
    timeText.SetSortingOrder(3);
    customer.timeText = &timeText;
}

}  // namespace

Velm::Template CustomerTemplate() { return Velm::Template("Customer", Build); }

}  // namespace Quillmoor
