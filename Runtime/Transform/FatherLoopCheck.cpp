#include "Runtime/Transform/FatherLoopCheck.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace
{
    thread_local FatherLoopPass* t_CurrentPass = nullptr;

    // Floyd's walk: a father chain either ends or runs into one loop, which transform is on only
    // if going once round from where the two pointers meet passes it.
    bool WalkFathersForLoop(const Transform& transform)
    {
        const Transform* slow = &transform;
        const Transform* fast = &transform;
        while (fast->GetParent() != nullptr && fast->GetParent()->GetParent() != nullptr)
        {
            slow = slow->GetParent();
            fast = fast->GetParent()->GetParent();
            if (slow == fast)
            {
                const Transform* member = slow;
                do
                {
                    if (member == &transform)
                        return true;
                    member = member->GetParent();
                } while (member != slow);
                return false;
            }
        }
        return false;
    }
}

// Marks are kept by instance ID, not address: a repair may destroy a transform, and a new one
// may take its memory while the pass is open.
struct FatherLoopPass::Marks
{
    // kSettled: reaches a root or hangs below a loop, so on none now or later. kWalking: on the
    // walk under way. kFirstLoop + i: on loop i of loopAnswered.
    static constexpr uint32_t kSettled = 0;
    static constexpr uint32_t kWalking = 1;
    static constexpr uint32_t kFirstLoop = 2;

    std::unordered_map<int32_t, uint32_t, std::hash<int32_t>, std::equal_to<int32_t>, stl_allocator<std::pair<const int32_t, uint32_t>, kMemTransformId>> states;
    // Per loop: whether one of its transforms was answered already. The first one checked
    // leaves it, so then no other one is on it.
    std::vector<bool, stl_allocator<bool, kMemTransformId>> loopAnswered;
    std::vector<const Transform*, stl_allocator<const Transform*, kMemTransformId>> walk;
};

FatherLoopPass::FatherLoopPass()
    : m_Marks(TRELM_NEW(Marks, kMemTransform)())
    , m_Outer(t_CurrentPass)
{
    t_CurrentPass = this;
}

FatherLoopPass::~FatherLoopPass()
{
    t_CurrentPass = m_Outer;
    TRELM_DELETE(m_Marks, kMemTransform);
}

FatherLoopPass* FatherLoopPass::Current()
{
    return t_CurrentPass;
}

bool FatherLoopPass::IsOnLoop(const Transform& transform)
{
    Marks& marks = *m_Marks;
    const auto known = marks.states.find(transform.GetInstanceID());
    if (known != marks.states.end())
    {
        if (known->second == Marks::kSettled)
            return false;
        const size_t loop = known->second - Marks::kFirstLoop;
        if (marks.loopAnswered[loop])
            return false;
        marks.loopAnswered[loop] = true;
        // Once per loop; the walk sees whether a repair since broke it.
        return WalkFathersForLoop(transform);
    }

    // Up the fathers to a root, a transform an earlier walk settled or this walk's own trail.
    marks.walk.clear();
    const Transform* at = &transform;
    uint32_t reached = Marks::kSettled;
    while (at != nullptr)
    {
        const auto [state, added] = marks.states.emplace(at->GetInstanceID(), Marks::kWalking);
        if (!added)
        {
            reached = state->second;
            break;
        }
        marks.walk.push_back(at);
        at = at->GetParent();
    }
    if (reached != Marks::kWalking)
    {
        // A root, or a settled transform or a known loop above: all of the walk is below them.
        for (const Transform* walked : marks.walk)
            marks.states[walked->GetInstanceID()] = Marks::kSettled;
        return false;
    }
    // The walk came back to itself at `at`: from there on it is a new loop, before it it hangs below.
    const size_t loopStart = size_t(std::find(marks.walk.begin(), marks.walk.end(), at) - marks.walk.begin());
    const uint32_t loopState = Marks::kFirstLoop + uint32_t(marks.loopAnswered.size());
    for (size_t i = 0; i < marks.walk.size(); ++i)
        marks.states[marks.walk[i]->GetInstanceID()] = i < loopStart ? Marks::kSettled : loopState;
    const bool onLoop = loopStart == 0;
    marks.loopAnswered.push_back(onLoop);
    return onLoop;
}

bool IsOnFatherLoop(const Transform& transform)
{
    if (FatherLoopPass* pass = FatherLoopPass::Current())
        return pass->IsOnLoop(transform);
    return WalkFathersForLoop(transform);
}
