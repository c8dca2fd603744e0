/*
 * Moves an avatar's constant data through a transfer object field by field, with one routine per
 * type serving both reading and writing, and then judges whether the assembled data is consistent.
 * Nested skeletons, poses and hands go through the offset and array helpers, so a transfer of the
 * avatar reaches the whole tree. CheckAvatarConstant changes nothing and stops at the first
 * failure: it returns a text for that failure, or null when every check passes. Skeletons are
 * checked before the poses and maps that depend on them, because their node counts are the limits
 * for the later tests.
 */
#include "Modules/Animation/orvane/AvatarConstant.h"

#include "Modules/Animation/orvane/BlobTransfer.h"
#include "Modules/Animation/orvane/Hand.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace orvane
{
using blob::TransferBlobArray;
using blob::TransferOffsetRecord;
using blob::TransferStaticArray;

// Here and in the routines below, the strings are the field names in the serialized data and the
// calls run in stream order. Renaming or reordering one changes the format, not just the code.
template<class TransferFunction>
void SkeletonNode::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ParentId, "m_ParentId");
    transfer.Transfer(m_AxesId, "m_AxesId");
}

template<class TransferFunction>
void Axes::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PreQ, "m_PreQ");
    transfer.Transfer(m_PostQ, "m_PostQ");
    transfer.Transfer(m_Sgn, "m_Sgn");
    transfer.Transfer(m_LimitMin, "m_LimitMin");
    transfer.Transfer(m_LimitMax, "m_LimitMax");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_Type, "m_Type");
}

template<class TransferFunction>
void Skeleton::Transfer(TransferFunction& transfer)
{
    // The id array has no count field of its own, so a local one carries it. Without ids it is 0,
    // and a null m_ID is written as an empty array instead of m_Count entries.
    uint32_t ids = m_ID.IsNull() ? 0 : m_Count;
    TransferBlobArray(transfer, m_Node, m_Count, "m_Node");
    TransferBlobArray(transfer, m_ID, ids, "m_ID");
    TransferBlobArray(transfer, m_AxesArray, m_AxesCount, "m_AxesArray");
    // Both arrays hold every node the skeleton counts.
    if constexpr (TransferFunction::kIsReading)
        m_Count = std::min(m_Count, ids);
}

template<class TransferFunction>
void SkeletonPose::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_X, m_Count, "m_X");
}

template<class TransferFunction>
void Hand::Transfer(TransferFunction& transfer)
{
    TransferStaticArray(transfer, m_HandBoneIndex, "m_HandBoneIndex");
}

// The skeleton, its pose and the hands are separate records reached through offsets, while the
// bone arrays have a fixed size and lie inside the human itself.
template<class TransferFunction>
void Human::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DefaultBodyX, "m_DefaultBodyX");
    TransferOffsetRecord(transfer, m_HumanSkeleton, "m_HumanSkeleton");
    TransferOffsetRecord(transfer, m_HumanSkeletonPose, "m_HumanSkeletonPose");
    TransferOffsetRecord(transfer, m_LeftHand, "m_LeftHand");
    TransferOffsetRecord(transfer, m_RightHand, "m_RightHand");
    TransferStaticArray(transfer, m_BoneNode, "m_BoneNode");
    TransferStaticArray(transfer, m_BoneMass, "m_BoneMass");
    transfer.Transfer(m_HumanScale, "m_HumanScale");
    transfer.Transfer(m_UpperArmTwist, "m_UpperArmTwist");
    transfer.Transfer(m_LowerArmTwist, "m_LowerArmTwist");
    transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(m_LowerLegTwist, "m_LowerLegTwist");
    transfer.Transfer(m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(m_LegStretch, "m_LegStretch");
    transfer.Transfer(m_ExtraLimbParam, "m_ExtraLimbParam");
    transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(m_HasRightHand, "m_HasRightHand");
    transfer.Transfer(m_UsesTranslationDoF, "m_UsesTranslationDoF");
    // Pads the stream after the flags, so that whatever follows starts on an aligned boundary.
    transfer.Align();
}

template<class TransferFunction>
void AvatarConstant::Transfer(TransferFunction& transfer)
{
    TransferOffsetRecord(transfer, m_AvatarSkeleton, "m_AvatarSkeleton");
    TransferOffsetRecord(transfer, m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    TransferOffsetRecord(transfer, m_AvatarDefaultPose, "m_AvatarDefaultPose");
    TransferBlobArray(transfer, m_NodeNameIDArray, m_NodeNameIDCount, "m_NodeNameIDArray");
    TransferOffsetRecord(transfer, m_HumanConstant, "m_HumanConstant");
    TransferBlobArray(transfer, m_HumanToAvatarIndexArray, m_HumanToAvatarIndexCount, "m_HumanToAvatarIndexArray");
    TransferBlobArray(transfer, m_AvatarToHumanIndexArray, m_AvatarToHumanIndexCount, "m_AvatarToHumanIndexArray");
    transfer.Transfer(m_RootMotionNodeIndex, "m_RootMotionNodeIndex");
    transfer.Transfer(m_RootMotionNodeX, "m_RootMotionNodeX");
    TransferOffsetRecord(transfer, m_RootMotionChain, "m_RootMotionChain");
    TransferBlobArray(transfer, m_RootMotionToAvatarIndexArray, m_RootMotionToAvatarIndexCount, "m_RootMotionToAvatarIndexArray");
}

// The template bodies live in this source file, so code elsewhere can only link against the
// instantiations made here. A type transferred directly from another source file needs its own
// line.
TRELM_INSTANTIATE_TRANSFER(Skeleton)
TRELM_INSTANTIATE_TRANSFER(SkeletonPose)
TRELM_INSTANTIATE_TRANSFER(Hand)
TRELM_INSTANTIATE_TRANSFER(Human)
TRELM_INSTANTIATE_TRANSFER(AvatarConstant)

void RegisterAvatarConstantNameConversions()
{
    // Lets data that stored these two fields under the shorter names still be read into the
    // present ones. It has to run before such data is read, and it applies to AvatarConstant
    // alone.
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

namespace
{
// Treats a null skeleton as one with no nodes, so callers can compare counts without testing the
// pointer.
uint32_t CountOf(const Skeleton* skeleton)
{
    return skeleton == nullptr ? 0 : skeleton->m_Count;
}

// One root, node 0, every other node's parent before it and every axes index inside the axes
// array, so the passes end and index inside their arrays.
const char* CheckSkeleton(const Skeleton* skeleton)
{
    // An absent skeleton is valid. Whether one is needed is not decided here.
    if (skeleton == nullptr)
        return nullptr;
    if (skeleton->m_Count != 0 && (skeleton->m_Node.IsNull() || skeleton->m_ID.IsNull()))
        return "a skeleton counts nodes it does not hold";
    if (skeleton->m_AxesCount != 0 && skeleton->m_AxesArray.IsNull())
        return "a skeleton counts axes it does not hold";
    for (uint32_t n = 0; n < skeleton->m_Count; ++n)
    {
        const SkeletonNode& node = skeleton->m_Node[n];
        // For node 3 the parents 0, 1 and 2 pass, while 3 itself, 4 or -1 fail. A single forward
        // pass can therefore compute each node from a parent that is already done, and a walk up
        // the parents reaches node 0.
        if (n == 0 ? node.m_ParentId != -1 : (node.m_ParentId < 0 || node.m_ParentId >= int32_t(n)))
            return "a skeleton node's parent does not come before it, or a node other than the first is a root";
        // -1 marks a node without axes; with 2 axes the accepted values are -1, 0 and 1.
        if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && uint32_t(node.m_AxesId) >= skeleton->m_AxesCount))
            return "a skeleton node names axes the skeleton does not have";
    }
    return nullptr;
}

// A null pose counts as empty, so it fits a null or empty skeleton but not one with nodes.
// Otherwise the counts must be equal, since a node and its transform share an index.
bool PoseFits(const SkeletonPose* pose, const Skeleton* skeleton)
{
    const uint32_t count = pose == nullptr ? 0 : pose->m_Count;
    return count == CountOf(skeleton) && (count == 0 || !pose->m_X.IsNull());
}

// count entries of -1 or below limit, or none at all.
template<class Index>
bool IndicesInside(const Index* entries, uint32_t count, uint32_t limit, int32_t lowest)
{
    // lowest decides whether gaps are allowed: -1 accepts unmapped entries, 0 demands a real index
    // everywhere. A null array is fine only when count is 0.
    if (count != 0 && entries == nullptr)
        return false;
    // Widening to 64 bits keeps the comparison with lowest signed for an unsigned Index too: there
    // 0xFFFFFFFF is a huge index that fails the limit, not -1.
    for (uint32_t i = 0; i < count; ++i)
        if (int64_t(entries[i]) < lowest || (entries[i] >= 0 && uint32_t(entries[i]) >= limit))
            return false;
    return true;
}

const char* CheckHuman(const Human* human)
{
    if (human == nullptr)
        return nullptr;
    // The skeleton comes first because its node count bounds the bone and finger indices below. If
    // it is missing or empty, the limit is 0 and every bone has to be -1.
    const Skeleton* skeleton = human->m_HumanSkeleton.Get();
    if (const char* fault = CheckSkeleton(skeleton))
        return fault;
    if (!PoseFits(human->m_HumanSkeletonPose.Get(), skeleton))
        return "the human's reference pose is not one transform per node";
    const uint32_t nodes = CountOf(skeleton);
    if (!IndicesInside(human->m_BoneNode, kHumanBoneCount, nodes, -1))
        return "a human bone names a node the human skeleton does not have";
    for (const Hand* hand : { human->m_LeftHand.Get(), human->m_RightHand.Get() })
        if (hand != nullptr && !IndicesInside(hand->m_HandBoneIndex, kHandBoneCount, nodes, -1))
            return "a finger bone names a node the human skeleton does not have";
    return nullptr;
}
} // namespace

const char* CheckAvatarConstant(const AvatarConstant& avatar)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    if (const char* fault = CheckSkeleton(skeleton))
        return fault;
    if (!PoseFits(avatar.m_AvatarSkeletonPose.Get(), skeleton) || !PoseFits(avatar.m_AvatarDefaultPose.Get(), skeleton))
        return "an avatar pose is not one transform per node";
    if (avatar.m_NodeNameIDCount != 0 && avatar.m_NodeNameIDArray.IsNull())
        return "the avatar counts node names it does not hold";
    const Human* human = avatar.m_HumanConstant.Get();
    if (const char* fault = CheckHuman(human))
        return fault;
    const uint32_t nodes = CountOf(skeleton), humanNodes = human == nullptr ? 0 : CountOf(human->m_HumanSkeleton.Get());
    const uint32_t toAvatar = avatar.m_HumanToAvatarIndexCount, toHuman = avatar.m_AvatarToHumanIndexCount;
    // A count of 0 means the map is absent, which is allowed; otherwise it needs one entry per
    // source node. With 20 human and 60 avatar nodes, this map has 20 entries from -1 to 59, and
    // the opposite one has 60 entries from -1 to 19.
    if ((toAvatar != 0 && toAvatar != humanNodes) || !IndicesInside(avatar.m_HumanToAvatarIndexArray.Get(), toAvatar, nodes, -1))
        return "the human-to-avatar map does not map the human skeleton into the avatar's";
    if ((toHuman != 0 && toHuman != nodes) || !IndicesInside(avatar.m_AvatarToHumanIndexArray.Get(), toHuman, humanNodes, -1))
        return "the avatar-to-human map does not map the avatar skeleton into the human's";
    // -1 stands for no root-motion node.
    if (avatar.m_RootMotionNodeIndex < -1 || (avatar.m_RootMotionNodeIndex >= 0 && uint32_t(avatar.m_RootMotionNodeIndex) >= nodes))
        return "the root-motion node is not an avatar node";
    const Skeleton* chain = avatar.m_RootMotionChain.Get();
    if (const char* fault = CheckSkeleton(chain))
        return fault;
    const uint32_t links = CountOf(chain);
    // Unlike the maps above, this one may not be left out or contain -1 when there is a chain: 3
    // chain nodes over 4 avatar nodes need exactly 3 entries, each from 0 to 3. Without a chain
    // the count has to be 0.
    if (avatar.m_RootMotionToAvatarIndexCount != links || !IndicesInside(avatar.m_RootMotionToAvatarIndexArray.Get(), links, nodes, 0))
        return "the root-motion chain does not map each of its nodes to an avatar node";
    return nullptr;
}
} // namespace orvane
