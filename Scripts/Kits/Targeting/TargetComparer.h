#pragma once
// TargetComparer: orders Target records by a tracker's sorting style, comparing a measure of
// their Targetables (squared distance to the reference, path measure, priority) in the total
// float order, where a NaN comes before every number. Ties keep the sort's order. Style None (0)
// and values outside 1 to 6 raise NotImplementedException on the first comparison. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Kits/Targeting/Target.h"

namespace Targeting
{
enum class SortingStyle : int32_t
{
    None = 0,
    Nearest = 1,
    Farthest = 2,
    NearestToDestination = 3,
    FarthestToDestination = 4,
    HighestPriority = 5,
    LowestPriority = 6,
};
TARNIX_ENUM(SortingStyle)

class TargetComparer : public Tarnix::Object
{
    TARNIX_CLASS(TargetComparer, Tarnix::Object)
public:
    static TargetComparer* New(int32_t style, TrelmEngine::Transform* reference);
    void Ctor(int32_t style, TrelmEngine::Transform* reference);
    // Negative when a sorts first, positive when b does, 0 for a tie. A record without a
    // targetable raises NullReferenceException.
    int32_t Compare(Target a, Target b);
    // -1, 0 or +1: NaN first and equal to NaN, -0 equal to +0.
    static int32_t CompareTotal(float a, float b);

    TrelmEngine::Transform* m_Reference;
    int32_t m_Style;
};

void RegisterTargetComparer(Tarnix::Image* game);
} // namespace Targeting
