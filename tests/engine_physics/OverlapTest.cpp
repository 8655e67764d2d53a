/*
 * Checks which 2D collider a query circle finds, and in what order. Tests build objects with box
 * or circle colliders, place them through their transforms and ask Physics2D, comparing the
 * returned pointer with the expected collider or null. Queries follow changes to transforms, sizes
 * and enabled state without a frame being stepped in between. Colliders belong to the life of an
 * Engine, so each test, and each row of the table, starts with its own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"

using namespace Velm;

namespace {

struct OverlapCase {
    const char* name;
    bool box;
    Vector2 shape;  // circle: (radius, -); box: size
    Vector2 offset;
    Vector3 position;
    float rotationZ;
    Vector3 scale;
    // The query circle, in world space. A radius of 0 asks about a single point.
    Vector2 point;
    float radius;
    bool hit;
};

TEST(OverlapCircle, ShapesPlacedByTheWorldTransform) {
    // Edges that just touch count as a hit: 0.5 + 0.5 reaches a centre 1 away. A circle grows by
    // the larger of its x and y scales, so 0.5 * 3 = 1.5 covers 1.4. The 2 by 1 box has its corner
    // at (1, 0.5), about 0.424 from (1.3, 0.8), so a radius of 0.4 misses and 0.43 hits. Turned by
    // 45 degrees, a 2 by 2 box has its tip at about 1.414, between the 1.35 and 1.45 tried.
    const std::vector<OverlapCase> cases{
        {"circle: inside", false, {0.5f, 0}, {}, {}, 0, {1, 1, 1}, {0.2f, 0}, 0, true},
        {"circle: touching edges", false, {0.5f, 0}, {}, {}, 0, {1, 1, 1}, {1, 0}, 0.5f, true},
        {"circle: just outside", false, {0.5f, 0}, {}, {}, 0, {1, 1, 1}, {1.01f, 0}, 0.5f, false},
        {"circle: scaled up", false, {0.5f, 0}, {}, {}, 0, {2, 2, 1}, {0.9f, 0}, 0, true},
        {"circle: larger of x and y scales", false, {0.5f, 0}, {}, {}, 0, {1, 3, 1}, {1.4f, 0}, 0, true},
        {"circle: moved, z ignored", false, {0.5f, 0}, {}, {4, -2, 7}, 0, {1, 1, 1}, {4, -1.6f}, 0, true},
        {"circle: offset", false, {0.5f, 0}, {1, 0}, {2, 0, 0}, 0, {1, 1, 1}, {3, 0}, 0, true},
        {"circle: offset leaves the centre", false, {0.5f, 0}, {1, 0}, {2, 0, 0}, 0, {1, 1, 1}, {2, 0}, 0.4f, false},
        {"circle: offset scales", false, {0.5f, 0}, {1, 0}, {}, 0, {2, 2, 1}, {2.9f, 0}, 0, true},
        {"box: inside", true, {2, 1}, {}, {}, 0, {1, 1, 1}, {0.9f, 0.4f}, 0, true},
        {"box: touching a side", true, {2, 1}, {}, {}, 0, {1, 1, 1}, {1.25f, 0}, 0.25f, true},
        {"box: off a side", true, {2, 1}, {}, {}, 0, {1, 1, 1}, {1.26f, 0}, 0.25f, false},
        {"box: off a corner", true, {2, 1}, {}, {}, 0, {1, 1, 1}, {1.3f, 0.8f}, 0.4f, false},
        {"box: reaching a corner", true, {2, 1}, {}, {}, 0, {1, 1, 1}, {1.3f, 0.8f}, 0.43f, true},
        {"box: turned, long side up", true, {2, 1}, {}, {}, 90, {1, 1, 1}, {0, 0.9f}, 0, true},
        {"box: turned, short side across", true, {2, 1}, {}, {}, 90, {1, 1, 1}, {0.9f, 0}, 0, false},
        {"box: turned 45", true, {2, 2}, {}, {}, 45, {1, 1, 1}, {1.35f, 0}, 0, true},
        {"box: turned 45, off the tip", true, {2, 2}, {}, {}, 45, {1, 1, 1}, {1.45f, 0}, 0, false},
        {"box: scaled unevenly", true, {1, 1}, {}, {}, 0, {2, 3, 1}, {0.9f, 1.4f}, 0, true},
        {"box: scaled unevenly, outside", true, {1, 1}, {}, {}, 0, {2, 3, 1}, {1.1f, 0}, 0, false},
        {"box: offset turns with it", true, {1, 1}, {2, 0}, {}, 90, {1, 1, 1}, {0, 2}, 0, true},
    };
    for (const OverlapCase& c : cases) {
        // A new engine for each row keeps the shape of the row before out of the query.
        Engine engine;
        GameObject& o = GameObject::Create("shape");
        o.transform().SetLocalPosition(c.position);
        o.transform().SetLocalEulerAngles({0, 0, c.rotationZ});
        o.transform().SetLocalScale(c.scale);
        Collider2D* collider = nullptr;
        if (c.box) {
            auto& box = o.AddComponent<BoxCollider2D>();
            box.SetSize(c.shape);
            collider = &box;
        } else {
            auto& circle = o.AddComponent<CircleCollider2D>();
            circle.SetRadius(c.shape.x);
            collider = &circle;
        }
        // Size and offset are set after the collider is already in place, so the query has to use
        // their current values and not those from when it was added.
        collider->SetOffset(c.offset);
        EXPECT_EQ(Physics2D::OverlapCircle(c.point, c.radius), c.hit ? collider : nullptr) << c.name;
    }
}

TEST(OverlapCircle, ChildOfAScaledParent) {
    Engine engine;
    GameObject& board = GameObject::Create("board");
    board.transform().SetLocalPosition({1, 1, 0});
    board.transform().SetLocalScale(2);
    GameObject& cell = GameObject::Create("cell", &board.transform());
    // The parent's scale applies to both the offset and the radius: the centre is at 1 + 2 * 1 = 3
    // and the radius is 0.5 * 2 = 1. The shape ends at x = 4, between the two points tried.
    cell.transform().SetLocalPosition({1, 0, 0});
    auto& circle = cell.AddComponent<CircleCollider2D>();
    circle.SetRadius(0.5f);
    EXPECT_EQ(Physics2D::OverlapCircle({3.9f, 1}, 0), &circle);
    EXPECT_EQ(Physics2D::OverlapCircle({4.1f, 1}, 0), nullptr);
    board.transform().SetLocalPosition({0, 0, 0});  // moving the parent moves the shape
    EXPECT_EQ(Physics2D::OverlapCircle({3.9f, 1}, 0), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({2, 0}, 0), &circle);
}

TEST(OverlapCircle, OnlyEnabledCollidersOfActiveObjectsInEnableOrder) {
    Engine engine;
    GameObject& cell = GameObject::Create("cell");
    GameObject& piece = GameObject::Create("piece");
    auto& cellBox = cell.AddComponent<BoxCollider2D>();
    auto& pieceCircle = piece.AddComponent<CircleCollider2D>();
    std::vector<Collider2D*> all;
    // Neither collider is given a size, so this relies on the default shapes covering the origin.
    EXPECT_EQ(Physics2D::OverlapCircleAll({0, 0}, 0.25f, all), 2);
    EXPECT_EQ(all, (std::vector<Collider2D*>{&cellBox, &pieceCircle}));
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.25f), &cellBox) << "first enabled first";

    cell.SetActive(false);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.25f), &pieceCircle) << "inactive object ignored";
    pieceCircle.SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.25f), nullptr) << "disabled collider ignored";
    // The list still holds two pointers from the earlier call, and a query that finds nothing must
    // empty it.
    EXPECT_EQ(Physics2D::OverlapCircleAll({0, 0}, 0.25f, all), 0);
    EXPECT_TRUE(all.empty());

    // The circle is enabled before the cell is activated, so it now comes first, the reverse of
    // the order at the start.
    pieceCircle.SetEnabled(true);
    cell.SetActive(true);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.25f), &pieceCircle) << "re-enabled colliders join at the end";

    // Removal takes effect within the call, and the next query runs without a step.
    GameObject::DestroyImmediate(&piece);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.25f), &cellBox);
    EXPECT_EQ(Physics2D::ColliderCount(), 1u);
}

TEST(OverlapCircle, CollidersOfAnEngineLeaveWithIt) {
    {
        Engine engine;
        GameObject::Create("a").AddComponent<CircleCollider2D>();
        GameObject& inactive = GameObject::Create("b");
        inactive.SetActive(false);
        // A collider added to an inactive object is not counted, which leaves only the one on "a".
        inactive.AddComponent<CircleCollider2D>();
        EXPECT_EQ(Physics2D::ColliderCount(), 1u);
    }
    EXPECT_EQ(Physics2D::ColliderCount(), 0u);
    Engine next;
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 1), nullptr);
}

TEST(OverlapCircle, CollidersWaitForTheTemplateToStand) {
    Engine engine;
    // Until EndConstruction is called, the new collider is not found by queries, even at its own
    // centre.
    engine.BeginConstruction();
    GameObject& o = GameObject::Create("o");
    auto& circle = o.AddComponent<CircleCollider2D>();
    circle.SetRadius(2);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0), nullptr);
    engine.EndConstruction();
    // The point at 1.5 lies within the radius of 2 that was set during construction.
    EXPECT_EQ(Physics2D::OverlapCircle({1.5f, 0}, 0), &circle) << "the radius set while building counts";
}

}  // namespace
