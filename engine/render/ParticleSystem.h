#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/WorldRenderer.h"

namespace Velm {

class Sprite;

struct FloatRange {
    float min = 0;
    float max = 0;
};

struct ParticleBurst {
    float time = 0;  // seconds into the emission cycle
    int count = 10;
};

// The authored values of a particle effect. Angles are degrees, counter-clockwise from +x;
// distances are world units.
struct ParticleSettings {
    int maxParticles = 100;
    float duration = 1;           // seconds of one emission cycle
    bool looping = false;
    bool playOnAwake = true;      // starts on its first frame each time the object becomes active
    float startDelay = 0;
    float rateOverTime = 0;       // particles per second while emitting
    float rateOverDistance = 0;   // particles per world unit the object moves while emitting
    std::vector<ParticleBurst> bursts;
    FloatRange lifetime{1, 1};
    FloatRange speed{1, 1};
    FloatRange size{0.2f, 0.2f};
    FloatRange rotation{0, 0};
    FloatRange spin{0, 0};        // degrees per second
    // Each particle starts with a random blend of these two colours.
    Color startColor = Color::White();
    Color startColorAlt = Color::White();
    // Multiplied over each particle's life, from start to end.
    Color colorOverLifeStart = Color::White();
    Color colorOverLifeEnd = Color::White();
    float sizeOverLifeStart = 1;
    float sizeOverLifeEnd = 1;
    float direction = 90;         // the centre of the emission cone
    float spread = 360;           // the cone's full angle
    float emitRadius = 0;         // particles start inside this circle around the object
    Vector2 gravity{0, 0};        // world units per second squared
    float drag = 0;               // fraction of speed lost per second
    bool worldSpace = false;      // particles stay where they were emitted when the object moves
    float simulationSpeed = 1;
};

struct Particle {
    Vector3 position;  // world or local, as the settings say
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0;
    float spin = 0;
    Color color;
};

// A small particle effect: bursts and continuous emission in a cone, lifetime, speed, gravity,
// drag, colour and size over life, with a picture (a soft dot by default). Simulated in game
// time; every random choice goes through the engine's generator, so runs repeat exactly. The
// particle storage is allocated when the maximum count changes, never per frame.
class ParticleSystem : public WorldRenderer {
public:
    ParticleSettings& Settings() { return settings_; }
    const ParticleSettings& Settings() const { return settings_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }

    // Starts emitting from the beginning of the cycle (bursts at time 0 appear at once). Does
    // nothing while already playing.
    void Play();
    // Stops emitting; the particles alive finish their lives unless cleared.
    void Stop(bool clear = false);
    void Clear();
    void Emit(int count);
    // Playing from Play() until Stop(), or, without looping, until the cycle is over and the
    // last particle has died.
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    bool IsAlive() const { return playing_ || count_ > 0; }
    int ParticleCount() const { return count_; }
    std::span<const Particle> Particles() const { return {particles_.data(), static_cast<std::size_t>(count_)}; }
    // Advances the effect by seconds of game time (the frame does this by itself).
    void Simulate(float seconds);

    void Draw(RenderView& view) override;
    std::uint32_t BatchTextureId() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Reserve();
    void EmitBursts(float from, float to, bool includeFrom);

    ParticleSettings settings_;
    std::shared_ptr<Sprite> sprite_;
    std::vector<Particle> particles_;
    int count_ = 0;
    float cycleTime_ = 0;
    float delayLeft_ = 0;
    float rateCarry_ = 0;
    float distanceCarry_ = 0;
    Vector3 lastPosition_;  // where the object was when distance was last measured
    bool playing_ = false;
    bool emitting_ = false;
    bool pendingPlay_ = false;
};

}  // namespace Velm
