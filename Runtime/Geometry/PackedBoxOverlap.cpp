#include "Runtime/Geometry/PackedBoxOverlap.h"

#include <cmath>

bool AnyPackedBoxOverlaps(const PackedBoxes4& packed, const float* boxes, size_t count)
{
    for (size_t b = 0; b < count; ++b, boxes += 6)
    {
        for (int i = 0; i < 4; ++i)
        {
            if (std::fabs(boxes[0] - packed.centreX[i]) <= boxes[3] + packed.extentX[i]
                && std::fabs(boxes[1] - packed.centreY[i]) <= boxes[4] + packed.extentY[i]
                && std::fabs(boxes[2] - packed.centreZ[i]) <= boxes[5] + packed.extentZ[i])
                return true;
        }
    }
    return false;
}
