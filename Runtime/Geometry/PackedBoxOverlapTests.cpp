#include "Runtime/Geometry/PackedBoxOverlap.h"

#include <gtest/gtest.h>

namespace
{
    // Unit cubes (half-extent 0.5) at x = 0, 10, 20, 30.
    PackedBoxes4 FourUnitCubes()
    {
        PackedBoxes4 packed = {};
        for (int i = 0; i < 4; ++i)
        {
            packed.centreX[i] = 10.0f * float(i);
            packed.extentX[i] = packed.extentY[i] = packed.extentZ[i] = 0.5f;
        }
        return packed;
    }
}

TEST(PackedBoxOverlapTests, OverlapNeedsAllThreeAxesOfTheSameBox)
{
    const PackedBoxes4 packed = FourUnitCubes();
    struct Case { float box[6]; bool overlaps; };
    const Case cases[] = {
        { { 20.0f, 0.0f, 0.0f, 0.1f, 0.1f, 0.1f }, true },    // inside the third cube
        { { 31.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f }, true },    // touching the fourth on one face
        { { 31.0f, 0.0f, 0.0f, 0.49f, 0.5f, 0.5f }, false },
        { { 5.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f }, false },    // between two cubes
        // x overlaps the first cube, y only the second's range: no single box overlaps on all axes.
        { { 0.0f, 5.0f, 0.0f, 0.5f, 0.5f, 0.5f }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.overlaps, AnyPackedBoxOverlaps(packed, c.box, 1)) << c.box[0] << ", " << c.box[1];

    const float list[] = { 5.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 10.2f, 0.3f, -0.3f, 0.1f, 0.1f, 0.1f };
    EXPECT_TRUE(AnyPackedBoxOverlaps(packed, list, 2));
    EXPECT_FALSE(AnyPackedBoxOverlaps(packed, list, 1));
    EXPECT_FALSE(AnyPackedBoxOverlaps(packed, list, 0));
}
