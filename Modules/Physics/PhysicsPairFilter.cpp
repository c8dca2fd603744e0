/*
 * Decides for a pair of shapes whether the kit drops it or handles it, and in the second case with
 * which detection and report flags. The answer is built from both shapes' filter words and the
 * manager's ignore rules.
 */
#include "Modules/Physics/PhysicsPairFilter.h"

#include "Modules/Physics/PhysicsManager.h"

namespace
{
constexpr uint32_t kNoDetection = 0x10;
constexpr uint32_t kMeshOrHeightField = 0x20;
constexpr uint32_t kTouchAndDiscrete = 0x414; // touch found, touch lost, discrete detection
constexpr uint32_t kSolveAndDiscrete = 0x401;
constexpr uint32_t kSolveAndContinuous = 0x801;
constexpr uint32_t kContinuousModes = 0x3FF3;
}

uint16_t PhysicsPairFilter(PhysicsKit::FilterObjectAttributes attributes0, PhysicsKit::FilterData data0,
    PhysicsKit::FilterObjectAttributes attributes1, PhysicsKit::FilterData data1, uint16_t& pairFlags, const void*, uint32_t)
{
    const PhysicsManager* manager = GetPhysicsManager();
    const bool layersIgnored = manager != nullptr && manager->GetIgnoreLayerCollision(int32_t(data0.word0 & 0xFF), int32_t(data1.word0 & 0xFF));
    const bool pairIgnored = PhysicsManager::IsPairIgnored(data0, data1);
    if ((data0.word2 & kNoDetection) || (data1.word2 & kNoDetection) || ((data0.word2 & kMeshOrHeightField) && (data1.word2 & kMeshOrHeightField))
        || layersIgnored || pairIgnored)
        return PhysicsKit::kFilterSuppress;

    const bool trigger = ((attributes0 | attributes1) & PhysicsKit::kFilterObjectTrigger) != 0;
    uint32_t flags = ((data0.word0 | data1.word0) >> 8) | (trigger ? kTouchAndDiscrete : kSolveAndDiscrete);
    // A bit in one shape's word 2 matches the bit two places higher in the other's, tried both
    // ways round. With 0x1 and 0x4, 0x4 >> 2 is 0x1, so a solid pair gets 0x401 | 0x801 = 0xC01.
    if (((data0.word2 & (data1.word2 >> 2)) | (data1.word2 & (data0.word2 >> 2))) & kContinuousModes)
        flags |= kSolveAndContinuous;
    pairFlags = uint16_t(flags);
    return PhysicsKit::kFilterDefault;
}
