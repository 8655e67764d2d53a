/*
 * Keeps the shop's list of coin packs and replaces it only with a document that passes validation
 * in full. Start applies the bundled text, then the disk cache, then asks the host, and all three
 * reach the list through Apply. CRFetch handles the retries and awaits CRRequest for one answer at
 * a time, which ReadAnswer sorts into data, try again or give up. The host's callback shares only
 * a small answer slot with the manager, so a late answer does no harm.
 */
#include "host/store/IAPManager.h"

#include <algorithm>
#include <limits>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Regex.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/profile/VeskProfile.h"
#include "host/session/VeskSdk.h"

namespace OrvexSDK {
namespace {

// Empty text counts as blank too.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// The pack's coins: "rewards" must hold exactly the member "1", a positive 32-bit integer.
std::optional<int> PackCoins(const Velm::Json& rewards) {
    // {"1": 500} gives 500, while {"1": 0}, {"1": 5.5} and {"1": 500, "2": 1} give nothing, which
    // makes Apply refuse the whole document.
    if (rewards.size() != 1 || !rewards.contains("1")) return std::nullopt;
    const Velm::Json& coins = rewards.at("1");
    if (!coins.is_number_integer()) return std::nullopt;
    // Unsigned numbers are compared in their own type, since one above the signed 64-bit range
    // would not survive being read as int64_t.
    if (coins.is_number_unsigned())
        return coins.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) &&
                       coins.get<std::uint64_t>() > 0
                   ? std::optional<int>(static_cast<int>(coins.get<std::uint64_t>()))
                   : std::nullopt;
    const std::int64_t value = coins.get<std::int64_t>();
    if (value <= 0 || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::filesystem::path IAPManager::CachePath() { return Velm::Application::PersistentDataPath() / CacheFileName; }

IAPProductRef IAPManager::FindProduct(const std::string& productId) const {
    for (const IAPProductRef& product : products)
        if (product->ProductID() == productId) return product;
    return nullptr;
}

void IAPManager::Start() {
    if (revision < 0) {
        // The bundled text has to come before the cache. It skips the revision test, so in the
        // other order it would replace the cached products and set revision back to -1. A cache
        // that fails validation leaves the bundled products in place.
        if (bundledCatalog) ApplyText(*bundledCatalog, false);
        const std::filesystem::path cache = CachePath();
        if (Velm::FileSystem::Exists(cache)) {
            const auto contents = Velm::AtomicFile::Read(cache, Velm::AtomicFile::Fallback::None);
            if (contents)
                ApplyText(contents->bytes, true);
            else
                Velm::Log::Warning("Store cache unavailable.");
        }
    }
    RefreshCatalog();
}

void IAPManager::OnDestroy() {
    // An answer still on its way finds nobody to give it to.
    if (pending_) pending_->abandoned = true;
    pending_.reset();
}

void IAPManager::OnApplicationPause(bool paused) {
    if (paused || !ShopOpen) return;
    // The age counts from when the last request was sent, whether or not it succeeded: back after
    // 59 seconds nothing is asked, after 60 a refresh is tried.
    if (lastRequest < 0 || Velm::Time::RealTimeSinceStart() - lastRequest >= RefreshAfterSeconds) RefreshCatalog();
}

void IAPManager::ApplyText(const std::string& json, bool cloud) {
    const std::optional<Velm::Json> data = Velm::ParseJsonObject(json);
    if (!data) {
        Velm::Log::Warning("Invalid store JSON.");
        return;
    }
    if (!Apply(*data, cloud)) Velm::Log::Warning("Invalid store configuration.");
}

// The new list is built aside and swapped in only after the last entry has passed, so a false
// result leaves products, accepted and revision as they were.
bool IAPManager::Apply(const Velm::Json& data, bool cloud) {
    if (!data.is_object()) return false;
    const Velm::Json* iap = Velm::JsonGetArray(data, "iap");
    if (!iap) return false;
    // Stays -1 for the bundled text, so that any host or cached revision, from 0 up, can replace
    // it.
    int newRevision = -1;
    if (cloud) {
        const std::optional<int> r = Velm::JsonGetInt(data, "revision");
        // The extra type test refuses a revision written as 7.0, whatever JsonGetInt makes of it.
        if (!r || *r < 0 || !data.at("revision").is_number_integer()) return false;
        // With revision 7 held, 6 is refused and 8 goes on to validation. Another 7 is fine only
        // if its content is identical, and then nothing is replaced or signalled; changed content
        // needs a higher revision.
        if (*r < revision) return false;
        if (*r == revision) return accepted && *accepted == data;
        newRevision = *r;
    }
    static const Velm::Regex price(PricePattern);
    std::set<std::string> ids;
    std::vector<IAPProductRef> list;
    for (const Velm::Json& entry : *iap) {
        if (!entry.is_object()) return false;
        const auto id = Velm::JsonGetString(entry, "productId");
        const auto title = Velm::JsonGetString(entry, "title");
        const auto icon = Velm::JsonGetString(entry, "icon");
        const auto priceUsd = Velm::JsonGetString(entry, "priceUsd");
        const Velm::Json* rewards = Velm::JsonGetObject(entry, "rewards");
        if (!id || !title || !icon || !priceUsd || !rewards) return false;
        const std::optional<int> coins = PackCoins(*rewards);
        if (!coins) return false;
        const auto iconAt = std::find_if(IconNames.begin(), IconNames.end(), [&](const char* n) { return *icon == n; });
        if (iconAt == IconNames.end()) return false;
        if (Blank(*title) || Blank(*id)) return false;
        // One repeated id refuses the whole document; FindProduct returns the first match and
        // would never reach the second.
        if (!ids.insert(*id).second) return false;
        // "4.99" and "0.50" pass; "4.9", "04.99" and "$4.99" do not. "0.00" fits the pattern, so
        // it is refused separately.
        if (!price.IsMatch(*priceUsd) || *priceUsd == "0.00") return false;
        list.push_back(std::make_shared<const IAPProduct>(*id, *title, *priceUsd, *coins,
                                                          coinIcons[static_cast<std::size_t>(iconAt - IconNames.begin())]));
    }
    // Cards and purchases hold their products; the old ones live on until they let go.
    products = std::move(list);
    accepted = data;
    revision = newRevision;
    // Raised after all three members are set, so a listener reading the list or Revision() sees
    // the new catalogue.
    CatalogChanged.Emit();
    return true;
}

void IAPManager::RefreshCatalog() {
    // Calls made during a fetch are dropped, not queued: the pending members have room for one
    // request.
    if (!VeskSdk::Ready() || fetching || !gameObject().ActiveInHierarchy()) return;
    StartSequence(CRFetch());
}

bool IAPManager::CanPurchase(const IAPProduct* product) const { return product && VeskSdk::CanPay(); }

Velm::Sequence IAPManager::CRFetch() {
    fetching = true;
    // Remembered so that an answer requested for one player is dropped if the owner has changed by
    // the time it arrives.
    const std::optional<std::string> owner = VeskProfile::Owner();
    int attempts = 0;
    while (true) {
        if (attempts > 0) co_await Velm::Wait::RealSeconds(attempts);
        std::optional<std::string> answer;
        // Named, not a temporary of the co_await (see VeskSdk::StartUp).
        Velm::Sequence request = CRRequest(answer);
        co_await request;
        if (!VeskSdk::Ready() || VeskProfile::Owner() != owner) break;
        const CatalogAnswer read = ReadAnswer(answer);
        // The second request waits 1 second and the third 2. A host that never answers therefore
        // takes about 30 + 1 + 30 + 2 + 30 = 93 seconds before the fetch gives up.
        if (read.retry && ++attempts < MaxRequests) continue;
        if (read.data) {
            // Apply also returns true for the document already held; comparing with the earlier
            // one avoids writing the same cache again.
            const std::optional<Velm::Json> before = accepted;
            if (Apply(*read.data, true) && before != accepted) WriteCache(*read.data);
        }
        break;
    }
    fetching = false;
}

IAPManager::CatalogAnswer IAPManager::ReadAnswer(const std::optional<std::string>& answer) {
    CatalogAnswer read;
    // No answer within the time-out is the same as an unreachable host.
    const std::optional<Velm::Json> envelope = Velm::ParseJsonObject(answer.value_or(R"({"httpStatus":0})"));
    if (!envelope) return read;
    const Velm::Json* status = envelope->contains("httpStatus") ? &envelope->at("httpStatus") : nullptr;
    if (!status || !status->is_number_integer()) return read;
    const std::int64_t code = status->get<std::int64_t>();
    // Only an unreachable or failing host is worth another try: 0 and 503 set retry, while 404
    // ends the fetch with neither data nor retry.
    if (code == 0 || code >= 500) {
        read.retry = true;
        return read;
    }
    if (code < 200 || code > 299) return read;
    const Velm::Json* zero = envelope->contains("code") ? &envelope->at("code") : nullptr;
    const Velm::Json* error = envelope->contains("error_code") ? &envelope->at("error_code") : nullptr;
    const Velm::Json* data = Velm::JsonGetObject(*envelope, "data");
    // A 2xx status is not enough: code must be the integer 0 (the text "0" fails), error_code must
    // be present as an empty string, and data must be an object.
    if (!zero || !zero->is_number_integer() || zero->get<std::int64_t>() != 0) return read;
    if (!error || !error->is_string() || !error->get<std::string>().empty() || !data) return read;
    read.data = *data;
    return read;
}

Velm::Sequence IAPManager::CRRequest(std::optional<std::string>& answer) {
    lastRequest = Velm::Time::RealTimeSinceStart();
    pendingDeadline_ = lastRequest + RequestTimeoutSeconds;
    pending_ = std::make_shared<PendingAnswer>();
    // The slot exists before the request is made, so even an answer given during the call has a
    // place to go. The callback holds it weakly, so once pending_ is reset a late answer is
    // dropped.
    const std::weak_ptr<PendingAnswer> slot = pending_;
    pendingId_ = OrvexSdkVelm::RequestStoreCatalog([slot](const std::string& text) {
        if (auto target = slot.lock(); target && !target->abandoned) target->text = text;
    });
    // The condition owns nothing: it reads members (see VeskSdk::StartUp).
    co_await Velm::Wait::Until(
        [this] { return !pending_ || pending_->text || Velm::Time::RealTimeSinceStart() >= pendingDeadline_; });
    // OnDestroy clears pending_ while this waits; the caller's answer then stays empty.
    if (!pending_) co_return;
    // Text is looked at before the time-out, so an answer that arrives just at the deadline is
    // still used.
    if (pending_->text) {
        answer = std::move(pending_->text);
    } else {
        Velm::Log::Warning("store_catalog_timeout seconds=30");
        // Marked before the cancel, so that a callback run from within it would write nothing.
        pending_->abandoned = true;
        OrvexSdkVelm::CancelStoreCatalogRequest(pendingId_);
    }
    pending_.reset();
}

void IAPManager::WriteCache(const Velm::Json& data) {
    std::string error;
    // A failed write affects only later starts; the accepted catalogue stays in use.
    if (!Velm::AtomicFile::Write(CachePath(), Velm::DumpJson(data), &error)) Velm::Log::Warning("Store cache write failed.");
}

}  // namespace OrvexSDK
