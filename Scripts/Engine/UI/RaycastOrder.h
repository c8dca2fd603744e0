#pragma once
// The order of raycast hits, frontmost first: camera depth and raycaster priorities between
// raycasters, then sorting layer value, sorting order, depth under one root raycaster, distance
// (not-a-number first) and index. The comparison need not be a consistent order (depth is
// compared only under one root), so the sort is a merge sort that stays inside the list whatever
// it answers. Main thread.
#include "Scripts/Engine/UI/EventRaycaster.h"

namespace CanvasUI
{
// Negative when a comes first, positive when b does, 0 when neither.
int32_t RaycastComparison(const RaycastResult& a, const RaycastResult& b);
// Sorts the list in place with RaycastComparison.
void SortRaycastResults(RaycastResults* results);
} // namespace CanvasUI
