#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "game/pools/ObjectPool.h"

namespace Velm::UI {
class RectTransform;
}

namespace Quillmoor {

class CoinEffectController;

// Pays coins as coin flights on a screen's user interface: an amount is split over at most
// MAX_FLIGHTS coins that burst out around where it was earned and fly one after another to the
// coin display, each crediting its share through the coin manager as it lands. The flights are
// children of `root` and come from the pool `listCoinEffect`.
//
// A flight switched off before it lands (the screen closing, the scene ending) still credits its
// share, so no coin is ever lost to a closing screen.
//
// Every screen that pays coins owns one, on its own object and with its own pool: several may
// exist at once, and none of them owns or touches another's.
class CoinFlightManager : public Velm::Component {
public:
    static constexpr int MAX_FLIGHTS = 30;
    static constexpr float BURST_RADIUS = 100;  // layout units around the start
    static constexpr float PRICE_RISE = 200;    // how far a price label drifts up

    // Editor-supplied.
    ObjectPool<CoinEffectController> listCoinEffect;
    Velm::UI::RectTransform* root = nullptr;        // the flights' parent and coordinates
    Velm::UI::RectTransform* coinTarget = nullptr;  // where the coins fly to
    // False for flights that only show coins already credited (a purchase's): they land with
    // their sound and credit nothing.
    bool creditCoins = true;

    // Raised with each landed flight's share, after it was credited.
    Velm::Signal<int> flightLanded;

    // Flights of `amount` coins from a world position (seen through the main camera). Nothing
    // for 0 or less.
    void CreateCoinEffect(Velm::Vector3 worldPos, int amount);
    // The same from a screen point in pixels.
    void CreateCoinEffectAt(Velm::Vector2 screenPoint, int amount);
    // The same from the middle of a user-interface rectangle; credited at once without one.
    void CreateCoinEffectFrom(Velm::UI::RectTransform* start, int amount);
    // A price label rising from a screen point in pixels.
    void CreateMinusCoinEffect(int amount, Velm::Vector2 buttonPos);
    // A free flight object, made from the template when every one is busy.
    CoinEffectController* GetCoinEffectController();
    // Switches off every flight still under way; each credits its share at once.
    void FinishAll();
    // Flights started and not yet landed or switched off.
    int FlightsUnderWay() const;

    // The share of flight `index` when `amount` is paid in `flights` flights: the shares add up
    // to the amount.
    static int ShareOf(int amount, int flights, int index);
    // The anchored position that puts `rect` at a screen point in its parent's coordinates; false
    // when it has no parent rectangle or the point cannot be mapped.
    static bool AnchoredAt(Velm::UI::RectTransform& rect, Velm::Vector2 screenPoint, Velm::Vector2& anchored);

    // What a landed flight does: the collect sound, then its share through the coin manager.
    void Land(int share);
};

}  // namespace Quillmoor
