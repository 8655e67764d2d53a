#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/core/Signal.h"
#include "engine/platform/Json.h"
#include "host/store/IAPProduct.h"

namespace Velm {
class Sprite;
}

namespace OrvexSDK {

// The shop's catalogue of coin packs. The host serves it; a copy ships with the app and the last
// one accepted from the host is cached on disk, so that the shop has products before or without a
// successful request. A document is taken whole or not at all, and host revisions only move
// forward. Lives on the persistent services holder. Main thread only.
class IAPManager : public Velm::Component {
public:
    static constexpr const char* CacheFileName = "store-733ad6bcdbbaf74b-v1.json";
    static constexpr std::array<const char*, 5> IconNames = {"stack", "pouch", "vault", "chest", "reserve"};
    static constexpr const char* PricePattern = R"(\A(?:0|[1-9][0-9]*)\.[0-9]{2}\z)";
    // A host that has not answered by then counts as unreachable (status 0).
    static constexpr double RequestTimeoutSeconds = 30;
    static constexpr double RefreshAfterSeconds = 60;
    static constexpr int MaxRequests = 3;

    // Editor-supplied: entry i is the picture of IconNames[i]; the shipped catalogue's text.
    std::array<std::shared_ptr<Velm::Sprite>, 5> coinIcons{};
    std::optional<std::string> bundledCatalog;

    // Raised after a catalogue was accepted, and when the buy buttons must be looked at again.
    Velm::Signal<> CatalogChanged;
    Velm::Signal<> PurchaseOptionsChanged;
    // Set by the shop screen while it is shown.
    bool ShopOpen = false;

    static std::filesystem::path CachePath();

    const std::vector<IAPProductRef>& ListIAPProduct() const { return products; }
    IAPProductRef FindProduct(const std::string& productId) const;
    int Revision() const { return revision; }
    bool Fetching() const { return fetching; }

    // What one answer of the host says: the catalogue document it carries, or that it is worth
    // asking again (no answer, or the host was unreachable or failing).
    struct CatalogAnswer {
        std::optional<Velm::Json> data;
        bool retry = false;
    };
    // Reads the host's envelope ({"httpStatus", "code", "error_code", "data"}); nothing is an
    // answer that never came.
    static CatalogAnswer ReadAnswer(const std::optional<std::string>& answer);

    // Validates and accepts a catalogue document; `cloud` for documents from the host or the cache.
    bool Apply(const Velm::Json& data, bool cloud);
    void ApplyText(const std::string& json, bool cloud);
    void RefreshCatalog();
    bool CanPurchase(const IAPProduct* product) const;
    void RefreshButtons() { PurchaseOptionsChanged.Emit(); }

protected:
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    // One request's answer, shared with the bridge's callback; the callback writes nothing once
    // the request was given up or the manager is gone.
    struct PendingAnswer {
        std::optional<std::string> text;
        bool abandoned = false;
    };

    Velm::Sequence CRFetch();
    // The answer's text, or nothing after the time-out (the request is then cancelled).
    Velm::Sequence CRRequest(std::optional<std::string>& answer);
    void WriteCache(const Velm::Json& data);

    std::vector<IAPProductRef> products;
    int revision = -1;
    std::optional<Velm::Json> accepted;
    bool fetching = false;
    double lastRequest = -1;
    std::shared_ptr<PendingAnswer> pending_;
    std::string pendingId_;
    double pendingDeadline_ = 0;
};

}  // namespace OrvexSDK
