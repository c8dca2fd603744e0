#pragma once
// Motion: what controllers and blends ask of anything that animates (duration, speeds, looping,
// human-ness), with the callback handles that tell holders of pointers into its runtime data that the
// data changes or goes, and the users that receive its messages. AnimationClip, the one motion:
// curves by path (rotation, Euler, position, scale, float and object-reference), time-ordered
// events, and the runtime muscle constant held in its own chained allocator.

#include "Modules/Animation/AnimationClipBindingConstant.h"
#include "Modules/Animation/AnimationClipCurves.h"
#include "Modules/Animation/AnimationEvent.h"
#include "Modules/Animation/AnimatorStateInfo.h"
#include "Modules/Animation/CallbackHandle.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <utility>

namespace orvane
{
struct ClipMuscleConstant;
struct AnimationSetBindings;
}

class AnimationClip;

// What a clip built from its curves copies into its new muscle constant, with the clip an additive
// clip's reference pose is taken from. Not stored: a clip holds the defaults until it is set.
struct ClipMuscleSettings
{
    PPtr<AnimationClip> m_AdditiveReferencePoseClip;
    float m_AdditiveReferencePoseTime = 0;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    bool m_HasAdditiveReferencePose = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;
    bool m_Mirror = false;
};

// One clip's step in an animator's evaluation: the events it crossed fire after the evaluation.
struct ClipEventWindow
{
    AnimationClip* clip;
    float currentTime;  // seconds, not wrapped into the clip's length
    float previousTime;
    AnimatorStateInfo stateInfo;
    AnimatorClipInfo clipInfo;
    float speed;  // only its sign counts
    // 0: an event at time 0 does not fire at the end of a step over several cycles (the step
    // ended exactly on a loop boundary).
    uint8_t includeCycleStart;
};

class Motion : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(Motion, NamedObject)
public:
    explicit Motion(MemLabelId label);

    // The class is registered abstract; the clip answers these.
    virtual float GetDuration() const { return 0.0f; }
    virtual float GetAverageAngularSpeed() const { return 0.0f; }
    virtual Vector3f GetAverageSpeed() const { return Vector3f(0.0f, 0.0f, 0.0f); }
    virtual float GetApparentSpeed() const { return 0.0f; }
    virtual bool IsHumanMotion() const { return false; }
    virtual bool IsLooping() const { return false; }
    virtual dynamic_array<int32_t> GetAnimationClipIDs() const { return dynamic_array<int32_t>(kMemAnimation); }
    virtual bool IsLegacy() const { return false; }
    // Links the user's list with this motion's, so its owner receives the motion's messages.
    virtual void RegisterUser(DependentsList& user) { DependentsList::AddMutual(m_Users, user); }

    CallbackHandleList& GetCallbackHandleList() { return m_Handles; }
    DependentsList& GetUsers() { return m_Users; }

protected:
    ~Motion() override {}
    // The end of the motion: the user links go, then the listeners hear that it is destroyed.
    void CleanupMotion();

    CallbackHandleList m_Handles;
    DependentsList m_Users;
};

class AnimationClip : public Motion
{
    TRELM_DECLARE_OBJECT_CLASS(AnimationClip, Motion)
    TRELM_DECLARE_SERIALIZE(AnimationClip)
public:
    explicit AnimationClip(MemLabelId label);

    static void RegisterClass();
    static void InitializeClass();

    // --- Object ----------------------------------------------------------------------------
    void CleanupOnUnregister() override;
    void AwakeFromLoad(int mode) override;
    // The wrap mode only: curves and events stay.
    void Reset() override;
    // "OnDidModifyMotion" only when the name changes.
    void SetName(const char* name) override;

    // --- Motion ----------------------------------------------------------------------------
    float GetDuration() const override;
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    float GetApparentSpeed() const override;
    bool IsHumanMotion() const override;
    bool IsLooping() const override;
    dynamic_array<int32_t> GetAnimationClipIDs() const override;
    bool IsLegacy() const override { return m_Legacy; }

    // --- Curves ----------------------------------------------------------------------------
    // Each appends a copy; no message, the runtime data stays (callers end with ClipWasModified
    // or CleanupRuntimeData).
    void AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path);
    void AddEulerCurve(const AnimationCurveVec3& curve, const core::string& path);
    void AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path);
    void AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path);
    void AddFloatCurve(const AnimationCurve& curve, const core::string& path, const TypeRecord* type, const core::string& attribute, int32_t scriptInstanceID);
    void AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const core::string& path, const TypeRecord* type, const core::string& attribute, int32_t scriptInstanceID);
    // Every curve goes (events stay), then ClipWasModified(true).
    void ClearCurves();
    // Kept in time order.
    void AddEvent(const AnimationEvent& event);

    const dynamic_array<QuaternionCurve>& GetRotationCurves() const { return m_RotationCurves; }
    const dynamic_array<Vector3Curve>& GetEulerCurves() const { return m_EulerCurves; }
    const dynamic_array<Vector3Curve>& GetPositionCurves() const { return m_PositionCurves; }
    const dynamic_array<Vector3Curve>& GetScaleCurves() const { return m_ScaleCurves; }
    const dynamic_array<FloatCurve>& GetFloatCurves() const { return m_FloatCurves; }
    const dynamic_array<PPtrCurve>& GetPPtrCurves() const { return m_PPtrCurves; }
    const dynamic_array<AnimationEvent>& GetEvents() const { return m_Events; }
    const AnimationClipBindingConstant& GetBindingConstant() const { return m_ClipBindingConstant; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    void SetUseHighQualityCurve(bool high) { m_UseHighQualityCurve = high; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    // --- Runtime data ----------------------------------------------------------------------
    // Listeners hear 0, then the constant and its allocator's blocks go with the bindings. A
    // listener may destroy the clip: false then (nothing more of it may be touched). A clip the
    // registry does not hold yet (being read on the loading thread) has no listener to do so,
    // and is always cleaned.
    bool CleanupRuntimeData();
    // cleanup: CleanupRuntimeData first. Then "OnDidModifyMotion", the range recomputed on
    // demand, the clip-state hook told.
    void ClipWasModified(bool cleanup);
    // A clip without a constant builds it from its curves (GenerateMuscleClip). A listener told
    // of the old data going may destroy the clip: callers re-check it by its ID.
    AnimationClip& EnsureMuscleClip();
    // The runtime build: the curves sorted into a new constant's stores with their bindings, the
    // settings copied in with the start/stop values and speeds derived from them, an additive
    // reference pose from the settings' clip, and the constant's image size; a legacy clip keeps
    // none, a clip without curves or events gets the default constant of size 0.
    void GenerateMuscleClip();
    // The settings into constant, its start/stop values and 20-step average speeds, and the
    // reference pose when the settings name a live clip.
    void ApplyMuscleSettings(const ClipMuscleSettings& settings, bool isHuman, orvane::ClipMuscleConstant& constant,
                             RuntimeBaseAllocator& allocator);
    // constant's m_ValueArrayReferencePose (one float per curve) from reference evaluated at time,
    // slot by slot through bindings (of [this clip, the reference clip]) and through the humanoid
    // binding table.
    static void ComputeReferencePoseValues(orvane::ClipMuscleConstant& constant, const orvane::ClipMuscleConstant& reference,
                                           const orvane::AnimationSetBindings& bindings, RuntimeBaseAllocator& allocator, float time);
    const ClipMuscleSettings& GetMuscleSettings() const { return m_MuscleSettings; }
    void SetMuscleSettings(const ClipMuscleSettings& settings) { m_MuscleSettings = settings; }
    bool HasGenericRootTransform() const { return m_HasGenericRootTransform; }
    bool HasMotionFloatCurves() const { return m_HasMotionFloatCurves; }
    // Null without a constant or with a stored size of 0.
    orvane::ClipMuscleConstant* GetRuntimeAsset() const;
    bool HasRuntimeAsset() const { return GetRuntimeAsset() != nullptr; }
    orvane::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // A new default constant in the clip's allocator (any held one is dropped first); null when
    // the allocation fails or a listener destroyed the clip as the old one went.
    orvane::ClipMuscleConstant* CreateMuscleClip(uint32_t storedSize);
    orvane::memory::ChainedAllocator& GetRuntimeAllocator() { return m_RuntimeAllocator; }

    // (start, stop) over the constant (non-legacy), the curves, the object-reference curves' last
    // frame and the finite event times; (0, 1) when nothing gives a time. Cached until modified.
    std::pair<float, float> GetRange();

    // Fires the events the window's clip crossed into the target's game object: forward from
    // previous to current time (not with a negative speed), or backward, latest first; a
    // looping clip one cycle of its duration after another, at most the last 1000 cycles.
    static void FireAnimationEvents(const ClipEventWindow& window, Trelm::Component& target);

    // --- Rotation storage --------------------------------------------------------------------
    // One compressed curve per rotation curve; the first curve starting before -1e-5 s is
    // reported (once per call).
    void CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed) const;
    // One rotation curve per compressed one; a malformed one is dropped with a warning.
    void DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed);
    // "MotionT.x" and the other root-motion attributes of Animator float curves become "RootT.x"...
    void RenameMotionCurvesToRoot();

    // The legacy animation's hook, told of a clip's changes (clip, state list) and of its end
    // (null, state list).
    struct LegacyStateList
    {
        LegacyStateList* previous;
        LegacyStateList* next;
    };
    typedef void (*ClipStateHook)(AnimationClip* clip, LegacyStateList& states);
    static void SetClipStateHook(ClipStateHook hook);
    // The head of the list of the states playing this clip (their links follow it).
    LegacyStateList& GetLegacyStates() { return m_LegacyStates; }

protected:
    ~AnimationClip() override;

private:
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    // False when a listener destroyed the clip as a failed constant went: the read ends there.
    template<class TransferFunction>
    bool TransferMuscleClip(TransferFunction& transfer);
    void InvalidateRange() { m_CachedRange = { INFINITY, -INFINITY }; }
    void TellClipStateHook(AnimationClip* clip);

    orvane::memory::ChainedAllocator m_RuntimeAllocator;
    LegacyStateList m_LegacyStates;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    dynamic_array<QuaternionCurve> m_RotationCurves;
    dynamic_array<Vector3Curve> m_EulerCurves;
    dynamic_array<Vector3Curve> m_PositionCurves;
    dynamic_array<Vector3Curve> m_ScaleCurves;
    dynamic_array<FloatCurve> m_FloatCurves;
    dynamic_array<PPtrCurve> m_PPtrCurves;
    dynamic_array<AnimationEvent> m_Events;
    bool m_Legacy = false;
    bool m_HasGenericRootTransform = false;
    bool m_HasMotionFloatCurves = false;
    orvane::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    ClipMuscleSettings m_MuscleSettings;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange{ 0.0f, 0.0f };
    AABB m_Bounds;
};
