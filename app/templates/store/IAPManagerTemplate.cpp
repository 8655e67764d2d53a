/*
 * Adds the store manager, loads its coin pictures and reads the shipped catalogue's text into it.
 */
#include "app/templates/store/IAPManagerTemplate.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/render/Sprite.h"
#include "host/store/IAPManager.h"

namespace Quillmoor {

OrvexSDK::IAPManager& AddIAPManager(Velm::GameObject& object) {
    auto& store = object.AddComponent<OrvexSDK::IAPManager>();
    // The picture at index i comes from the name at index i in IconNames, so that array needs an
    // entry for each icon.
    for (std::size_t i = 0; i < store.coinIcons.size(); ++i)
        store.coinIcons[i] = Velm::Engine::Current().GetResources().Load<Velm::Sprite>(std::string("Shop/") +
                                                                                         OrvexSDK::IAPManager::IconNames[i]);
    const auto path = Velm::Application::PackagedRoot() / kShippedCatalogFile;
    // An unreadable file only logs a warning; the catalogue text then keeps its initial value and
    // the store is still returned.
    if (auto text = Velm::FileSystem::ReadFile(path))
        store.bundledCatalog = std::move(*text);
    else
        Velm::Log::Warning("The shipped store catalogue " + path.string() + " cannot be read");
    return store;
}

}  // namespace Quillmoor
