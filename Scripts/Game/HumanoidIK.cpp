/*
 * Steers one limb of a humanoid rig towards a target through the animator's IK, and prints once
 * per frame where the limb's end bone landed beside where the target stood. Awake prepares the
 * avatar the animator poses with, OnAnimatorIK writes the goal into the animator's workspace while
 * a pass runs, and LateUpdate reads the outcome from the rig's transforms. The two callbacks share
 * the pass counter, which LateUpdate resets. The avatar is remembered by instance ID, through
 * which OnDestroy finds it again.
 */
#include "Scripts/Game/HumanoidIK.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/HumanDescription.h"
#include "Modules/Animation/HumanTrait.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>
#include <cstring>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
// The end bone of each IK goal: left foot, right foot, left hand, right hand.
const char* const kGoalBones[] = { "LeftFoot", "RightFoot", "LeftHand", "RightHand" };
// Must equal the length of kGoalBones: a goal is checked against it before it indexes that table
// or the pose's goal array.
constexpr int32_t kGoalCount = 4;

void Say(const char* text)
{
    std::printf("HumanoidIK: %s\n", text);
    std::fflush(stdout);
}

::Animator* NativeAnimator(TE::Animator* animator)
{
    // The engine's equality rather than a pointer test, so an animator that was destroyed also
    // comes out as null here and is not asked for its native pointer.
    return TE::Object::op_Equality(animator, nullptr) ? nullptr : static_cast<::Animator*>(animator->GetNativePointer());
}

// Searches depth first, testing the root itself before its children. Names must match exactly,
// case included, and where several transforms share a name the first one reached wins.
Transform* FindByName(Transform& root, const char* name)
{
    if (std::strcmp(root.GetGameObject().GetName(), name) == 0)
        return &root;
    for (size_t i = 0; i < root.GetChildrenCount(); ++i)
        if (Transform* found = FindByName(root.GetChild(i), name))
            return found;
    return nullptr;
}
} // namespace

// Avatars have no stored constant and no script API to build one: the rig's behaviour builds its
// avatar through the engine's avatar builder.
void HumanoidIK::Awake()
{
    ::Animator* native = NativeAnimator(animator);
    if (native == nullptr)
    {
        Say("no animator");
        return;
    }
    GameObject& rig = native->GetGameObject();
    HumanDescription description;
    for (int32_t bone = 0; bone < HumanTrait::GetBodyBoneCount(); ++bone)
    {
        // A human bone the rig has no transform for is left out of the description.
        const core::string name = HumanTrait::GetBodyBoneName(bone);
        if (FindByName(*rig.GetTransformPtr(), name.c_str()) == nullptr)
            continue;
        HumanBoneDescription record;
        record.m_BoneName = name;
        record.m_HumanName = name;
        description.m_Human.push_back(record);
    }
    Avatar* avatar = Avatar::CreateFromGameObject(rig, description, true);
    // Stored before the humanoid check, so that OnDestroy also finds and destroys an avatar that
    // was turned down here.
    avatarID = avatar->GetInstanceID();
    if (!avatar->IsHuman())
    {
        Say("the rig's avatar is not a humanoid");
        return;
    }
    native->SetAvatar(PPtr<Avatar>(avatar));
    native->ClearBindings();
}

// Runs inside the animator's write pass, between its IK passes: the goal set here is solved in
// this frame's IK step, and the weights are cleared after it.
void HumanoidIK::OnAnimatorIK(int32_t)
{
    // Counted before the checks, so a pass that sets no goal still shows in the frame's count.
    ++passes;
    ::Animator* native = NativeAnimator(animator);
    TE::Transform* goalTarget = target;
    if (native == nullptr || TE::Object::op_Equality(goalTarget, nullptr) || goal < 0 || goal >= kGoalCount)
        return;
    const AnimatorAvatarDataSet& set = native->GetAvatarDataSet();
    // The workspace and its pose exist only once the animator's data is set up; a pass that comes
    // earlier leaves the goal unset.
    if (!set.valid || set.workspace == nullptr || set.workspace->m_HumanPose[2] == nullptr)
        return;
    const TE::Vector3 p = goalTarget->GetPosition();
    orvane::HumanGoal& ik = set.workspace->m_HumanPose[2]->m_GoalArray[goal];
    // The position and its weight are written; the goal's rotation is left as it was.
    ik.m_X.t = orvane::float3{ p.x, p.y, p.z, 0 };
    ik.m_WeightT = 1.0f;
}

void HumanoidIK::LateUpdate()
{
    // The counters move before the checks, so a frame that cannot be reported still takes its
    // number and does not pass its IK count on to the next. Two passes before this call give 2
    // here, and the next frame counts from 0 again.
    const int32_t frame = ++frames;
    const int32_t frameIK = passes;
    passes = 0;
    ::Animator* native = NativeAnimator(animator);
    TE::Transform* goalTarget = target;
    if (native == nullptr || TE::Object::op_Equality(goalTarget, nullptr) || goal < 0 || goal >= kGoalCount)
    {
        Say("no animator, target or goal");
        return;
    }
    Transform* bone = FindByName(*native->GetGameObject().GetTransformPtr(), kGoalBones[goal]);
    if (bone == nullptr)
    {
        Say("the rig has no goal bone");
        return;
    }
    const Vector3f b = bone->GetPosition();
    const TE::Vector3 t = goalTarget->GetPosition();
    // Nine significant digits are enough to read a float back exactly.
    std::printf("humanoid %d %.9g %d %.9g %.9g %.9g %.9g %.9g %.9g\n", int(frame), double(TE::Time::GetTime()), int(frameIK), double(b.x), double(b.y),
                double(b.z), double(t.x), double(t.y), double(t.z));
    std::fflush(stdout);
}

// The animator lets go of the avatar's constant before the avatar goes.
void HumanoidIK::OnDestroy()
{
    ::Object* avatar = ::Object::IDToPointer(avatarID);
    avatarID = 0;
    if (avatar == nullptr)
        return;
    ::Animator* native = NativeAnimator(animator);
    // An avatar that something else gave the animator since Awake is left in place; the one made
    // here is destroyed either way.
    if (native != nullptr && native->GetAvatar().GetInstanceID() == avatar->GetInstanceID())
    {
        native->SetAvatar(PPtr<Avatar>());
        native->ClearBindings();
    }
    GameObjectUtility::DestroyObjectFully(avatar);
}

void RegisterHumanoidIK(Tarnix::Image* game)
{
    namespace FieldAttributes = Tarnix::FieldAttributes;
    // The run-time values are marked as not serialized, so they are not stored with the scene,
    // unlike the animator, target and goal.
    Tarnix::ClassBuilder<HumanoidIK>(game, GameNames::kNamespace, GameNames::kHumanoidIKClass)
        .Field("animator", &HumanoidIK::animator)
        .Field("target", &HumanoidIK::target)
        .Field("goal", &HumanoidIK::goal)
        .Field("frames", &HumanoidIK::frames, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("passes", &HumanoidIK::passes, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("avatarID", &HumanoidIK::avatarID, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Method("Awake", &HumanoidIK::Awake)
        .Method("OnAnimatorIK", &HumanoidIK::OnAnimatorIK)
        .Method("LateUpdate", &HumanoidIK::LateUpdate)
        .Method("OnDestroy", &HumanoidIK::OnDestroy);
}
} // namespace Game
