#pragma once
// AnimationPlayable: the base of every playable that produces animation. It adds to Playable an
// allocator for its evaluation data, a few state bytes and the animator's passes over a tree:
// root motion, then pose; the gathering passes; allocation against the animator's bindings. The
// base of each pass forwards it to the effective inputs, so playables of other kinds (script
// playables) placed in a chain are transparent. Main thread, or the animator's job for the two
// evaluation passes.

#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <type_traits>
#include <typeinfo>

class AnimationClip;
class AnimationClipPlayable;
class AnimatorControllerPlayable;
class DependentsList;
struct AnimationPlayableBindingContext;
struct AnimationPlayableInput;
struct AnimationPlayableStream;
struct ClipEventWindow;
namespace orvane
{
struct AnimationNodeState;
}

class AnimationPlayable : public Playable
{
public:
    // Animation playables have kind 0; the argument is for the graph's creator.
    explicit AnimationPlayable(int32_t kind = 0);
    ~AnimationPlayable() override = default;

    // --- Playable slots ------------------------------------------------------------------------
    // No script callback and no property evaluator runs for animation.
    void PrepareFrame(const TraversalContext&) override {}
    // Deallocate, then the playable's own destruction.
    void Destroy() override;
    bool ConnectInput(Playable* source, int32_t inputPort, int32_t sourceOutputPort) override;

    // --- Animation passes ----------------------------------------------------------------------
    virtual void ProcessRootMotion(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream);
    virtual void ProcessAnimation(const AnimationPlayableBindingContext& context, const AnimationPlayableInput& input, AnimationPlayableStream& stream);
    virtual void GatherAnimationClips(dynamic_array<AnimationClip*>& clips);
    // Clears inputsChanged, then forwards. A null stream captures nothing.
    virtual void CaptureOutput(const AnimationPlayableBindingContext& context, orvane::AnimationNodeState* stream);
    // Input i receives weight x input weight i.
    virtual void CollectAnimationEvents(dynamic_array<ClipEventWindow>& events, float weight);
    virtual void GatherControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables);
    virtual void GatherClipPlayables(dynamic_array<AnimationClipPlayable*>& playables);
    // Links users (the animator's controller memberships) to the users list of every controller
    // the tree plays.
    virtual void RegisterUsers(DependentsList& users);
    // The base marks the data made; a playable already allocated keeps its data.
    virtual void Allocate(const AnimationPlayableBindingContext& context);
    virtual void Deallocate();
    virtual void SetEventWeight(float) {}

    // The animation playable input index reaches, skipping playables of other kinds through their
    // input at the connection's source port; null when a port is out of range or the chain loops.
    AnimationPlayable* GetEffectiveInput(int32_t index) const;
    // The topmost animation playable reached from this one by following single outputs upwards
    // (this one when there is none above).
    AnimationPlayable* FindAnimationRoot();
    // Sets needsAllocation, and subtreeChanged on the animation root when that is another
    // playable, so the animator re-binds.
    void MarkForReallocation();

    bool HasInputsChanged() const { return m_InputsChanged != 0; }
    void ClearInputsChanged() { m_InputsChanged = 0; }
    bool IsCaptureNeeded() const { return m_CaptureNeeded != 0; }
    void SetCaptureNeeded(bool needed) { m_CaptureNeeded = needed ? 1 : 0; }
    bool NeedsAllocation() const { return m_NeedsAllocation != 0; }
    bool IsSubtreeChanged() const { return m_SubtreeChanged != 0; }
    void SetSubtreeChanged(bool changed) { m_SubtreeChanged = changed ? 1 : 0; }
    bool IsAllocated() const { return m_Allocated != 0; }
    RuntimeBaseAllocator& GetAllocator() { return m_Allocator; }

protected:
    // The evaluation data go to the graph's own storage (beside its playables), or the heap
    // while the playable has no graph.
    class DataAllocator final : public RuntimeBaseAllocator
    {
    public:
        explicit DataAllocator(Playable& owner) : m_Owner(owner) {}
        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void* pointer) override;

    private:
        Playable& m_Owner;
    };
    DataAllocator m_Allocator;
    uint8_t m_InputsChanged = 0;
    uint8_t m_CaptureNeeded = 0;
    uint8_t m_NeedsAllocation = 0;
    uint8_t m_SubtreeChanged = 0;
    uint8_t m_Allocated = 0;
};

// The first animation playable a chain of inputs reaches from source (read at port), skipping
// playables of other kinds; null when a port is out of range, after as many steps as graph has
// playables (a cycle) or when source is null.
AnimationPlayable* FindAnimationSource(Playable* source, int32_t port);

// playable as T when it is a T (a final class), by its type alone: the passes ask this of a
// tree's inputs several times a frame, where dynamic_cast would walk the class hierarchy.
template<class T>
T* PlayableAs(Playable* playable)
{
    static_assert(std::is_final_v<T>, "only a final class is matched by its type alone");
    return playable != nullptr && typeid(*playable) == typeid(T) ? static_cast<T*>(playable) : nullptr;
}
