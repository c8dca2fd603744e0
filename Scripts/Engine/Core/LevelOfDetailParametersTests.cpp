// The level-of-detail record's equality and hash: NaN in the field of view or the orthographic
// size still equal, NaN in the position never, a box only of its own type, and the hash of the
// 397 rule (a reference worked out by hand from the rule, not from the code).
#include "Scripts/Engine/Core/LevelOfDetailParameters.h"

#include "Platform/Tarnix/Boxing.h"

#include <gtest/gtest.h>

#include <cmath>

using TrelmEngine::Vector3;
using TrelmEngine::Rendering::LevelOfDetailParameters;

TEST(LevelOfDetailParametersTests, EqualityTreatsNaNAsTheClassLibraryDoesOnlyForTheAngles)
{
    const float nan = std::nanf("");
    const LevelOfDetailParameters base{0, Vector3{1, 2, 3}, 60.0f, 5.0f, 480};
    struct Case
    {
        const char* name;
        LevelOfDetailParameters a, b;
        bool equal;
    };
    LevelOfDetailParameters nanView = base, nanSize = base, nanPosition = base, otherHeight = base, orthographic = base;
    nanView.fieldOfView = nan;
    nanSize.orthoSize = nan;
    nanPosition.cameraPosition.y = nan;
    otherHeight.cameraPixelHeight = 481;
    orthographic.isOrthographic = 1;
    const Case cases[] = {
        {"the same values", base, base, true},
        {"NaN fields of view", nanView, nanView, true},
        {"NaN orthographic sizes", nanSize, nanSize, true},
        {"NaN in the position", nanPosition, nanPosition, false},
        {"NaN against a number", nanView, base, false},
        {"another pixel height", base, otherHeight, false},
        {"orthographic against perspective", base, orthographic, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal, c.a.Equals(c.b));
        EXPECT_EQ(c.equal, c.a.Equals(Tarnix::Box(c.b)));
        if (c.equal)
            EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode());
    }
    EXPECT_FALSE(base.Equals(static_cast<Tarnix::Object*>(nullptr)));
    EXPECT_FALSE(base.Equals(Tarnix::Box(base.cameraPosition))) << "a box of another type";
}

TEST(LevelOfDetailParametersTests, TheHashFollowsThe397Rule)
{
    // The zero floats and the zero position hash to 0: ((((1 x 397) x 397) x 397) x 397) ^ 5,
    // wrapped to 32 bits.
    const LevelOfDetailParameters lod{1, Vector3{0, 0, 0}, 0.0f, 0.0f, 5};
    EXPECT_EQ(-929206892, lod.GetHashCode());
}
