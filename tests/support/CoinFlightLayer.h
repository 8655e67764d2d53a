#pragma once

#include "app/templates/coins/CoinEffectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/CoinFlightManager.h"

namespace VelmTest {

// A screen-space layer scaled from a 1080 x 1920 layout (matched half by width, half by height),
// whose coin flights, of the real template, fly to a target anchored 150 x 230 layout units in
// from the top right corner.
inline Quillmoor::CoinFlightManager& MakeCoinFlightLayer() {
    auto& layer = Velm::GameObject::Create("Coin Flights");
    layer.AddComponent<Velm::UI::Canvas>();
    layer.AddComponent<Velm::UI::CanvasScaler>().SetMatchWidthOrHeight(0.5f);
    auto& target = Velm::GameObject::Create("Target", &layer.transform()).AddComponent<Velm::UI::RectTransform>();
    target.SetAnchors({1, 1}, {1, 1});
    target.SetAnchoredPosition({-150, -230});
    auto& flights = layer.AddComponent<Quillmoor::CoinFlightManager>();
    flights.root = &Velm::UI::RectTransform::Ensure(layer);
    flights.coinTarget = &target;
    flights.listCoinEffect.SetTemplate(Quillmoor::CoinEffectTemplate());
    return flights;
}

}  // namespace VelmTest
