/*
 * Adds the sound manager with two audio sources, one for effects and one for music, and fills it
 * with clips loaded by name. Effects come from a fixed list of names; voices come from whatever
 * the voice folder lists.
 */
#include "app/templates/sound/SoundManagerTemplate.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "game/audio/SoundManager.h"

namespace Quillmoor {

SoundManager& AddSoundManager(Velm::GameObject& o) {
    Velm::Resources& res = Velm::Engine::Current().GetResources();
    auto& sound = o.AddComponent<SoundManager>();
    sound.soundSource = &o.AddComponent<Velm::AudioSource>();
    sound.musicSource = &o.AddComponent<Velm::AudioSource>();
    const auto clip = [&res](const char* name) { return res.Load<Velm::AudioClip>(std::string("Audio/Sfx/") + name); };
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
    for (const std::string& name : res.List("Audio/Voices")) {
        auto voice = res.Load<Velm::AudioClip>("Audio/Voices/" + name);
        // A voice that does not load is skipped, so no null clip is added to either list.
        if (!voice) continue;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix. A name with neither prefix is loaded but goes into no list.
        if (name.rfind("Male_", 0) == 0) sound.maleAudios.push_back(voice);
        if (name.rfind("Female_", 0) == 0) sound.femaleAudios.push_back(voice);
    }
    return sound;
}

}  // namespace Quillmoor
