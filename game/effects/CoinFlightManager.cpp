/*
 * Splits an amount of coins over pooled flying objects and pays each share when its object lands.
 * The entry points turn a world position or a rectangle into a screen point and meet in
 * CreateCoinEffectAt, which maps that point into layout units, starts the flights and hands each
 * one a callback to Land. A share whose flight cannot be placed goes straight to Land. Price
 * labels borrow objects from the same pool but carry no callback.
 */
#include "game/effects/CoinFlightManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/SoundManager.h"
#include "game/effects/CoinEffectController.h"
#include "game/progress/CoinManager.h"

namespace Quillmoor {

namespace {
// The middle of a rectangle on screen (canvas world units are screen pixels).
Velm::Vector2 CentreOnScreen(Velm::UI::RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    // Corners 0 and 2 are opposite each other, so their average is the middle even when the
    // rectangle is rotated.
    const Velm::Vector3 mid = (corners[0] + corners[2]) * 0.5f;
    return {mid.x, mid.y};
}
}  // namespace

// Whole division first, then one extra coin for the lowest indexes until the remainder is used up.
// For 65 coins in 30 flights, indexes 0 to 4 carry 3 and the other 25 carry 2: 15 + 50 = 65.
int CoinFlightManager::ShareOf(int amount, int flights, int index) {
    if (flights <= 0) return 0;
    return amount / flights + (index < amount % flights ? 1 : 0);
}

void CoinFlightManager::CreateCoinEffect(Velm::Vector3 worldPos, int amount) {
    if (amount <= 0) return;
    Velm::Camera* camera = Velm::Camera::Main();
    if (!camera) {
        // Nothing to see the point through: the coins are credited all the same.
        Land(amount);
        return;
    }
    const Velm::Vector3 screen = camera->WorldToScreenPoint(worldPos);
    CreateCoinEffectAt({screen.x, screen.y}, amount);
}

void CoinFlightManager::CreateCoinEffectFrom(Velm::UI::RectTransform* start, int amount) {
    if (amount <= 0) return;
    if (!start) {
        // Nowhere to fly from: the coins are credited all the same.
        if (creditCoins) Land(amount);
        return;
    }
    CreateCoinEffectAt(CentreOnScreen(*start), amount);
}

void CoinFlightManager::CreateCoinEffectAt(Velm::Vector2 screenPoint, int amount) {
    if (amount <= 0) return;
    // Never more flights than coins, so each share is at least 1.
    const int flights = std::min(amount, MAX_FLIGHTS);
    Velm::Vector2 end{};
    const bool haveEnd = coinTarget != nullptr;
    const Velm::Vector2 targetOnScreen = haveEnd ? CentreOnScreen(*coinTarget) : Velm::Vector2{};
    for (int i = 0; i < flights; ++i) {
        const int share = ShareOf(amount, flights, i);
        CoinEffectController* coin = GetCoinEffectController();
        Velm::UI::RectTransform* rect = coin ? coin->RectTransform() : nullptr;
        Velm::Vector2 start{};
        // The end point is worked out again for each coin, because it depends on that object's own
        // anchors and pivot. Without a target the coin flies back to its start.
        if (!rect || !AnchoredAt(*rect, screenPoint, start) ||
            (haveEnd && !AnchoredAt(*rect, targetOnScreen, end))) {
            // Only this share skips its flight. The object was not switched on, so the pool can
            // offer it again on the next turn.
            Land(share);
            continue;
        }
        // Must come before the effect starts, since a hidden object cannot run one. It also marks
        // the copy as taken, so the next turn of the loop gets a different one.
        coin->gameObject().SetActive(true);
        rect->SetAnchoredPosition(start);
        const Velm::Vector2 burst = start + Velm::Random::InsideUnitCircle() * BURST_RADIUS;
        coin->OnInitCoinRewardEffect(i, burst, haveEnd ? end : start, [this, share] { Land(share); });
    }
}

void CoinFlightManager::CreateMinusCoinEffect(int amount, Velm::Vector2 buttonPos) {
    CoinEffectController* label = GetCoinEffectController();
    Velm::UI::RectTransform* rect = label ? label->RectTransform() : nullptr;
    Velm::Vector2 at{};
    if (!rect || !AnchoredAt(*rect, buttonPos, at)) return;
    // A reused copy keeps the scale it last had, so it is set back to 1.
    label->transform().SetLocalScale({1, 1, 1});
    rect->SetAnchoredPosition(at);
    label->gameObject().SetActive(true);
    label->OnInitCoinUpdateEffect(at + Velm::Vector2{0, PRICE_RISE}, amount, {});
}

CoinEffectController* CoinFlightManager::GetCoinEffectController() {
    Velm::Transform* parent = root ? &root->transform() : &transform();
    const std::size_t before = listCoinEffect.Size();
    CoinEffectController* coin = listCoinEffect.Get(parent);
    // New copies draw over everything already on the screen.
    if (coin && listCoinEffect.Size() > before)
        if (Velm::UI::RectTransform* rect = coin->RectTransform()) rect->SetAsLastSibling();
    return coin;
}

void CoinFlightManager::FinishAll() {
    // Price labels in the pool are switched off too; their callback is empty, so they credit
    // nothing.
    for (CoinEffectController* coin : listCoinEffect.Items())
        if (coin->gameObject().ActiveSelf()) coin->gameObject().SetActive(false);
}

int CoinFlightManager::FlightsUnderWay() const {
    int count = 0;
    for (const CoinEffectController* coin : listCoinEffect.Items()) count += coin->Busy() ? 1 : 0;
    return count;
}

bool CoinFlightManager::AnchoredAt(Velm::UI::RectTransform& rect, Velm::Vector2 screenPoint, Velm::Vector2& anchored) {
    Velm::UI::RectTransform* parent = rect.ParentRect();
    if (!parent) return false;
    Velm::Vector2 local{};
    if (!Velm::UI::RectTransform::ScreenPointToLocalPointInRectangle(*parent, screenPoint, local)) return false;
    // The anchored position counts from the anchors' reference point inside the parent.
    const Velm::Rect area = parent->GetRect();
    const Velm::Vector2 lo = rect.AnchorMin(), hi = rect.AnchorMax(), pivot = rect.Pivot();
    // The pivot picks the point between the two anchors. With both x anchors at 1 and a parent
    // area from -200 to 200, the reference is -200 + 1 × 400 = 200, so local x 150 becomes
    // anchored x -50.
    const Velm::Vector2 anchor{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
    anchored = local - Velm::Vector2{area.x + anchor.x * area.width, area.y + anchor.y * area.height};
    return true;
}

void CoinFlightManager::Land(int share) {
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->CollectCoin());
    if (creditCoins) {
        if (CoinManager* coins = CoinManager::Instance)
            coins->AddTotalCoins(share, 0);
        else
            Velm::Log::Error("No coin manager: " + std::to_string(share) + " coins were not credited");
    }
    // Comes after the crediting, so listeners that read the coin total see this share in it. It is
    // also raised when creditCoins is false.
    flightLanded.Emit(share);
}

}  // namespace Quillmoor
