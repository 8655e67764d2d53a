/*
 * Checks how the camera controller fits a grid to the screen and how it shakes the camera. The
 * fixture puts a camera at a known rest position and steps the engine by hand, so that shake
 * lengths can be counted in frames. Every shake has to stay within its amount and end exactly at
 * that rest position, even when shakes overlap or the camera is hidden midway.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/effects/CameraController.h"

using namespace Quillmoor;

namespace {

constexpr double kFrame = 1.0 / 60;
const Velm::Vector3 kRest{0, -2.2f, -10};

class CameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& o = Velm::GameObject::Create("Main Camera");
        // Set before the controller is added and the first frame runs, so this is the position
        // shakes have to return to.
        o.transform().SetLocalPosition(kRest);
        camera_ = &o.AddComponent<Velm::Camera>();
        camera_->SetOrthographicSize(5);
        controller_ = &o.AddComponent<CameraController>();
        engine_.Step(kFrame);
    }
    // The screen size is static and outlives the fixture, so it is reset for the tests that
    // follow.
    void TearDown() override { Velm::Screen::SetSize(Velm::Screen::DefaultWidth, Velm::Screen::DefaultHeight); }

    Velm::Vector3 Position() const { return controller_->transform().LocalPosition(); }

    // Frames until the camera stops shaking, checking every offset on the way.
    int FramesShaking(float largest) {
        int frames = 0;
        // The frame limit keeps a shake that never ends from hanging the test.
        while (controller_->Shaking() && frames < 1000) {
            const Velm::Vector3 p = Position();
            EXPECT_LE(std::hypot(p.x - kRest.x, p.y - kRest.y), largest + 1e-5f);
            EXPECT_EQ(p.z, kRest.z);
            engine_.Step(kFrame);
            ++frames;
        }
        return frames;
    }

    Velm::Engine engine_{7};
    Velm::Camera* camera_ = nullptr;
    CameraController* controller_ = nullptr;
};

TEST_F(CameraControllerTest, FitsTheGridToTheScreensAspect) {
    const struct {
        int width, height, gridWidth, gridHeight;
        float size;
    } cases[] = {
        {1080, 1920, 6, 8, 3.0f / 0.5625f + 2},  // narrow: the width decides
        {1920, 1080, 6, 8, 6.0f},                // wide: the height decides
        {540, 960, 7, 10, 3.5f / 0.5625f + 2},
        {1000, 1000, 4, 4, 4.0f},
    };
    // The size is the larger of half the grid's height and half its width divided by the aspect,
    // plus 2. For 6x8 on 1080x1920 that is max(4, 3 / 0.5625) + 2, about 7.33.
    for (const auto& c : cases) {
        Velm::Screen::SetSize(c.width, c.height);
        controller_->AdjustToGrid(c.gridWidth, c.gridHeight);
        EXPECT_NEAR(camera_->OrthographicSize(), c.size, 1e-4f) << c.width << "x" << c.height;
    }
}

TEST_F(CameraControllerTest, FollowsTheScreenAndFitsNothingToAScreenWithoutSize) {
    Velm::Screen::SetSize(1080, 1920);
    controller_->AdjustToGrid(6, 8);
    Velm::Screen::SetSize(1920, 1080);  // the window is turned
    // AdjustToGrid is not called again: the controller has to notice the new size during a frame
    // and refit the same grid.
    engine_.Step(kFrame);
    EXPECT_NEAR(camera_->OrthographicSize(), 6.0f, 1e-4f);
    for (Velm::Vector2 none : {Velm::Vector2{0, 0}, Velm::Vector2{1080, 0}, Velm::Vector2{0, 1920}, Velm::Vector2{-5, 10}})
        EXPECT_FALSE(CameraController::OrthographicSizeFor(6, 8, none)) << none.x << "x" << none.y;
}

TEST_F(CameraControllerTest, AShakeStaysWithinItsAmountAndComesBackToRest) {
    // The delay is 15 frames at 60 per second, so nothing moves after 14 and the shake is running
    // after 16.
    controller_->Shake(0.25f);
    engine_.RunFrames(14);  // still waiting
    EXPECT_EQ(Position(), kRest);
    engine_.RunFrames(2);
    ASSERT_TRUE(controller_->Shaking());
    // A budget of 0.5 used up at 1.5 per second: 20 frames.
    EXPECT_NEAR(FramesShaking(controller_->shakeAmount), 20, 1);
    EXPECT_EQ(Position(), kRest);
}

// A shake that begins while another runs must not take the shaken position as its rest.
TEST_F(CameraControllerTest, OverlappingShakesKeepOneRestPosition) {
    // The gaps of 7 and 5 frames are shorter than a 20-frame shake, so the calls overlap.
    // Repeating the round would let any drift of the rest position add up.
    for (int round = 0; round < 5; ++round) {
        controller_->Shake(0);
        engine_.RunFrames(7);
        controller_->Shake(0);
        engine_.RunFrames(5);
        controller_->Shake(0);
        FramesShaking(controller_->shakeAmount);
        EXPECT_EQ(Position(), kRest) << round;
    }
}

TEST_F(CameraControllerTest, AShakeWithoutDecreaseEndsAfterItsDuration) {
    // Such factors would never use up the budget of 0.5, so it counts as seconds instead: 30
    // frames.
    for (float factor : {0.0f, -2.0f}) {
        controller_->decreaseFactor = factor;
        controller_->Shake(0);
        EXPECT_NEAR(FramesShaking(controller_->shakeAmount), 30, 1) << factor;
        EXPECT_EQ(Position(), kRest);
    }
}

TEST_F(CameraControllerTest, HidingTheCameraMidShakePutsItBack) {
    controller_->Shake(0);
    engine_.RunFrames(5);
    controller_->gameObject().SetActive(false);
    // No frame runs in between, so the position must be restored by the hiding itself.
    EXPECT_EQ(Position(), kRest);
    controller_->gameObject().SetActive(true);
    controller_->Shake(0);
    FramesShaking(controller_->shakeAmount);
    EXPECT_EQ(Position(), kRest);
}

}  // namespace
