#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm {

// A 2D shape on an object for overlap queries, placed by the object's world transform (the
// x and y of its position, rotation about z and scale; z is ignored). Only colliders that are
// enabled on active objects take part: they join the queries on enable and leave on disable.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    Vector2 Offset() const;
    void SetOffset(Vector2 offset);

    // Whether the shape, where it stands now, touches the circle; touching edges count.
    virtual bool OverlapsCircle(Vector2 center, float radius) const = 0;

protected:
    void OnEnable() final;
    void OnDisable() final;
    // The offset in world space.
    Vector2 WorldCenter() const;

private:
    Vector2 offset_;
    bool registered_ = false;
};

// A circle; its world radius is the radius times the larger of the object's x and y scales.
class CircleCollider2D : public Collider2D {
public:
    float Radius() const;
    void SetRadius(float radius);
    float WorldRadius() const;

    bool OverlapsCircle(Vector2 center, float radius) const override;

private:
    float radius_ = 0.5f;
};

// A rectangle centred on the offset, turned and scaled with the object.
class BoxCollider2D : public Collider2D {
public:
    Vector2 Size() const;
    void SetSize(Vector2 size);

    bool OverlapsCircle(Vector2 center, float radius) const override;

private:
    Vector2 size_{1, 1};
};

}  // namespace Velm
