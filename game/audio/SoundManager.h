#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace Velm {
class AudioClip;
class AudioSource;
}  // namespace Velm

namespace Quillmoor {

// Plays the game's sounds: overlapping one-shot effects on one source and the looping music on a
// second, at the player's two volumes, with linear fades for the music.
class SoundManager : public Velm::Component {
public:
    using Clip = std::shared_ptr<Velm::AudioClip>;

    static SoundManager* Instance;

    Velm::AudioSource* soundSource = nullptr;
    Velm::AudioSource* musicSource = nullptr;
    Clip button, countStar, collectCoin, selectFood, mergeFoods, frozenBreak, decayDisable, foodDecay, bombDisable,
        bombExplode, selectRainbow, foodServed, questComplete, rowSpawn, payout, levelCompleted, levelFailed, rewarded;
    std::vector<Clip> maleAudios, femaleAudios;

    const Clip& Button() const { return button; }
    const Clip& CountStar() const { return countStar; }
    const Clip& CollectCoin() const { return collectCoin; }
    const Clip& SelectFood() const { return selectFood; }
    const Clip& MergeFoods() const { return mergeFoods; }
    const Clip& FrozenBreak() const { return frozenBreak; }
    const Clip& DecayDisable() const { return decayDisable; }
    const Clip& FoodDecay() const { return foodDecay; }
    const Clip& BombDisable() const { return bombDisable; }
    const Clip& BombExplode() const { return bombExplode; }
    const Clip& SelectRainbow() const { return selectRainbow; }
    const Clip& FoodServed() const { return foodServed; }
    const Clip& QuestComplete() const { return questComplete; }
    const Clip& RowSpawn() const { return rowSpawn; }
    const Clip& Payout() const { return payout; }
    const Clip& LevelCompleted() const { return levelCompleted; }
    const Clip& LevelFailed() const { return levelFailed; }
    const Clip& Rewarded() const { return rewarded; }
    const std::vector<Clip>& MaleAudios() const { return maleAudios; }
    const std::vector<Clip>& FemaleAudios() const { return femaleAudios; }

    // Once on the effects source; several may overlap. A missing clip plays nothing.
    void PlaySound(const Clip& clip);
    // Looping music, fading in from 0 to the music volume over increaseVolumeTime seconds (at once
    // for 0 s or less). A new PlayMusic or StopMusic cancels a fade still running.
    void PlayMusic(const Clip& clip, float increaseVolumeTime);
    // Fades the music out over decreaseVolumeTime seconds and stops it.
    void StopMusic(float decreaseVolumeTime);
    // Fades the music out and pauses it (the volume goes back to where it was); unpauses it and
    // fades it in again.
    void PauseMusic(float decreaseVolumeTime);
    void ResumeMusic(float increaseVolumeTime);
    // Applies the player's sound and music volumes to the two sources.
    void UpdateVolumes();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Velm::Sequence CRApplyVolumesNextFrame();
    // One fade runs at a time; a new music request cancels the one before.
    void CancelFade();
    void StartFade(Velm::Sequence fade);
    Velm::Sequence CRFadeIn(float seconds, float goal);
    Velm::Sequence CRFadeOut(float seconds, bool pause);
    // The player's volumes, 0 to 1.
    float SoundValue() const;
    float MusicValue() const;

    Velm::SequenceHandle fade_;
};

}  // namespace Quillmoor
