/*
 * Turns a transform hierarchy into an animation constant, and finds the transform under which an
 * existing skeleton fits best. A build flattens the hierarchy into a parent-first list, then makes
 * one skeleton node per entry with a current and a reference pose. After that it adds either a
 * human skeleton or a root-motion chain, never both. The list index is the shared key: parents,
 * marks, poses and name ids are all arrays over it, so the order set by CollectTransforms must
 * hold throughout. Pieces stay owned by the build until CreateAvatarConstant succeeds, and any
 * earlier failure frees them together.
 */
#include "Modules/Animation/AvatarBuilder.h"

#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/HumanTrait.h"
#include "Modules/Animation/TransformPathHash.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/Hand.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Transform/Transform.h"

#define TRELM_LOG_SOURCE "Modules/Animation/AvatarBuilder"

using namespace orvane;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
// Bone slots of the mapping: the body bones, then each hand's finger bones.
constexpr int32_t kLeftHandSlot = kHumanBoneCount;
// The three ranges lie end to end and both hands have the same length. The hand index in
// BuildHuman depends on this, since it folds right-hand slots onto left-hand ones with a modulo.
constexpr int32_t kRightHandSlot = kLeftHandSlot + kHandBoneCount;
constexpr int32_t kSlotCount = kRightHandSlot + kHandBoneCount;

float3 ToFloat3(const Vector3f& v) { return float3{ v.x, v.y, v.z, 0 }; }
float4 ToFloat4(const Quaternionf& q) { return float4{ q.x, q.y, q.z, q.w }; }

xform LocalXform(Transform& transform)
{
    return xform{ ToFloat3(transform.GetLocalPosition()), ToFloat4(transform.GetLocalRotation()), ToFloat3(transform.GetLocalScale()) };
}

xform BoneXform(const SkeletonBoneDescription& bone)
{
    return xform{ ToFloat3(bone.m_Position), ToFloat4(bone.m_Rotation), ToFloat3(bone.m_Scale) };
}

// The tests run in ascending slot order, so each range needs only its upper bound. The range's
// first slot is subtracted because the hand name lookups count from zero within a hand.
core::string TraitName(int32_t slot)
{
    if (slot < kLeftHandSlot)
        return HumanTrait::GetBodyBoneName(slot);
    if (slot < kRightHandSlot)
        return HumanTrait::GetLeftHandBoneName(slot - kLeftHandSlot);
    return HumanTrait::GetRightHandBoneName(slot - kRightHandSlot);
}

// The index of transform's parent among the named transforms, looked for backward from i first.
int32_t FindParentIndex(const dynamic_array<NamedTransform>& transforms, size_t i)
{
    const Transform* parent = transforms[i].transform->GetParent();
    if (parent == nullptr)
        return -1;
    // A list from CollectTransforms has parents before children, so this backward scan finds the
    // parent and the forward scan serves lists in another order. The first entry usually ends at
    // -1, because its parent, if it has one, lies outside the list.
    for (size_t j = i; j-- > 0;)
        if (transforms[j].transform == parent)
            return int32_t(j);
    for (size_t j = i + 1; j < transforms.size(); ++j)
        if (transforms[j].transform == parent)
            return int32_t(j);
    return -1;
}

// The first transform named name at or below root, depth first.
Transform* FindDescendantByName(Transform& root, const core::string& name)
{
    dynamic_array<Transform*> stack(kMemTempAlloc);
    stack.push_back(&root);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        if (name == transform->GetName())
            return transform;
        // Children are pushed last to first so that the first child is popped next. The search
        // therefore visits transforms in the same order as CollectTransforms, and a duplicated
        // name resolves to the same transform in both.
        for (size_t c = transform->GetChildrenCount(); c-- > 0;)
            stack.push_back(&transform->GetChild(c));
    }
    return nullptr;
}

// What the build makes, freed together when it gives up (the constant takes all but the work
// pose when it succeeds).
struct AvatarParts
{
    // The pointers start null, so Destroy can run at any stage of a build and simply passes on
    // null for what was not made yet.
    Skeleton* skeleton = nullptr;
    SkeletonPose* defaultPose = nullptr;
    SkeletonPose* referencePose = nullptr;
    SkeletonPose* work = nullptr;
    Human* human = nullptr;
    Skeleton* rootMotionChain = nullptr;

    void Destroy(RuntimeBaseAllocator& allocator)
    {
        DestroySkeleton(skeleton, allocator);
        DestroySkeletonPose(defaultPose, allocator);
        DestroySkeletonPose(referencePose, allocator);
        DestroySkeletonPose(work, allocator);
        DestroyHuman(human, allocator);
        DestroySkeleton(rootMotionChain, allocator);
    }
};

// The human of a humanoid description over skeleton S with its reference pose (parents from
// parentOf); null when the hips are not mapped, a mapped bone lies outside them, or an
// allocation fails.
Human* BuildHuman(const dynamic_array<NamedTransform>& transforms, const dynamic_array<int32_t>& parentOf, const HumanDescription& description,
                  const Skeleton& skeleton, const SkeletonPose& reference, SkeletonPose& work, RuntimeBaseAllocator& allocator)
{
    const size_t count = transforms.size();
    // Each slot's description record and the last transform mapped to it.
    int32_t slotTransform[kSlotCount];
    // These point into the description's own array, so they hold only while the description is
    // unchanged, which lasts for this call.
    const HumanBoneDescription* slotRecord[kSlotCount] = {};
    dynamic_array<uint8_t> mapped(count, uint8_t(0), kMemTempAlloc);
    bool handExists[2] = { false, false };
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        slotTransform[slot] = -1;
        const core::string trait = TraitName(slot);
        for (const HumanBoneDescription& record : description.m_Human)
            if (record.m_HumanName == trait)
            {
                slotRecord[slot] = &record;
                break;
            }
        if (slotRecord[slot] == nullptr)
            continue;
        // There is no break here. If transforms 3 and 7 both carry the bone's name, the slot ends
        // at 7, yet both are flagged as mapped and both get axes. A record whose bone name matches
        // no transform leaves the slot at -1 and does not bring a hand into being.
        for (size_t i = 0; i < count; ++i)
            if (transforms[i].name == slotRecord[slot]->m_BoneName)
            {
                slotTransform[slot] = int32_t(i);
                mapped[i] = 1;
                if (slot >= kLeftHandSlot)
                    handExists[slot >= kRightHandSlot ? 1 : 0] = true;
            }
    }

    const int32_t hips = slotTransform[kHips];
    if (hips < 0)
        return nullptr;
    dynamic_array<uint8_t> marked(count, uint8_t(0), kMemTempAlloc);
    uint32_t axesCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (!mapped[i])
            continue;
        ++axesCount;
        int32_t n = int32_t(i);
        // Climbing from each mapped bone also marks the unmapped transforms between it and the
        // hips, so the human skeleton has no gaps. With hips 1, spine 2, an unmapped 3 and chest 4
        // in a line, all four are marked but only three axes are counted. Reaching -1 means the
        // climb passed the top without meeting the hips. Nothing has been allocated from the
        // allocator yet, so returning null needs no clean-up.
        for (; n != -1 && n != hips; n = parentOf[size_t(n)])
            marked[size_t(n)] = 1;
        if (n == -1)
            return nullptr;
        marked[size_t(hips)] = 1;
    }

    uint32_t markedCount = 0;
    for (uint8_t m : marked)
        markedCount += m;
    // The extra node is node 0, which stands for whatever the hips hang from. Its id is that
    // parent's id, or 0 when the hips are the top of the list.
    Skeleton* humanSkeleton = CreateSkeleton(1 + markedCount, axesCount, allocator);
    if (humanSkeleton == nullptr)
        return nullptr;
    const int32_t hipsParent = parentOf[size_t(hips)];
    humanSkeleton->m_ID[0] = hipsParent >= 0 ? skeleton.m_ID[size_t(hipsParent)] : 0;
    dynamic_array<int32_t> humanNodeOf(count, -1, kMemTempAlloc);
    int32_t node = 1, axes = 0;
    // Nodes are numbered in list order, so a parent has its number before its children ask for it.
    // In the example of hips 1, spine 2, unmapped 3 and chest 4, the nodes are 1 to 4 and the axes
    // ids 0, 1, -1 and 2. The ids stay below axesCount because both loops count the same mapped
    // flags.
    for (size_t i = 0; i < count; ++i)
    {
        if (!marked[i])
            continue;
        humanNodeOf[i] = node;
        const uint32_t id = skeleton.m_ID[i];
        humanSkeleton->m_ID[size_t(node)] = id;
        // Only the hips attach to node 0. The parent of any other marked transform is marked too,
        // because the climb above went all the way to the hips, so this lookup does not yield -1.
        humanSkeleton->m_Node[size_t(node)].m_ParentId = int32_t(i) == hips ? 0 : humanNodeOf[size_t(parentOf[i])];
        humanSkeleton->m_Node[size_t(node)].m_AxesId = mapped[i] ? axes++ : -1;
        ++node;
    }

    SkeletonPose* humanPose = CreateSkeletonPose(*humanSkeleton, allocator);
    Human* human = humanPose != nullptr ? CreateHuman(humanSkeleton, humanPose, allocator) : nullptr;
    // Until CreateHuman succeeds the pose and the skeleton are separate and are freed one by one.
    // From then on the human holds both, and later failures call DestroyHuman alone.
    if (human == nullptr)
    {
        DestroySkeletonPose(humanPose, allocator);
        DestroySkeleton(humanSkeleton, allocator);
        return nullptr;
    }
    Hand* hands[2] = { nullptr, nullptr };
    for (int32_t side = 0; side < 2; ++side)
    {
        // A hand is made only when at least one of its finger bones was found in the hierarchy. It
        // is given to the human at once, so a failure on the second side leaves nothing extra to
        // free here.
        if (!handExists[side])
            continue;
        hands[side] = CreateHand(allocator);
        if (hands[side] == nullptr)
        {
            DestroyHuman(human, allocator);
            return nullptr;
        }
        (side == 0 ? human->m_LeftHand : human->m_RightHand).Set(hands[side]);
    }
    human->m_HasLeftHand = handExists[0] ? 1 : 0;
    human->m_HasRightHand = handExists[1] ? 1 : 0;
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        // Slots without a transform store -1, the mark for a missing bone. Finger slots are
        // written only if their hand exists. For slot kRightHandSlot + 2 the subtraction gives
        // kHandBoneCount + 2 and the modulo gives 2, the same index the left hand uses.
        const int32_t humanNode = slotTransform[slot] >= 0 ? humanNodeOf[size_t(slotTransform[slot])] : -1;
        if (slot < kLeftHandSlot)
            human->m_BoneNode[slot] = humanNode;
        else if (Hand* hand = hands[slot >= kRightHandSlot ? 1 : 0])
            hand->m_HandBoneIndex[(slot - kLeftHandSlot) % kHandBoneCount] = humanNode;
    }
    // The names differ between the two sides: the description's arm and forearm twists become the
    // upper and lower arm twists, its leg twist becomes the lower leg's, and the feet spacing goes
    // to m_ExtraLimbParam.
    human->m_UpperArmTwist = description.m_ArmTwist;
    human->m_LowerArmTwist = description.m_ForeArmTwist;
    human->m_UpperLegTwist = description.m_UpperLegTwist;
    human->m_LowerLegTwist = description.m_LegTwist;
    human->m_ArmStretch = description.m_ArmStretch;
    human->m_LegStretch = description.m_LegStretch;
    human->m_ExtraLimbParam = description.m_FeetSpacing;
    human->m_UsesTranslationDoF = description.m_HasTranslationDoF ? 1 : 0;

    // The reference pose in the avatar's space, the human's root at the origin.
    SkeletonPoseLocalToGlobal(skeleton, reference, work);
    SkeletonPose* global = CreateSkeletonPose(*humanSkeleton, allocator);
    if (global == nullptr)
    {
        DestroyHuman(human, allocator);
        return nullptr;
    }
    // The two skeletons number their nodes differently, so poses are matched by id. This is why
    // the human nodes took over the avatar's path hashes.
    CopySkeletonPoseByNodeId(skeleton, work, *humanSkeleton, *global);
    // This must follow the copy, because node 0 carries the id of a real avatar node and could be
    // filled from it.
    global->m_X[0] = xform();
    HumanAdjustMassForMissingBones(*human);
    HumanSetupDefaultPose(*human, *global);
    for (int32_t side = 0; side < 2; ++side)
        if (hands[side] != nullptr)
            SetupHandAxes(*hands[side], *global, *humanSkeleton, side == 0);
    // The global pose was only input for the set-up calls; the human keeps its own pose.
    DestroySkeletonPose(global, allocator);

    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        const HumanBoneDescription* record = slotRecord[slot];
        // A bone keeps the limits it already has unless its record asks for its own and the bone
        // was found.
        if (record == nullptr || !record->m_LimitModified || slotTransform[slot] < 0)
            continue;
        const int32_t axesId = humanSkeleton->m_Node[size_t(humanNodeOf[size_t(slotTransform[slot])])].m_AxesId;
        if (axesId < 0)
            continue;
        Axes& limits = humanSkeleton->m_AxesArray[size_t(axesId)];
        // The description gives degrees and the axes hold radians, so -20 becomes about -0.349.
        // Only x, y and z are replaced. The w already in the axes is kept, which is why this loop
        // runs after the set-up calls.
        limits.m_LimitMin = float4{ record->m_LimitMin.x * kDegreesToRadians, record->m_LimitMin.y * kDegreesToRadians,
                                    record->m_LimitMin.z * kDegreesToRadians, limits.m_LimitMin.w };
        limits.m_LimitMax = float4{ record->m_LimitMax.x * kDegreesToRadians, record->m_LimitMax.y * kDegreesToRadians,
                                    record->m_LimitMax.z * kDegreesToRadians, limits.m_LimitMax.w };
    }
    return human;
}

// The chain from the root to node r: r and its ancestors in skeleton order, each the parent of
// the next.
Skeleton* BuildRootMotionChain(const dynamic_array<int32_t>& parentOf, const Skeleton& skeleton, int32_t r, RuntimeBaseAllocator& allocator)
{
    dynamic_array<uint8_t> marked(parentOf.size(), uint8_t(0), kMemTempAlloc);
    uint32_t count = 0;
    // The climb ends at the entry without a parent, so the count is the depth of r plus one. For
    // Root, A, B, C, D with B below A and r at B, entries 0, 1 and 2 are marked and the parents
    // become -1, 0 and 1. Writing node - 1 as the parent is right only because ancestors come
    // first in the list.
    for (int32_t n = r; n != -1; n = parentOf[size_t(n)])
    {
        marked[size_t(n)] = 1;
        ++count;
    }
    Skeleton* chain = CreateSkeleton(count, 0, allocator);
    if (chain == nullptr)
        return nullptr;
    int32_t node = 0;
    for (size_t i = 0; i < parentOf.size(); ++i)
    {
        if (!marked[i])
            continue;
        chain->m_ID[size_t(node)] = skeleton.m_ID[i];
        chain->m_Node[size_t(node)].m_ParentId = node - 1;
        ++node;
    }
    return chain;
}
} // namespace

namespace AvatarBuilder
{
void CollectTransforms(Transform& root, dynamic_array<NamedTransform>& transforms)
{
    transforms.reserve(root.CountSubtree());
    struct Pending
    {
        Transform* transform;
        // An index rather than a pointer, since the array of entries grows while items wait on the
        // stack.
        size_t parentEntry; // SIZE_MAX for the root
        // The unfinished checksum of the path down to this transform. A child continues from it,
        // so no path is hashed again from its start.
        uint32_t state;
    };
    dynamic_array<Pending> stack(kMemTempAlloc);
    stack.push_back(Pending{ &root, SIZE_MAX, CRC32::Begin() });
    while (!stack.empty())
    {
        // Taken by value, because the pushes below reuse the slot that pop_back frees.
        const Pending pending = stack.back();
        stack.pop_back();
        NamedTransform entry;
        entry.transform = pending.transform;
        entry.name = pending.transform->GetName();
        // The root adds nothing to the paths, so its child A has the path "A", not "Root/A", and
        // only deeper levels get a separator. A hierarchy can thus be renamed or moved at its root
        // without changing any hash.
        if (pending.parentEntry != SIZE_MAX)
        {
            entry.path = transforms[pending.parentEntry].path;
            if (!entry.path.empty())
                entry.path += "/";
            entry.path += entry.name;
        }
        entry.pathHash = TransformPathHashOfState(pending.state);
        const size_t index = transforms.size();
        transforms.push_back(std::move(entry));
        // Pushing in reverse makes the first child's whole subtree come before the second child.
        // An entry is always stored before its children are pushed, which gives the parent-first
        // order the builders rely on.
        for (size_t c = pending.transform->GetChildrenCount(); c-- > 0;)
        {
            Transform& child = pending.transform->GetChild(c);
            stack.push_back(Pending{ &child, index, ContinueTransformPathState(pending.state, child.GetName()) });
        }
    }
}

orvane::AvatarConstant* BuildAvatarFromGameObject(const Avatar* avatar, GameObject& gameObject, RuntimeBaseAllocator& allocator)
{
    const HumanDescription empty;
    // An avatar that is humanoid but not valid still passes its humanoid flag on with the empty
    // description, so the build reports an error and gives null. Without an avatar the result is a
    // generic one with no name.
    const bool valid = avatar != nullptr && avatar->IsValid();
    return BuildAvatarFromDescription(avatar != nullptr ? avatar->GetName() : "", valid ? avatar->GetHumanDescription() : empty,
                                      avatar != nullptr && avatar->IsHumanoid(), gameObject, allocator);
}

orvane::AvatarConstant* BuildAvatarFromDescription(const char* name, const HumanDescription& description, bool humanoid, GameObject& gameObject,
                                                   RuntimeBaseAllocator& allocator)
{
    Transform* root = gameObject.GetTransformPtr();
    if (root == nullptr)
        return nullptr;
    if (humanoid && description.m_Human.empty())
    {
        TRELM_ERROR("Avatar '%s' is configured as a Humanoid but his HumanDescription is empty, reimport the asset or create a new one.", name);
        return nullptr;
    }
    dynamic_array<NamedTransform> transforms(kMemTempAlloc);
    CollectTransforms(*root, transforms);
    orvane::AvatarConstant* constant = BuildAvatarConstant(transforms, gameObject, description, humanoid, allocator);
    // The constant builder itself logs nothing, so the message is added here, where the name is
    // known. A generic build that fails gives null without a message.
    if (constant == nullptr && humanoid)
        TRELM_ERROR("Avatar '%s' is configured as a Humanoid but its HumanDescription maps no Hips, or a bone that is not below them.", name);
    return constant;
}

orvane::AvatarConstant* BuildAvatarConstant(const dynamic_array<NamedTransform>& transforms, GameObject& gameObject,
                                            const HumanDescription& description, bool humanoid, RuntimeBaseAllocator& allocator)
{
    const size_t count = transforms.size();
    if (count == 0)
        return nullptr;
    dynamic_array<int32_t> parentOf(count, -1, kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
        parentOf[i] = FindParentIndex(transforms, i);

    AvatarParts parts;
    parts.skeleton = CreateSkeleton(uint32_t(count), 0, allocator);
    // A failed skeleton leaves the three poses null, so the single check further down covers it as
    // well.
    if (parts.skeleton != nullptr)
    {
        parts.defaultPose = CreateSkeletonPose(*parts.skeleton, allocator);
        parts.referencePose = CreateSkeletonPose(*parts.skeleton, allocator);
        parts.work = CreateSkeletonPose(*parts.skeleton, allocator);
    }
    uint32_t* nameIDs = static_cast<uint32_t*>(allocator.Allocate(sizeof(uint32_t) * count, alignof(uint32_t)));
    // The captures are references, so the lambda frees whatever has been made at the moment it is
    // called. The name ids are freed separately because AvatarParts does not hold them.
    const auto giveUp = [&]() -> orvane::AvatarConstant* {
        parts.Destroy(allocator);
        allocator.Deallocate(nameIDs);
        return nullptr;
    };
    if (parts.defaultPose == nullptr || parts.referencePose == nullptr || parts.work == nullptr || nameIDs == nullptr)
        return giveUp();

    Skeleton& skeleton = *parts.skeleton;
    for (size_t i = 0; i < count; ++i)
    {
        // The node id comes from the path and the name id from the last name alone. A/B and C/B
        // therefore differ in the first and agree in the second.
        skeleton.m_ID[i] = transforms[i].pathHash;
        skeleton.m_Node[i].m_ParentId = parentOf[i];
        parts.defaultPose->m_X[i] = LocalXform(*transforms[i].transform);
        nameIDs[i] = TransformNameHash(transforms[i].name.c_str());
    }
    // Transforms that the description does not mention keep their current local pose as the
    // reference.
    CopySkeletonPose(*parts.defaultPose, *parts.referencePose);
    if (!description.m_Skeleton.empty())
    {
        // The first described bone goes to the root whatever its name, as the root may be named
        // differently in the scene. The others are matched by name below the root. The first
        // transform of that name takes the pose, and a bone that matches nothing is skipped.
        parts.referencePose->m_X[0] = BoneXform(description.m_Skeleton[0]);
        for (size_t b = 1; b < description.m_Skeleton.size(); ++b)
            for (size_t i = 1; i < count; ++i)
                if (transforms[i].name == description.m_Skeleton[b].m_Name)
                {
                    parts.referencePose->m_X[i] = BoneXform(description.m_Skeleton[b]);
                    break;
                }
    }

    int32_t rootMotionIndex = -1;
    xform rootMotionX;
    if (humanoid)
    {
        parts.human = BuildHuman(transforms, parentOf, description, skeleton, *parts.referencePose, *parts.work, allocator);
        if (parts.human == nullptr)
            return giveUp();
    }
    else if (!description.m_RootMotionBoneName.empty())
    {
        // The first transform of that name wins. If there is none, the index stays -1 and the
        // avatar is built without root motion.
        for (size_t i = 0; i < count && rootMotionIndex < 0; ++i)
            if (transforms[i].name == description.m_RootMotionBoneName)
                rootMotionIndex = int32_t(i);
        if (rootMotionIndex >= 0)
        {
            Transform* bone = gameObject.GetTransformPtr() != nullptr ? FindDescendantByName(*gameObject.GetTransformPtr(), description.m_RootMotionBoneName) : nullptr;
            // GetRotation takes the parents' rotations into account, unlike the local poses above.
            // Only the rotation is filled in; the rest of rootMotionX keeps its default values.
            if (bone != nullptr)
                rootMotionX.q = ToFloat4(bone->GetRotation());
            parts.rootMotionChain = BuildRootMotionChain(parentOf, skeleton, rootMotionIndex, allocator);
            if (parts.rootMotionChain == nullptr)
                return giveUp();
        }
    }

    orvane::AvatarConstant* constant = CreateAvatarConstant(parts.skeleton, parts.referencePose, parts.defaultPose, parts.human, parts.rootMotionChain,
                                                            rootMotionIndex, rootMotionX, allocator);
    // On failure the parts still belong to this function. On success the constant owns them, so
    // giveUp must not be called after this point.
    if (constant == nullptr)
        return giveUp();
    constant->m_NodeNameIDCount = uint32_t(count);
    constant->m_NodeNameIDArray.Set(nameIDs);
    DestroySkeletonPose(parts.work, allocator);
    return constant;
}
} // namespace AvatarBuilder

namespace
{
// How many of skeleton's nodes are found below candidate by their path hashes: a node's children
// are looked for among the children of the transform its parent was found at, starting after as
// many as already matched there.
int32_t ScoreByPath(const Skeleton& skeleton, const dynamic_array<int32_t>& firstChild, const dynamic_array<int32_t>& nextSibling, Transform& candidate)
{
    struct Frame
    {
        Transform* transform;
        uint32_t state;
        int32_t node;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);
    // Node 0 is taken to be the candidate itself, without comparing names or adding to the score.
    // Hashes start afresh here, so paths are relative to the candidate.
    stack.push_back(Frame{ &candidate, CRC32::Begin(), 0 });
    int32_t score = 0;
    while (!stack.empty())
    {
        const Frame frame = stack.back();
        stack.pop_back();
        const size_t childCount = frame.transform->GetChildrenCount();
        size_t matched = 0;
        for (int32_t node = firstChild[size_t(frame.node)]; node != -1 && childCount != 0; node = nextSibling[size_t(node)])
        {
            for (size_t tried = 0; tried < childCount; ++tried)
            {
                // The search starts after as many children as already matched and wraps round, so
                // equal orders match at the first try. For nodes A and C against children C and A,
                // A is found on the second try, then C is tried at 1 and found at 0. With no
                // children the outer loop does not run, which also keeps the modulo from dividing
                // by zero.
                Transform& child = frame.transform->GetChild((matched + tried) % childCount);
                const uint32_t state = ContinueTransformPathState(frame.state, child.GetName());
                if (TransformPathHashOfState(state) != skeleton.m_ID[size_t(node)])
                    continue;
                ++matched;
                ++score;
                // Only a matched node is followed down, so nodes below an unmatched one add
                // nothing.
                stack.push_back(Frame{ &child, state, node });
                break;
            }
        }
    }
    return score;
}

int32_t ScoreByName(const Skeleton& skeleton, const uint32_t* nameIDs, Transform& candidate)
{
    int32_t score = 0;
    for (size_t c = 0; c < candidate.GetChildrenCount(); ++c)
    {
        const uint32_t id = TransformNameHash(candidate.GetChild(c).GetName());
        // Every node is compared, so a child named B scores 2 when the skeleton holds both A/B and
        // C/B. Deeper descendants of the candidate are not looked at.
        for (uint32_t node = 0; node < skeleton.m_Count; ++node)
            score += nameIDs[node] == id ? 1 : 0;
    }
    return score;
}
} // namespace

Transform* FindAvatarRoot(const Skeleton& skeleton, const uint32_t* nameIDs, Transform& root, bool matchByPath)
{
    dynamic_array<Transform*> candidates(kMemTempAlloc);
    dynamic_array<Transform*> stack(kMemTempAlloc);
    stack.push_back(&root);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        candidates.push_back(transform);
        for (size_t c = transform->GetChildrenCount(); c-- > 0;)
            stack.push_back(&transform->GetChild(c));
    }

    // Each node's children in index order; a parent must come before its child.
    dynamic_array<int32_t> firstChild(std::max<size_t>(skeleton.m_Count, 1), -1, kMemTempAlloc);
    dynamic_array<int32_t> nextSibling(std::max<size_t>(skeleton.m_Count, 1), -1, kMemTempAlloc);
    // Walking down from the last node and putting each one at the front leaves the sibling lists
    // in ascending order. The test happens before the decrement, so node 0 is not visited and an
    // empty skeleton skips the loop.
    for (uint32_t node = skeleton.m_Count; node-- > 1;)
    {
        const int32_t parent = skeleton.m_Node[node].m_ParentId;
        // Links that do not point to an earlier node are dropped, so the lists cannot form a
        // cycle. Such a node is simply not reached by the path search.
        if (parent < 0 || uint32_t(parent) >= node)
            continue;
        nextSibling[node] = firstChild[size_t(parent)];
        firstChild[size_t(parent)] = int32_t(node);
    }

    Transform* best = nullptr;
    int32_t bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const int32_t score = skeleton.m_Count == 0 ? 0
                              : matchByPath          ? ScoreByPath(skeleton, firstChild, nextSibling, *candidates[i])
                                                     : ScoreByName(skeleton, nameIDs, *candidates[i]);
        // The strict comparison keeps the earliest candidate on a tie, and a score of zero leaves
        // the result null.
        if (score > bestScore)
        {
            bestScore = score;
            best = candidates[i];
        }
        // The search ends once the best score is at least the number of candidates left. With 11
        // candidates and a best score of 3, it stops after index 7, where 3 remain.
        if (size_t(bestScore) >= candidates.size() - i - 1)
            break;
    }
    return best;
}
