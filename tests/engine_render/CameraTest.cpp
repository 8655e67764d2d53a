/*
 * Checks how a Camera converts between world positions, screen points and rays, and which camera
 * counts as the main one. Screen points are in pixels from the bottom left corner, with z as the
 * depth in front of the camera along its view axis. Most expected values are worked out by hand
 * from the view size, and round trips through both conversions cover further points.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using namespace Velm;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Distance from a point to the line of a ray.
float DistanceToRay(const Ray& ray, Vector3 p) {
    const Vector3 d = p - ray.origin;
    // Taking away the part of d that lies along the ray leaves the perpendicular part. This needs
    // a direction of length 1, and it does not tell points ahead from points behind, so the
    // perspective test checks both separately.
    return (d - ray.direction * Vector3::Dot(d, ray.direction)).Length();
}

struct CameraMath : ::testing::Test {
    Engine engine;
    // The screen size is static and outlives a test, so each one starts again from 540 x 960.
    void SetUp() override { Screen::SetSize(540, 960); }
    Camera& MakeCamera(Vector3 position, Vector3 euler = {}) {
        GameObject& o = GameObject::Create("Camera");
        o.transform().SetPosition(position);
        o.transform().SetLocalEulerAngles(euler);
        return o.AddComponent<Camera>();
    }
};

TEST_F(CameraMath, OrthographicMapsTheViewOntoTheScreen) {
    Camera& cam = MakeCamera({3, -2, -10});
    // The size is half the view's height: 5 gives 10 units from bottom to top, and 5 * 0.5625 =
    // 2.8125 units to either side. Pixel (0, 0) at depth 10 is therefore (0.1875, -7, 0).
    cam.SetOrthographicSize(5);
    EXPECT_FLOAT_EQ(cam.Aspect(), 540.0f / 960.0f);
    ExpectNear(cam.WorldToScreenPoint({3, -2, 0}), {270, 480, 10});
    ExpectNear(cam.ScreenToWorldPoint({0, 0, 10}), {3 - 5 * 0.5625f, -7, 0});
    ExpectNear(cam.ScreenToWorldPoint({540, 960, 4}), {3 + 5 * 0.5625f, 3, -6});
    // The last point lies outside the screen, so the conversions must not clamp.
    const Vector3 screens[] = {{0, 0, 1}, {100, 900, 10}, {539.5f, 0.5f, 3}, {270, 480, 50}, {-20, 1000, 10}};
    for (Vector3 s : screens) ExpectNear(cam.WorldToScreenPoint(cam.ScreenToWorldPoint(s)), s);
    const Ray ray = cam.ScreenPointToRay({100, 200});
    ExpectNear(ray.direction, {0, 0, 1});
    ExpectNear(ray.origin, cam.ScreenToWorldPoint({100, 200, cam.NearClipPlane()}));
}

TEST_F(CameraMath, OrthographicFollowsScreenSizeAndRotation) {
    Camera& cam = MakeCamera({0, 0, -10}, {0, 0, 90});
    cam.SetOrthographicSize(2);
    // The camera already exists, so its aspect has to follow the new size: now 1, which makes the
    // half width 2.
    Screen::SetSize(1000, 1000);
    // Turned a quarter counter-clockwise: the screen's right points to world +y.
    ExpectNear(cam.ScreenToWorldPoint({1000, 500, 10}), {0, 2, 0});
    ExpectNear(cam.ScreenToWorldPoint({500, 1000, 10}), {-2, 0, 0});
    // An aspect set by hand wins over the screen's: the half width becomes 2 * 2 = 4.
    cam.SetAspect(2);
    ExpectNear(cam.ScreenToWorldPoint({1000, 500, 10}), {0, 4, 0});
    Screen::SetSize(540, 960);
}

TEST_F(CameraMath, PerspectiveRoundTripsAndRays) {
    // Above the map and looking down along +z at 30 degrees, as a level map camera does.
    Camera& cam = MakeCamera({0, 6, -8}, {30, 0, 0});
    cam.SetOrthographic(false);
    cam.SetFieldOfView(60);
    const Vector3 forward = cam.transform().TransformDirection({0, 0, 1});
    ExpectNear(cam.WorldToScreenPoint(Vector3{0, 6, -8} + forward * 12), {270, 480, 12});
    // The top edge of the view at depth d is d * tan(30) above the axis.
    const Vector3 top = cam.ScreenToWorldPoint({270, 960, 10});
    const Vector3 up = cam.transform().TransformDirection({0, 1, 0});
    // Half of the 60 degree field of view is 30, so at depth 10 the top edge is about 5.77 above
    // the axis.
    ExpectNear(top, Vector3{0, 6, -8} + forward * 10 + up * (10 * std::tan(30 * Deg2Rad)));
    const Vector3 worlds[] = {{0, 0, 0}, {2, 0, 5}, {-1.5f, 0.5f, 20}, {0, 0, 60}};
    for (Vector3 w : worlds) {
        SCOPED_TRACE(w.z);
        const Vector3 s = cam.WorldToScreenPoint(w);
        ExpectNear(cam.ScreenToWorldPoint(s), w, 2e-3f);
        const Ray ray = cam.ScreenPointToRay(s.XY());
        EXPECT_NEAR(ray.direction.Length(), 1, 1e-5);
        EXPECT_LT(DistanceToRay(ray, w), 2e-3f) << "the ray passes through the point";
        EXPECT_GT(Vector3::Dot(w - ray.origin, ray.direction), 0) << "the point lies ahead";
        EXPECT_NEAR(cam.WorldToScreenPoint(ray.origin).z, cam.NearClipPlane(), 1e-4) << "origin on the near plane";
    }
}

TEST_F(CameraMath, MainIsTheFirstActiveCameraInCreationOrder) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& first = MakeCamera({});
    Camera& second = MakeCamera({});
    EXPECT_EQ(Camera::Main(), &first);
    first.gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), &second);
    // Switching the first camera back on restores it as main, so order of creation counts, not
    // order of activation.
    first.gameObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), &first);
    // The object is gone at once, so first must not be used after this line.
    GameObject::DestroyImmediate(&first.gameObject());
    EXPECT_EQ(Camera::Main(), &second);
}

}  // namespace
