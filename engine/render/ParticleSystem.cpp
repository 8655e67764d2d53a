/*
 * Keeps the live particles packed at the front of a preallocated array and ages, emits and draws
 * them from there. Enabling only raises a flag; the first Update turns it into Play, and later
 * ones pass scaled frame time to Simulate. Simulate moves the existing particles first, then works
 * off the start delay and emits by time, by distance and by burst. All emission ends in Emit,
 * which fills the slots after count_. Draw reads the same slots and works out the over-life colour
 * and size without changing the particles.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Transform.h"
#include "engine/core/VisibleChanges.h"
#include "engine/render/RenderView.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace Velm {

namespace {
// Accepts a range with its ends swapped. A range of one value draws nothing from the generator, so
// making a setting random shifts the random numbers that follow.
float Pick(FloatRange r) { return r.min == r.max ? r.min : Random::Range(std::min(r.min, r.max), std::max(r.min, r.max)); }
}  // namespace

void ParticleSystem::OnEnable() {
    WorldRenderer::OnEnable();
    pendingPlay_ = settings_.playOnAwake;
}

void ParticleSystem::OnDisable() {
    WorldRenderer::OnDisable();
    Stop(true);
    pendingPlay_ = false;
}

// Shrinking cuts particles off the end of the array, so count_ is cut with it to stay within the
// storage. A negative maximum counts as zero.
void ParticleSystem::Reserve() {
    const auto max = static_cast<std::size_t>(std::max(0, settings_.maxParticles));
    if (particles_.size() != max) {
        particles_.resize(max);
        count_ = std::min(count_, static_cast<int>(max));
    }
}

// Particles still alive from an earlier run are kept. The carries are reset so that fractions left
// from that run do not emit early in this one.
void ParticleSystem::Play() {
    pendingPlay_ = false;
    if (playing_) return;
    Reserve();
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    distanceCarry_ = 0;
    // Distance is measured from here, so movement before Play emits nothing.
    lastPosition_ = transform().Position();
    delayLeft_ = std::max(0.0f, settings_.startDelay);
    // With a delay set, Simulate fires these bursts when the delay runs out.
    if (delayLeft_ <= 0) EmitBursts(0, 0, true);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    if (count_ > 0) VisibleChanges::Mark();
    count_ = 0;
}

// Once the array is full, the rest of the request is dropped; no living particle is replaced.
void ParticleSystem::Emit(int count) {
    Reserve();
    if (count > 0) VisibleChanges::Mark();
    const Matrix4& m = transform().LocalToWorld();
    const ParticleSettings& s = settings_;
    for (int i = 0; i < count && count_ < static_cast<int>(particles_.size()); ++i) {
        Particle& p = particles_[static_cast<std::size_t>(count_++)];
        const Vector2 offset = s.emitRadius > 0 ? Random::InsideUnitCircle() * s.emitRadius : Vector2{};
        // With direction 90 and spread 60 the angle falls between 60 and 120 degrees.
        const float angle = (s.direction + Random::Range(-0.5f, 0.5f) * s.spread) * Deg2Rad;
        const float speed = Pick(s.speed);
        Vector3 velocity{std::cos(angle) * speed, std::sin(angle) * speed, 0};
        if (s.worldSpace) {
            p.position = m.MultiplyPoint3x4(Vector3(offset));
            // Normalising before applying the speed again keeps the object's scale out of the
            // velocity's length.
            velocity = m.MultiplyVector(velocity).Normalized() * speed;
        } else {
            p.position = Vector3(offset);
        }
        p.velocity = velocity;
        p.age = 0;
        // The floor keeps Draw from dividing the age by zero.
        p.lifetime = std::max(1e-3f, Pick(s.lifetime));
        p.size = Pick(s.size);
        p.rotation = Pick(s.rotation);
        p.spin = Pick(s.spin);
        p.color = Color::Lerp(s.startColor, s.startColorAlt, Random::Value());
    }
}

// Takes bursts after `from` up to and including `to`, so steps that meet at a burst's time fire it
// once: a burst at 0.5 fires in the step from 0.4 to 0.5 and not in the one from 0.5 to 0.6.
// includeFrom lets the start of a cycle catch bursts at time 0.
void ParticleSystem::EmitBursts(float from, float to, bool includeFrom) {
    for (const ParticleBurst& b : settings_.bursts)
        if ((b.time > from || (includeFrom && b.time >= from)) && b.time <= to) Emit(b.count);
}

void ParticleSystem::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    VisibleChanges::Mark();
}

void ParticleSystem::Update() {
    if (pendingPlay_) {
        // Started here rather than on enable, so that values set right after AddComponent apply.
        Play();
        return;
    }
    // Live particles move or die every frame (new ones mark the frame as they come); an effect
    // with none alive, such as a trail standing still, leaves the frame as it was.
    const bool hadParticles = count_ > 0;
    Simulate(Time::DeltaTime() * settings_.simulationSpeed);
    if (hadParticles) VisibleChanges::Mark();
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    const ParticleSettings& s = settings_;
    // Existing particles age and move first; new ones start this step at age 0.
    const Vector3 gravity{s.gravity.x * dt, s.gravity.y * dt, 0};
    // Drag 2 over 0.1 s keeps 0.8 of the velocity. The floor stops a long step with strong drag
    // from turning particles backwards.
    const float keep = std::max(0.0f, 1 - s.drag * dt);
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last living particle fills the gap, and i stays put because that particle has
            // not been moved yet in this step. Removal therefore changes the order of the array.
            p = particles_[static_cast<std::size_t>(--count_)];
            continue;
        }
        p.velocity = (p.velocity + gravity) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        ++i;
    }

    if (emitting_) {
        float step = dt;
        if (delayLeft_ > 0) {
            // Only what the delay leaves over goes to emission: 0.03 s of delay in a 0.1 s step
            // leaves 0.07 s.
            const float used = std::min(delayLeft_, step);
            delayLeft_ -= used;
            step -= used;
            if (delayLeft_ <= 0) EmitBursts(0, 0, true);
        }
        if (step > 0 && delayLeft_ <= 0) {
            const float duration = std::max(1e-3f, s.duration);
            const float from = cycleTime_;
            float to = cycleTime_ + step;
            float emitTime = step;
            if (to >= duration && !s.looping) {
                // A cycle that does not loop emits just for its remaining time: at 0.9 of a 1 s
                // cycle, a 0.3 s step counts as 0.1 s.
                emitTime = duration - from;
                to = duration;
            }
            // Fractions of a particle wait for later steps: at 25 per second and 0.1 s steps, 2.5
            // emits 2 and carries 0.5, then 3.0 emits 3.
            rateCarry_ += s.rateOverTime * emitTime;
            const int fromRate = static_cast<int>(rateCarry_);
            rateCarry_ -= static_cast<float>(fromRate);
            Emit(fromRate);
            if (s.rateOverDistance > 0) {
                const Vector3 at = transform().Position();
                distanceCarry_ += s.rateOverDistance * (at - lastPosition_).Length();
                lastPosition_ = at;
                const int fromDistance = static_cast<int>(distanceCarry_);
                distanceCarry_ -= static_cast<float>(fromDistance);
                Emit(fromDistance);
            }
            if (to < duration) {
                EmitBursts(from, to, false);
                cycleTime_ = to;
            } else if (s.looping) {
                // The step crosses the end of the cycle, so the bursts come in two parts. With
                // duration 1, a step from 0.9 to 1.2 fires those after 0.9 up to 1, then those
                // from 0 to 0.2.
                EmitBursts(from, duration, false);
                cycleTime_ = std::fmod(to - duration, duration);
                EmitBursts(0, cycleTime_, true);
            } else {
                EmitBursts(from, duration, false);
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && count_ == 0) playing_ = false;
}

// Must choose the sprite the same way as Draw, or the id would not match the texture drawn.
std::uint32_t ParticleSystem::BatchTextureId() const {
    const Sprite* sprite = sprite_ ? sprite_.get() : Sprite::SoftDot().get();
    return sprite->GetTexture().Id();
}

void ParticleSystem::Draw(RenderView& view) {
    if (count_ == 0) return;
    const Sprite& sprite = sprite_ ? *sprite_ : *Sprite::SoftDot();
    Texture& texture = sprite.GetTexture();
    const Rect source = sprite.TextureRect();
    const float aspect = source.height > 0 ? source.width / source.height : 1;
    const Matrix4& m = transform().LocalToWorld();
    const float scale = std::fabs(transform().LossyScale().x);
    const ParticleSettings& s = settings_;
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<std::size_t>(i)];
        // Stays below 1, because Simulate removes a particle once its age reaches its lifetime.
        const float t = p.age / p.lifetime;
        const Color color = p.color * Color::Lerp(s.colorOverLifeStart, s.colorOverLifeEnd, t);
        if (color.a <= 0) continue;
        // World-space particles ignore the object's scale here, as their positions skip its matrix
        // below. Size 0.2 shrinking from 1 to 0 over life is 0.1 at the halfway point.
        const float size = p.size * Mathf::LerpUnclamped(s.sizeOverLifeStart, s.sizeOverLifeEnd, t) * (s.worldSpace ? 1 : scale);
        if (size <= 0) continue;
        const Vector3 at = s.worldSpace ? p.position : m.MultiplyPoint3x4(p.position);
        view.DrawBillboard(texture, source, at, {size * aspect, size}, p.rotation, color);
    }
}

}  // namespace Velm
