#pragma once
// Builds an avatar's runtime constant from the hierarchy it animates: one skeleton node per
// transform (ids are path hashes), the hierarchy's current and reference poses, and for a
// humanoid the human skeleton over the mapped bones with its hands and limits, for a generic
// avatar the chain to its root-motion bone. Also the search for the transform under which a
// skeleton best matches a hierarchy.

#include "Modules/Animation/HumanDescription.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Avatar;
class GameObject;
class RuntimeBaseAllocator;
class Transform;

namespace orvane
{
struct AvatarConstant;
struct Skeleton;
}

struct NamedTransform
{
    core::string name;
    core::string path; // below the root, joined with "/"; empty for the root
    uint32_t pathHash = 0;
    Transform* transform = nullptr;
};

namespace AvatarBuilder
{
// The root and every transform below it, parent before children, children in order.
void CollectTransforms(Transform& root, dynamic_array<NamedTransform>& transforms);

// The game object's hierarchy built with the avatar's description (an empty one without a valid
// avatar). A humanoid avatar whose description maps no bones reports an error and gives null.
orvane::AvatarConstant* BuildAvatarFromGameObject(const Avatar* avatar, GameObject& gameObject, RuntimeBaseAllocator& allocator);

// The same from a description; name names the avatar in the errors.
orvane::AvatarConstant* BuildAvatarFromDescription(const char* name, const HumanDescription& description, bool humanoid, GameObject& gameObject,
                                                   RuntimeBaseAllocator& allocator);

// Null when a humanoid description maps no hips or a bone that is not below them (the human
// skeleton would have no root to hang from), or when an allocation fails.
orvane::AvatarConstant* BuildAvatarConstant(const dynamic_array<NamedTransform>& transforms, GameObject& gameObject,
                                            const HumanDescription& description, bool humanoid, RuntimeBaseAllocator& allocator);
} // namespace AvatarBuilder

// The first transform at or below root under which the most skeleton nodes are found: by their
// path hashes below it (matchByPath), else by the name ids of its direct children. Null when none
// matches any node. nameIDs holds one id per skeleton node.
Transform* FindAvatarRoot(const orvane::Skeleton& skeleton, const uint32_t* nameIDs, Transform& root, bool matchByPath);
