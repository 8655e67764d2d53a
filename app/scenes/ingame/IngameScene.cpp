#include "app/scenes/ingame/IngameScene.h"

#include <string>

#include "app/scenes/ingame/BoosterToolTemplates.h"
#include "app/scenes/ingame/IngameTemplates.h"
#include "app/templates/customers/Customers.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/audio/SoundManager.h"
#include "game/effects/EffectManager.h"
#include "game/pools/PoolManager.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/customers/CustomerManager.h"
#include "game/rules/CellController.h"
#include "game/rules/FoodController.h"
#include "game/rules/GridCornerController.h"
#include "game/rules/GridManager.h"
#include "game/rules/GridStraightController.h"
#include "game/rules/IngameManager.h"
#include "game/rules/SlotManager.h"
#include "game/rules/boosters/CoolerController.h"
#include "game/rules/boosters/DisruptorController.h"
#include "game/rules/boosters/HammerController.h"
#include "game/rules/turn/BoosterManager.h"
#include "game/rules/turn/TurnManager.h"
#include "game/ui/status/BoosterKeysController.h"
#include "game/ui/status/StatusLineController.h"

namespace Quillmoor {

namespace {

Velm::Resources& Res() { return Velm::Engine::Current().GetResources(); }

// The sound player normally lives on the persistent services holder; a scene started on its own
// (tools, tests, the game started straight into a level) gets one of its own.
void EnsureSoundManager() {
    if (SoundManager::Instance) return;
    auto& o = Velm::GameObject::Create("Sound");
    auto& sound = o.AddComponent<SoundManager>();
    sound.soundSource = &o.AddComponent<Velm::AudioSource>();
    sound.musicSource = &o.AddComponent<Velm::AudioSource>();
    const auto clip = [](const char* name) { return Res().Load<Velm::AudioClip>(std::string("Audio/Sfx/") + name); };
    sound.button = clip("button");
    sound.countStar = clip("countStar");
    sound.collectCoin = clip("collectCoin");
    sound.selectFood = clip("selectFood");
    sound.mergeFoods = clip("mergeFoods");
    sound.frozenBreak = clip("frozenBreak");
    sound.decayDisable = clip("decayDisable");
    sound.foodDecay = clip("foodDecay");
    sound.bombDisable = clip("bombDisable");
    sound.bombExplode = clip("bombExplode");
    sound.selectRainbow = clip("selectRainbow");
    sound.foodServed = clip("foodServed");
    sound.questComplete = clip("questComplete");
    sound.rowSpawn = clip("rowSpawn");
    sound.payout = clip("payout");
    sound.levelCompleted = clip("levelCompleted");
    sound.levelFailed = clip("levelFailed");
    sound.rewarded = clip("rewarded");
    // Customer voices: every clip of the collection, by the speaker's sex in its name.
    for (const std::string& name : Res().List("Audio/Voices")) {
        auto voice = Res().Load<Velm::AudioClip>("Audio/Voices/" + name);
        if (!voice) continue;
        if (name.rfind("Male_", 0) == 0) sound.maleAudios.push_back(voice);
        if (name.rfind("Female_", 0) == 0) sound.femaleAudios.push_back(voice);
    }
}

SlotManager& BuildTray(const IngameSceneSettings& s) {
    auto& tray = Velm::GameObject::Create("Tray");
    tray.transform().SetPosition(s.trayPosition);
    auto& bar = Velm::GameObject::Create("Bar", &tray.transform());
    auto& barPicture = bar.AddComponent<Velm::SpriteRenderer>();
    barPicture.SetSprite(Res().Load<Velm::Sprite>("Tray/Bar"));
    barPicture.SetSize(s.trayBarSize);
    barPicture.SetSortingLayer(s.trayLayer);
    barPicture.SetSortingOrder(-1);
    const Velm::Template slot = FoodSlotTemplate(s);
    for (int i = 0; i < s.slotCount; ++i) {
        Velm::GameObject& o = slot.Instantiate(&tray.transform());
        o.SetName("Slot_" + std::to_string(i));
        o.transform().SetLocalPosition({(static_cast<float>(i) - static_cast<float>(s.slotCount - 1) * 0.5f) * s.slotSpacing, 0, 0});
    }
    // The slots are collected from the tray's children in scene order when the tray starts.
    return tray.AddComponent<SlotManager>();
}

}  // namespace

void BuildIngameScene(Velm::Scene&, const IngameSceneSettings& s) {
    auto& cameraObject = Velm::GameObject::Create("Main Camera");
    cameraObject.transform().SetPosition(s.cameraPosition);
    auto& camera = cameraObject.AddComponent<Velm::Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(s.cameraSize);
    camera.SetBackgroundColor(s.cameraBackground);

    auto& background = Velm::GameObject::Create("Background");
    background.transform().SetPosition({s.cameraPosition.x, s.cameraPosition.y, 0});
    auto& backgroundPicture = background.AddComponent<Velm::SpriteRenderer>();
    backgroundPicture.SetSize(s.backgroundSize);
    backgroundPicture.SetSortingLayer(s.backgroundLayer);

    EnsureSoundManager();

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
    board.cellSize = s.cellSize;

    SlotManager& tray = BuildTray(s);
    CustomerManager& customers = BuildCustomers(pools);

    auto& confetti = Velm::GameObject::Create("Confetti");
    Velm::GameObject& burst = ConfettiTemplate(s).Instantiate(&confetti.transform());
    auto* confettiParticles = burst.GetComponent<Velm::ParticleSystem>();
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
    message.SetActive(false);

    auto& sessionObject = Velm::GameObject::Create("IngameManager");
    auto& session = sessionObject.AddComponent<IngameManager>();
    sessionObject.AddComponent<TurnManager>();
    sessionObject.AddComponent<BoosterManager>();
    session.testLevelData = s.testLevelData;
    session.lightCell = s.lightCell;
    session.darkCell = s.darkCell;
    for (const auto& name : s.backgroundMusics) session.backgroundMusics.push_back(Res().Load<Velm::AudioClip>(name));
    for (const auto& name : s.backgroundPictures) session.backgroundSprites.push_back(Res().Load<Velm::Sprite>(name));
    session.gridManager = &board;
    session.slotManager = &tray;
    session.customerManager = &customers;
    session.confettiEffectTrans = &confetti;
    session.backgroundSprite = &backgroundPicture;
    session.confettiEffectParticles = {confettiParticles};
    session.errorText = &messageText;
    // Until the in-game and end-of-level screens exist, one line shows the time left and the result,
    // and the keys 1 to 5 choose the boosters, whose prompt shows under that line.
    BuildStatusLine();
    BuildBoosterKeys();
    // Until the coin display with its flights is on screen, a payout is credited as it is paid.
    session.coinEffectRequested.Connect([](Velm::Vector3, int coins) {
        if (coins > 0) PlayerDataHandler::UpdateTotalCoin(PlayerDataHandler::GetTotalCoin() + coins);
    });
}

void RegisterIngameScene(Velm::SceneManager& scenes, IngameSceneSettings settings) {
    scenes.Register(INGAME_SCENE, [settings = std::move(settings)](Velm::Scene& scene) { BuildIngameScene(scene, settings); });
}

}  // namespace Quillmoor
