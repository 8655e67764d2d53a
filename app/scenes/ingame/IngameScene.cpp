/*
 * Builds the playable level: camera, background, object pools, effects, board, tray, customers,
 * confetti, error text and the session that ties them together. BuildIngameScene creates the parts
 * first and then gives the session pointers to them, and returns the session so that the caller
 * can connect its signals. RegisterIngameScene makes a version that runs without the app's
 * screens, adding progress services, booster keys and a coin flight layer of its own.
 */
#include "app/scenes/ingame/IngameScene.h"

#include <string>

#include "app/scenes/ingame/BoosterToolTemplates.h"
#include "app/scenes/ingame/IngameTemplates.h"
#include "app/services/ProgressServices.h"
#include "app/templates/coins/CoinEffectTemplate.h"
#include "app/templates/customers/Customers.h"
#include "app/templates/sound/SoundManagerTemplate.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/audio/SoundManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/CameraController.h"
#include "game/effects/CoinEffectController.h"
#include "game/effects/CoinFlightManager.h"
#include "game/effects/EffectManager.h"
#include "game/pools/PoolManager.h"
#include "game/customers/CustomerManager.h"
#include "game/rules/CellController.h"
#include "game/rules/FoodController.h"
#include "game/rules/GridCornerController.h"
#include "game/rules/GridManager.h"
#include "game/rules/GridStraightController.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/SlotManager.h"
#include "game/rules/boosters/CoolerController.h"
#include "game/rules/boosters/DisruptorController.h"
#include "game/rules/boosters/HammerController.h"
#include "game/rules/turn/BoosterManager.h"
#include "game/rules/turn/TurnManager.h"
#include "game/ui/status/BoosterKeysController.h"

namespace Quillmoor {

namespace {

Velm::Resources& Res() { return Velm::Engine::Current().GetResources(); }

// The sound player normally lives on the persistent services holder; a scene started on its own
// (tools, tests) gets one of its own.
void EnsureSoundManager() {
    // Keeps an existing player, so no second one is made when the services holder already has its
    // own.
    if (SoundManager::Instance) return;
    AddSoundManager(Velm::GameObject::Create("Sound"));
}

// Makes the tray object with its bar picture and a row of slots, then adds the manager that works
// with them.
SlotManager& BuildTray(const IngameSceneSettings& s) {
    auto& tray = Velm::GameObject::Create("Tray");
    tray.transform().SetPosition(s.trayPosition);
    auto& bar = Velm::GameObject::Create("Bar", &tray.transform());
    auto& barPicture = bar.AddComponent<Velm::SpriteRenderer>();
    barPicture.SetSprite(Res().Load<Velm::Sprite>("Tray/Bar"));
    barPicture.SetSize(s.trayBarSize);
    barPicture.SetSortingLayer(s.trayLayer);
    // Behind the slots, which share this layer.
    barPicture.SetSortingOrder(-1);
    const Velm::Template slot = FoodSlotTemplate(s);
    for (int i = 0; i < s.slotCount; ++i) {
        Velm::GameObject& o = slot.Instantiate(&tray.transform());
        o.SetName("Slot_" + std::to_string(i));
        // Centres the row on the tray for odd and even counts. With 7 slots at a spacing of 1,
        // slot 0 lies at 0 - 3 = -3, slot 3 at 0 and slot 6 at 3; with 4 slots the ends are at
        // -1.5 and 1.5.
        o.transform().SetLocalPosition({(static_cast<float>(i) - static_cast<float>(s.slotCount - 1) * 0.5f) * s.slotSpacing, 0, 0});
    }
    // The slots are collected from the tray's children in scene order when the tray starts.
    return tray.AddComponent<SlotManager>();
}

// The user interface layer of the coin flights, over the world, and the point they fly to.
CoinFlightManager& BuildCoinFlights(const IngameSceneSettings& s) {
    auto& layer = Velm::GameObject::Create("Coin Flights");
    layer.AddComponent<Velm::UI::Canvas>().SetSortingOrder(s.coinFlightSortingOrder);
    // Halfway between matching the width and matching the height of the window.
    layer.AddComponent<Velm::UI::CanvasScaler>().SetMatchWidthOrHeight(0.5f);
    auto& root = Velm::UI::RectTransform::Ensure(layer);
    auto& target = Velm::GameObject::Create("Coin Target", &layer.transform()).AddComponent<Velm::UI::RectTransform>();
    // Both anchors are the top right corner, so the offset below is measured from there and the
    // target keeps its distance to that corner at any window size.
    target.SetAnchors({1, 1}, {1, 1});
    // A target without size is a plain point.
    target.SetSizeDelta({0, 0});
    target.SetAnchoredPosition(s.coinTargetOffset);
    auto& flights = layer.AddComponent<CoinFlightManager>();
    flights.root = &root;
    flights.coinTarget = &target;
    // The coins come from a pooled list that makes them from this template.
    flights.listCoinEffect.SetTemplate(CoinEffectTemplate());
    return flights;
}

}  // namespace

// The scene argument is not used: objects are made through GameObject::Create. The session comes
// last because it needs pointers to the parts made before it.
IngameManager& BuildIngameScene(Velm::Scene&, const IngameSceneSettings& s) {
    auto& cameraObject = Velm::GameObject::Create("Main Camera");
    cameraObject.transform().SetPosition(s.cameraPosition);
    auto& camera = cameraObject.AddComponent<Velm::Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(s.cameraSize);
    camera.SetBackgroundColor(s.cameraBackground);
    auto& cameraController = cameraObject.AddComponent<CameraController>();
    cameraController.mainCam = &camera;

    auto& background = Velm::GameObject::Create("Background");
    // Centred on the camera in x and y, but at depth 0, so that the camera's own depth does not
    // carry over to it.
    background.transform().SetPosition({s.cameraPosition.x, s.cameraPosition.y, 0});
    auto& backgroundPicture = background.AddComponent<Velm::SpriteRenderer>();
    backgroundPicture.SetSize(s.backgroundSize);
    // The camera controller gets the background and its original size, so that it can fit the
    // picture to what the camera shows.
    cameraController.backdrop = &background.transform();
    cameraController.backdropSize = s.backgroundSize;
    backgroundPicture.SetSortingLayer(s.backgroundLayer);

    EnsureSoundManager();

    // The pools come before the customers, since BuildCustomers takes them as an argument.
    auto& pools = Velm::GameObject::Create("Pools").AddComponent<PoolManager>();
    pools.listCellControlller.SetTemplate(CellTemplate(s));
    pools.listGridStraightControlller.SetTemplate(BorderStraightTemplate(s));
    pools.listGridCornerControlller.SetTemplate(BorderCornerTemplate(s));
    pools.listFoodControlller.SetTemplate(FoodTemplate(s));
    pools.listHammerController.SetTemplate(HammerTemplate(s));
    pools.listCoolerController.SetTemplate(CoolerTemplate(s));
    pools.listDisruptorController.SetTemplate(DisruptorTemplate(s));

    auto& effects = Velm::GameObject::Create("Effects").AddComponent<EffectManager>();
    SetEffectTemplates(effects, s);

    auto& board = Velm::GameObject::Create("Board").AddComponent<GridManager>();
    // The same value sizes the picture and tap box in CellTemplate and the border pieces. The
    // board has to use it too, or the cells would overlap or leave gaps.
    board.cellSize = s.cellSize;

    SlotManager& tray = BuildTray(s);
    CustomerManager& customers = BuildCustomers(pools);

    auto& confetti = Velm::GameObject::Create("Confetti");
    Velm::GameObject& burst = ConfettiTemplate(s).Instantiate(&confetti.transform());
    // Used without a null check: BurstTemplate puts the particle system on the root of what it
    // makes. Moving it to a child there would break this line.
    auto* confettiParticles = burst.GetComponent<Velm::ParticleSystem>();
    // The shared burst plays as soon as it is shown. The confetti must wait for the session, so
    // this one instance is changed, before the scene starts.
    confettiParticles->Settings().playOnAwake = false;

    auto& message = Velm::GameObject::Create("LevelError");
    message.transform().SetPosition(s.errorPosition);
    auto& messageText = message.AddComponent<Velm::TextMesh>();
    messageText.SetFontSize(s.errorFontSize);
    messageText.SetCharacterSize(s.errorCharacterSize);
    messageText.SetAnchor(Velm::TextAnchor::MiddleCenter);
    messageText.SetColor(Velm::Color::White());
    messageText.SetOutline(Velm::Color::Black(), 2);
    messageText.SetSortingLayer(s.messageLayer);
    // Hidden until there is an error to show; the session gets the text through errorText.
    message.SetActive(false);

    auto& sessionObject = Velm::GameObject::Create("IngameManager");
    auto& session = sessionObject.AddComponent<IngameManager>();
    // The turn and booster managers share the session's object, so they can be reached from it as
    // components.
    sessionObject.AddComponent<TurnManager>();
    sessionObject.AddComponent<BoosterManager>();
    session.testLevelData = s.testLevelData;
    session.lightCell = s.lightCell;
    session.darkCell = s.darkCell;
    // The settings name the music and pictures; they are loaded here in the order given, so an
    // index means the same in both lists.
    for (const auto& name : s.backgroundMusics) session.backgroundMusics.push_back(Res().Load<Velm::AudioClip>(name));
    for (const auto& name : s.backgroundPictures) session.backgroundSprites.push_back(Res().Load<Velm::Sprite>(name));
    session.gridManager = &board;
    session.slotManager = &tray;
    session.customerManager = &customers;
    session.confettiEffectTrans = &confetti;
    // The background starts without a picture. The session gets its renderer along with the list
    // of pictures to choose from.
    session.backgroundSprite = &backgroundPicture;
    session.confettiEffectParticles = {confettiParticles};
    session.errorText = &messageText;
    // The width comes from the chosen level, but the number of rows is the fixed value from the
    // settings, copied into the handler. The camera controller is captured by reference and must
    // live as long as the session can send this signal.
    session.levelChosen.Connect([&cameraController, rows = s.cameraFitRows](const LevelData& level) {
        cameraController.AdjustToGrid(level.gridData.gridWidth, rows);
    });
    return session;
}

// The settings move into the registered builder, which keeps them for each time the scene is
// built.
void RegisterIngameScene(Velm::SceneManager& scenes, IngameSceneSettings settings) {
    scenes.Register(INGAME_SCENE, [settings = std::move(settings)](Velm::Scene& scene) {
        // On its own (tools, tests) the scene has no in-game screen: payouts fly to the coin
        // display's place and are credited coin by coin as they land.
        EnsureProgressServices();
        // The progress services are in place before the session is created.
        IngameManager& session = BuildIngameScene(scene, settings);
        // Without the in-game screen's booster buttons, the keys 1 to 5 choose the boosters.
        BuildBoosterKeys();
        CoinFlightManager& flights = BuildCoinFlights(settings);
        // The handler refers to the flight manager made just above, which belongs to the same
        // scene as the session. In the app, BuildAppIngameScene connects this signal to the
        // in-game screen instead.
        session.coinEffectRequested.Connect([&flights](Velm::Vector3 at, int coins) { flights.CreateCoinEffect(at, coins); });
    });
}

}  // namespace Quillmoor
