#include "Modules/Animation/orvane/Hand.h"

#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <algorithm>
#include <new>

namespace orvane
{
Hand* CreateHand(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Hand), alignof(Hand));
    if (memory == nullptr)
        return nullptr;
    Hand* hand = new (memory) Hand;
    std::fill(hand->m_HandBoneIndex, hand->m_HandBoneIndex + kHandBoneCount, -1);
    return hand;
}

void DestroyHand(Hand* hand, RuntimeBaseAllocator& allocator)
{
    allocator.Deallocate(hand);
}

void InitHandPose(HandPose& pose)
{
    pose = HandPose();
}

void CopyHandPoseDoFs(const HandPose& source, HandPose& destination)
{
    std::copy(source.m_DoFArray, source.m_DoFArray + kHandDoFCount, destination.m_DoFArray);
}
} // namespace orvane
