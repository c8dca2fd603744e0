#pragma once
// The controller asset: a controller's runtime data stored with the names its hashes stand for,
// the clips its blend trees play (by clip index), its state machine behaviours and their ranges.
// The runtime data is used only when every index in it lies inside what the stored data holds
// (the load check); otherwise the controller logs one error naming itself and is not valid.
// A clip it plays that changes or goes drops the clip bindings and tells the users
// "OnDidModifyAnimatorController". Main thread.
//
// Stored fields, in order: m_Name, m_ControllerSize (an allocation hint), m_Controller,
// m_NameTable (m_ID, m_Text), m_AnimationClips, m_StateMachineBehaviours,
// m_StateMachineBehaviourRanges (m_StateID, m_LayerIndex, m_First, m_Count),
// m_StateMachineBehaviourIndices.

#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"

// One name hash and the text it was made from.
struct AnimatorControllerName
{
    uint32_t m_ID = 0;
    core::string m_Text;
    static const char* GetTypeString() { return "AnimatorControllerName"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class AnimatorController final : public RuntimeAnimatorController
{
    TRELM_DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
    TRELM_DECLARE_SERIALIZE(AnimatorController)
public:
    explicit AnimatorController(MemLabelId label);
    static void RegisterClass();

    // --- Object ----------------------------------------------------------------------------
    // Links the clips' users lists and tells the users the controller changed.
    void AwakeFromLoad(int mode) override;

    // --- Controller interface --------------------------------------------------------------
    const orvane::ControllerConstant* GetAsset(bool forPlaying) override;
    orvane::AnimationSetBindings* GetAnimationSetBindings() override;
    dynamic_array<int32_t> GetAnimationClipIDs() const override;
    core::string StringFromID(uint32_t id) const override;
    const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const override { return m_Behaviours; }
    const StateMachineBehaviourDescription* GetBehaviourRanges() const override;
    // True without behaviours: they take script calls on the main thread.
    bool IsThreadSafe() const override { return m_Behaviours.empty(); }
    dynamic_array<PPtr<AnimationClip>> GetAnimationClips() const override { return m_Clips; }

    // --- Building (the data builder) -------------------------------------------------------
    // Each replaces its part and runs the load check again; the users are not told (the caller
    // ends with AwakeFromLoad). The constant lives in GetRuntimeAllocator() and is size bytes.
    void SetControllerConstant(orvane::ControllerConstant* constant, uint32_t size);
    void SetNames(const dynamic_array<AnimatorControllerName>& names);
    void SetAnimationClips(const dynamic_array<PPtr<AnimationClip>>& clips);
    void SetBehaviours(const dynamic_array<PPtr<MonoBehaviour>>& behaviours, const StateMachineBehaviourDescription& description);
    orvane::memory::ChainedAllocator& GetRuntimeAllocator() { return m_RuntimeAllocator; }
    // The stored constant, whether or not it passed the load check.
    const orvane::ControllerConstant* GetStoredConstant() const { return m_Controller; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    const dynamic_array<AnimatorControllerName>& GetNames() const { return m_Names; }
    bool HasAnimationSetBindings() const { return m_SetBindings != nullptr; }

    // A clip's "OnDidModifyMotion" or "OnDidDeleteMotion".
    void OnClipChanged();

protected:
    ~AnimatorController() override;

private:
    template<class TransferFunction>
    void TransferController(TransferFunction& transfer);
    // Listeners hear 0 first: the constant's memory goes.
    void ReleaseController();
    void ReleaseSetBindings();
    // Sets m_Valid; one error naming the controller when the data fails.
    void CheckLoadedData();

    orvane::memory::ChainedAllocator m_RuntimeAllocator;
    orvane::memory::HeapAllocator m_HeapAllocator{ kMemAnimation };
    uint32_t m_ControllerSize = 0;
    orvane::ControllerConstant* m_Controller = nullptr;
    bool m_Valid = false;
    dynamic_array<AnimatorControllerName> m_Names; // sorted by ID
    dynamic_array<PPtr<AnimationClip>> m_Clips;
    dynamic_array<PPtr<MonoBehaviour>> m_Behaviours;
    StateMachineBehaviourDescription m_BehaviourDescription;
    orvane::AnimationSetBindings* m_SetBindings = nullptr;
};

// Null when the runtime data's clip indices stay below clipCount and the behaviour ranges are
// sorted and lie inside the index array, whose entries lie inside the behaviour list (besides
// what CheckControllerConstant asks); otherwise what is wrong.
const char* CheckAnimatorControllerData(const orvane::ControllerConstant& controller, uint32_t clipCount,
                                        const StateMachineBehaviourDescription& behaviours, uint32_t behaviourCount);
