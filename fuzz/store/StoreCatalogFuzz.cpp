// The store catalogue: the host's answer, the document inside it and the cache file. A document
// that is accepted is accepted again as written, giving the same products; one that is refused
// leaves the products as they were; a cache file of any content is read at start without faulting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Json.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "host/store/IAPManager.h"

using OrvexSDK::IAPManager;

namespace {

Velm::Engine* engine = nullptr;

// The products as one line each, for comparing two managers.
std::vector<std::string> Products(const IAPManager& store) {
    std::vector<std::string> lines;
    for (const auto& product : store.ListIAPProduct())
        lines.push_back(product->ProductID() + "|" + product->ProductName() + "|" + product->UsdPrice() + "|" +
                        std::to_string(product->Coins()));
    return lines;
}

IAPManager& Make() { return Velm::GameObject::Create("IAPManager").AddComponent<IAPManager>(); }

// Applies a document to a fresh manager; the products it then holds.
void CheckDocument(const Velm::Json& document, bool cloud) {
    IAPManager& store = Make();
    if (store.Apply(document, cloud)) {
        IAPManager& again = Make();
        const std::optional<Velm::Json> reread = Velm::ParseJsonObject(Velm::DumpJson(document));
        QUILLMOOR_FUZZ_CHECK(reread && again.Apply(*reread, cloud), "an accepted catalogue is accepted again as written");
        QUILLMOOR_FUZZ_CHECK(Products(again) == Products(store), "a catalogue read back gives the same products");
        QUILLMOOR_FUZZ_CHECK(!store.ListIAPProduct().empty() || document.at("iap").empty(), "an accepted catalogue has its products");
        Velm::GameObject::DestroyImmediate(&again.gameObject());
    } else {
        QUILLMOOR_FUZZ_CHECK(store.ListIAPProduct().empty() && store.Revision() == -1, "a refused catalogue changes nothing");
    }
    Velm::GameObject::DestroyImmediate(&store.gameObject());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    engine = new Velm::Engine();
    Velm::Application::SetPersistentDataPath(QuillmoorFuzz::ScratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(QuillmoorFuzz::Text(data, size));

    // As the host's answer.
    const IAPManager::CatalogAnswer answer = IAPManager::ReadAnswer(text);
    QUILLMOOR_FUZZ_CHECK(!(answer.retry && answer.data), "an answer is retried or carries a document, not both");
    if (answer.data) CheckDocument(*answer.data, true);

    // As the document itself, shipped or from the host.
    if (const std::optional<Velm::Json> document = Velm::ParseJsonObject(text)) {
        CheckDocument(*document, false);
        CheckDocument(*document, true);
    }

    // As the cache file, read when the store starts.
    QUILLMOOR_FUZZ_CHECK(Velm::AtomicFile::Write(IAPManager::CachePath(), text), "the cache file is written");
    IAPManager& store = Make();
    engine->Step(1.0 / 60);
    IAPManager& direct = Make();
    direct.ApplyText(text, true);
    QUILLMOOR_FUZZ_CHECK(Products(store) == Products(direct), "the cache gives what its text gives");
    Velm::GameObject::DestroyImmediate(&direct.gameObject());
    Velm::GameObject::DestroyImmediate(&store.gameObject());
    return 0;
}
