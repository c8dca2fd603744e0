#pragma once
// Edge insets (points) beside the rectangle types.

#include "Platform/QuartzCore/CGGeometry.h"

struct UIEdgeInsets { CGFloat top, left, bottom, right; };

inline bool operator==(const UIEdgeInsets& a, const UIEdgeInsets& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
