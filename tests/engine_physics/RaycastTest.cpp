/*
 * Checks which sphere a ray hits first, and the distance, point and normal it reports. Tests place
 * spheres by transform, radius, centre and parent, then cast rays with no frame stepped in
 * between, so each query must see the current placement. The expected distances run from the ray's
 * origin to the near surface of the sphere, not to its centre.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

using namespace Velm;

namespace {

// Needs a live Engine, which the tests declare before calling it.
SphereCollider& Sphere(const char* name, Vector3 position, float radius) {
    GameObject& o = GameObject::Create(name);
    o.transform().SetLocalPosition(position);
    auto& s = o.AddComponent<SphereCollider>();
    s.SetRadius(radius);
    return s;
}

TEST(Raycast, NearestOfTwoSpheresAndDisabledOnesAreSkipped) {
    Engine engine;
    SphereCollider& far = Sphere("far", {0, 0, 10}, 1);  // enabled first: order must not decide
    SphereCollider& near = Sphere("near", {0, 0, 5}, 1);
    const Ray ray{{0, 0, 0}, {0, 0, 1}};

    RaycastHit hit = Physics::Raycast(ray, 1000);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, &near);
    EXPECT_EQ(hit.transform(), &near.transform());
    // The near sphere's surface is at 5 - 1 = 4, and its normal faces back along the ray.
    EXPECT_FLOAT_EQ(hit.distance, 4);
    EXPECT_EQ(hit.point, (Vector3{0, 0, 4}));
    EXPECT_EQ(hit.normal, (Vector3{0, 0, -1}));

    std::vector<RaycastHit> hits;
    // Hits come back sorted by distance, although the far sphere was enabled first.
    EXPECT_EQ(Physics::RaycastAll(ray, 1000, hits), 2);
    EXPECT_EQ(hits[0].collider, &near);
    EXPECT_EQ(hits[1].collider, &far);

    near.SetEnabled(false);
    hit = Physics::Raycast(ray, 1000);
    EXPECT_EQ(hit.collider, &far);
    EXPECT_FLOAT_EQ(hit.distance, 9);
    EXPECT_FALSE(Physics::Raycast(ray, 8.9f)) << "beyond the maximum distance";
    // The limit is inclusive: the surface at 10 - 1 = 9 is hit with a maximum of 9 and missed with
    // 8.9.
    EXPECT_TRUE(Physics::Raycast(ray, 9));

    far.gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, 1000)) << "inactive object";
    near.SetEnabled(true);
    EXPECT_EQ(Physics::Raycast(ray, 1000).collider, &near);
}

TEST(Raycast, MissesAndPlacement) {
    Engine engine;
    SphereCollider& s = Sphere("s", {3, 0, 10}, 1);
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, 1000)) << "passes beside it";
    EXPECT_FALSE(Physics::Raycast({{3, 0, 20}, {0, 0, 1}}, 1000)) << "points away";
    EXPECT_FALSE(Physics::Raycast({{3, 0, 10.5f}, {0, 0, 1}}, 1000)) << "starts inside";

    s.transform().SetLocalScale({1, 4, 1});  // the largest scale sets the radius
    // The scale of 4 in y gives a radius of 4 in every direction, so the surface is at x = 3 - 4 =
    // -1, one unit from the origin at -2.
    RaycastHit hit = Physics::Raycast({{-2, 0, 10}, {1, 0, 0}}, 1000);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit.distance, 1);

    s.transform().SetLocalScale(1);
    // The centre moves to z = 8 and the surface to 7. Distance stays in world units, so a
    // direction of length 2 still gives 7 and not 3.5.
    s.SetCenter({0, 0, -2});
    hit = Physics::Raycast({{3, 0, 0}, {0, 0, 2}}, 1000);  // direction need not be unit length
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit.distance, 7);
}

// A level stop under a map root that scrolls along z: the ray from the camera finds the stop.
TEST(Raycast, ChildOfAMovingRoot) {
    Engine engine;
    GameObject& map = GameObject::Create("map");
    GameObject& stop = GameObject::Create("stop", &map.transform());
    stop.transform().SetLocalPosition({2, 0, 6});
    auto& sphere = stop.AddComponent<SphereCollider>();
    sphere.SetRadius(0.5f);
    const Ray down{{2, 10, 0}, {0, -1, 0}};
    EXPECT_FALSE(Physics::Raycast(down, 1000));
    // Only the parent moves, bringing the stop from z = 6 to 0, under the ray. The ray then
    // travels 10 - 0.5 = 9.5 down to it.
    map.transform().SetLocalPosition({0, 0, -6});
    RaycastHit hit = Physics::Raycast(down, 1000);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, &sphere);
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);
}

}  // namespace
