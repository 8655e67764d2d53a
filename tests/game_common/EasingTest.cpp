#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/common/EasyType.h"

using namespace Quillmoor;

namespace {

struct CurveCase {
    LerpType curve;
    float t;
    float expected;
};

// Values worked out by hand from each curve's formula (the elastic ones in double precision).
const CurveCase kCurves[] = {
    {LerpType::Liner, 0.3f, 0.3f},
    {LerpType::EaseInQuad, 0.25f, 0.0625f},
    {LerpType::EaseOutQuad, 0.5f, 0.75f},
    {LerpType::EaseOutQuad, 0.25f, 0.4375f},
    {LerpType::EaseInOutQuad, 0.25f, 0.125f},
    {LerpType::EaseInOutQuad, 0.75f, 0.875f},
    {LerpType::EaseInCubic, 0.5f, 0.125f},
    {LerpType::EaseOutCubic, 0.25f, 0.578125f},
    {LerpType::EaseInOutCubic, 0.25f, 0.0625f},
    {LerpType::EaseInOutCubic, 0.75f, 0.9375f},
    {LerpType::EaseInQuart, 0.5f, 0.0625f},
    {LerpType::EaseOutQuart, 0.5f, 0.9375f},
    {LerpType::EaseOutQuart, 1.2f, 0.9984f},  // past the end the curve comes back below 1
    {LerpType::EaseInOutQuart, 0.25f, 0.03125f},
    {LerpType::EaseInOutQuart, 0.75f, 0.96875f},
    {LerpType::EaseInQuint, 0.5f, 0.03125f},
    {LerpType::EaseOutQuint, 0.25f, 0.7626953125f},
    {LerpType::EaseInOutQuint, 0.25f, 0.015625f},
    {LerpType::EaseInOutQuint, 0.75f, 0.984375f},
    {LerpType::EaseInElastic, 0.25f, 1.0039814710617065f},
    {LerpType::EaseInElastic, 0.5f, 1.002652883529663f},
    {LerpType::EaseOutElastic, 0.25f, -0.0013252205681055784f},
    {LerpType::EaseOutElastic, 0.75f, -0.003981505986303091f},
    {LerpType::EaseInOutElastic, 0.25f, -0.0013264379231259227f},
    {LerpType::EaseInOutElastic, 0.75f, 1.0013264417648315f},
};

TEST(EasingTest, CurvesAtChosenPoints) {
    for (const CurveCase& c : kCurves)
        EXPECT_NEAR(EasyType::MatchedLerpType(c.curve, c.t), c.expected, 2e-6f)
            << "curve " << static_cast<int>(c.curve) << " at " << c.t;
}

// Every curve starts at 0 and ends at 1, and the in-out curves pass through the middle; for the
// elastic curves these are the points where the formulas divide by zero.
TEST(EasingTest, EveryCurveRunsFromZeroToOne) {
    for (int v = 0; v <= 15; ++v) {
        const auto curve = static_cast<LerpType>(v);
        EXPECT_NEAR(EasyType::MatchedLerpType(curve, 0), 0, 1e-6f) << v;
        EXPECT_NEAR(EasyType::MatchedLerpType(curve, 1), 1, 1e-6f) << v;
    }
    for (LerpType curve : {LerpType::EaseInOutQuad, LerpType::EaseInOutCubic, LerpType::EaseInOutQuart,
                           LerpType::EaseInOutQuint, LerpType::EaseInOutElastic})
        EXPECT_NEAR(EasyType::MatchedLerpType(curve, 0.5f), 0.5f, 1e-6f) << static_cast<int>(curve);
}

// The values returned at the singular points are the curves' limits: close beside them the
// formulas give nearly the same, and nothing is infinite or NaN.
TEST(EasingTest, ElasticCurvesMeetTheirLimits) {
    EXPECT_EQ(EasyType::EaseInElastic(0), 0);
    EXPECT_EQ(EasyType::EaseOutElastic(1), 1);
    EXPECT_EQ(EasyType::EaseInOutElastic(0.5f), 0.5f);
    EXPECT_NEAR(EasyType::EaseInElastic(1e-4f), 0, 1e-3f);
    EXPECT_NEAR(EasyType::EaseInElastic(-1e-4f), 0, 1e-3f);
    EXPECT_NEAR(EasyType::EaseOutElastic(1 - 1e-4f), 1, 1e-3f);
    EXPECT_NEAR(EasyType::EaseOutElastic(1 + 1e-4f), 1, 1e-3f);
    EXPECT_NEAR(EasyType::EaseInOutElastic(0.5f - 1e-4f), 0.5f, 1e-3f);
    EXPECT_NEAR(EasyType::EaseInOutElastic(0.5f + 1e-4f), 0.5f, 1e-3f);
}

TEST(EasingTest, ValuesWithoutACurveReturnTheProgress) {
    for (int v : {-1, 16, 1000}) EXPECT_EQ(EasyType::MatchedLerpType(static_cast<LerpType>(v), 0.3f), 0.3f) << v;
    EXPECT_EQ(EasyType::MatchedLerpType(LerpType::Liner, 1.7f), 1.7f);
}

}  // namespace
