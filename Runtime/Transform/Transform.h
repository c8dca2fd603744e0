#pragma once
// Transform: the component that places a game object and hangs it into the hierarchy
// (component 0 of every consistent game object). The tree is kept twice: as pointers here
// (m_Father, m_Children in sibling order) for object-level walks, and as slots of the root's
// TransformHierarchy (m_Hierarchy, m_Index), where the live local values and change masks
// live for jobs and the change dispatch. The m_Local* fields are only serialized copies.
//
//   Storage ........ GetTransformAccess .. ReleaseHierarchy, Rebind
//   Values ......... local and world getters and setters (through the hierarchy slot)
//   Tree ........... SetParent, sibling order, child access, messages to the subtree
//   Paths .......... FindByRelativePath / FindByAbsolutePath / BuildPathFrom
//   Object life .... scene roots, destruction, AwakeFromLoad, CheckConsistency, Reset
//
// Main thread only. Every operation that touches slot data first completes the hierarchy's
// job fence.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformScaleKind.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Matrix3x3f;
class Matrix4x4f;
class MessageIdentifier;
class TrelmScene;

class Transform : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(Transform, Component)
    TRELM_DECLARE_SERIALIZE(Transform)
public:
    enum SetParentOption
    {
        kWorldPositionStays = 1, // keep world position, rotation and scale
        kLocalPositionStays = 2  // keep the local values
    };

    explicit Transform(MemLabelId label);

    // The type's initialiser and clean-up: the has-changed system and the component
    // added/removed message callbacks.
    static void InitializeClass();
    static void CleanupClass();

    // --- Storage ------------------------------------------------------------------------------
    // Completes the hierarchy's job fence first. Only valid while GetHierarchy() is non-null.
    TransformAccess GetTransformAccess();
    // For callers that order themselves against the hierarchy's jobs.
    TransformAccess GetTransformAccessUnsynced() const { return TransformAccess{ m_Hierarchy, m_Index }; }
    TransformHierarchy* GetHierarchy() const { return m_Hierarchy; }
    // Where the fields a value write reads first lie (the hierarchy link and slot), to prefetch;
    // from the address alone (no cast, no call), as a prefetch ahead may name a transform
    // destroyed since. Its object base lies at its start: single inheritance.
    static const void* AccessAddressOf(const void* transform);
    // Transforms in this transform's tree.
    uint32_t GetHierarchyTransformCount();
    // Grows the hierarchy to twice the need when extra more slots do not fit. False when
    // memory ran out (nothing changed).
    bool EnsureCapacity(uint32_t extra);
    bool ReallocateHierarchy(uint32_t capacity);
    // Builds the hierarchy of the whole tree that contains this transform, from its root.
    void BuildHierarchy();
    // Copies every slot back into its owner's serialized copies and frees the hierarchy.
    void ReleaseHierarchy();
    // The m_SubtreeSize[first] slots from first: owners get (h, slot), parents follow m_Father.
    static void Rebind(TransformHierarchy& hierarchy, uint32_t first);
    // After cloning copied a tree into slots from first: sourceTransforms[k] is the original of
    // the k-th copied slot along the chain, newSlotOfSourceSlot maps an original's slot to its
    // copy's slot. Each copy gets its father and its children from the copied slots.
    static void RelinkCopiedTransforms(TransformHierarchy& hierarchy, Transform* const* sourceTransforms, const int32_t* newSlotOfSourceSlot, uint32_t first);

    // --- Values (see TransformValues.h for the rules) -------------------------------------------
    Vector3f GetLocalPosition();
    Quaternionf GetLocalRotation();
    Vector3f GetLocalScale();
    // Store, raise changes, queue the hierarchy.
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    // excluded systems are not raised; the caller queues.
    void SetLocalPositionExcluding(const Vector3f& position, uint64_t excludedSystems);
    // extra systems are raised in the slot and its subtree too; the caller queues.
    void SetLocalPositionAdding(const Vector3f& position, uint64_t extraSystems);
    void SetLocalRotationAdding(const Quaternionf& rotation, uint64_t extraSystems);
    void SetLocalScaleAdding(const Vector3f& scale, uint64_t extraSystems);
    // Slot values into m_LocalRotation/m_LocalPosition/m_LocalScale, and back (no change bits).
    void CopyToSerializedCopies();
    void ApplySerializedCopies();

    Vector3f GetPosition();
    Quaternionf GetRotation();
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation);
    void GetLocalToWorldMatrix(Matrix4x4f& out);
    void GetWorldToLocalMatrix(Matrix4x4f& out);
    void GetLocalToWorldMatrixNoScale(Matrix4x4f& out);
    void GetWorldToLocalMatrixNoScale(Matrix4x4f& out);
    void GetWorldScaleMatrix(Matrix3x3f& out);
    Vector3f GetWorldScaleLossy();
    TransformScaleKind GetWorldScaleKind();
    Vector3f TransformPoint(const Vector3f& point);
    Vector3f TransformDirection(const Vector3f& direction);
    Vector3f InverseTransformPoint(const Vector3f& point);
    Vector3f InverseTransformDirection(const Vector3f& direction);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionNoQueue(const Vector3f& position);
    void SetRotationNoQueue(const Quaternionf& rotation);
    // Moves the transform so that localPoint (in its own space) lands on worldPoint.
    void SetWorldPositionOfLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint);
    void LookAt(const Vector3f& target, const Vector3f& worldUp);

    // The script-visible flag; reads true after loading and after every move.
    bool GetHasChanged();
    void SetHasChanged(bool value);

    // --- Tree ---------------------------------------------------------------------------------
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    int GetChildCount() const { return int(m_Children.size()); }
    // Unchecked index.
    Transform& GetChild(size_t index) const { return *m_Children[index]; }
    // Null when index is outside the children (the script binding reports
    // "Transform child out of bounds").
    Transform* FindChildAt(int index) const;

    // Refuses (false, logged) while this object, its old father's or its new parent's game
    // object is being destroyed or (de)activated; refuses silently a parent inside its own
    // subtree. Sends "OnBeforeTransformParentChanged", "OnTransformParentChanged" and
    // "OnTransformChildrenChanged".
    bool SetParent(Transform* parent, SetParentOption option = kWorldPositionStays);
    bool SetParent(Transform* parent, bool worldPositionStays) { return SetParent(parent, worldPositionStays ? kWorldPositionStays : kLocalPositionStays); }

    // A negative index or one past the children means the last place.
    void MoveToSiblingIndex(int index);
    // 0 without a father; the child count when not found.
    int GetSiblingIndex() const;
    void SetAsFirstSibling() { MoveToSiblingIndex(0); }
    // True when ancestor is this transform or one of its fathers; false for null.
    bool IsChildOf(const Transform* ancestor) const;
    // Position of child in m_Children; GetChildrenCount() when absent.
    size_t FindChildEntry(const Transform* child) const;
    bool IsSceneRootCandidate() const { return m_Father == nullptr && !IsPersistent(); }
    int GetDepth() const;
    Transform& GetRoot();
    uint32_t CountSubtree() const;
    // The last slot of this transform's subtree in depth-first order.
    uint32_t GetLastDescendantSlot() const;

    // The message to this transform's game object, then to its subtree in pre-order.
    void SendTransformMessage(const MessageIdentifier& message, void* data);

    // Takes old's place in its parent's child list, its children, its hierarchy slot and its
    // scene-root link; old is left alone. Used when a game object's transform is replaced.
    void TakeOverHierarchyFrom(Transform& old);
    // Called by game-object destruction: leaves the father and frees the subtree's slots.
    void RemoveFromParentForDestroy();
    // A transform left alive by the destruction of its father's hierarchy (its game object was
    // being activated) becomes a root of scene with its own hierarchy.
    void BecomeRootAfterParentDestroyed(TrelmScene* scene);

    // --- Paths --------------------------------------------------------------------------------
    // First transform in this subtree (pre-order, this included) whose game object is named name.
    Transform* FindChildByName(const char* name);
    // "A/B", "../C", "" (this), "/Root/A" (absolute). activeOnly skips inactive direct children.
    Transform* FindByRelativePath(const char* path, bool activeOnly);
    // From the active game objects; with a leading '/' only roots start a path.
    static Transform* FindByAbsolutePath(const char* path);
    // Names from below root (all fathers when root is not an ancestor) down to this, joined by '/'.
    void BuildPathFrom(const Transform* root, core::string& path) const;

    // --- Scene roots --------------------------------------------------------------------------
    void LinkSceneRoot(TrelmScene& scene);
    void UnlinkSceneRoot();
    bool IsLinkedAsSceneRoot() const { return m_SceneRootNode.IsInList(); }
    // m_Scene when linked into a scene's root list, else the scene of the root.
    TrelmScene* GetRootSceneHandle() const;

    // --- Object life --------------------------------------------------------------------------
    void CleanupOnUnregister() override;
    void AwakeFromLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Defaults of a rect transform's own fields; nothing for a plain transform.
    virtual void ResetRectDefaults() {}

    const Quaternionf& GetSerializedRotation() const { return m_LocalRotation; }
    const Vector3f& GetSerializedPosition() const { return m_LocalPosition; }
    const Vector3f& GetSerializedScale() const { return m_LocalScale; }
    void SetSerializedValues(const Quaternionf& rotation, const Vector3f& position, const Vector3f& scale);
    const dynamic_array<Transform*>& GetChildrenInternal() const { return m_Children; }
    dynamic_array<Transform*>& GetChildrenInternal() { return m_Children; }

protected:
    // Leaves the father's child list; children become roots.
    ~Transform() override;

private:
    friend void MergeTransformInto(Transform& source, Transform& destination, bool copyLocalValues);

    void DetachFromParent();
    void QueueHierarchy();
    // Frees the slots of this subtree (father known) and clears the owners' back-references.
    void ReleaseSubtreeSlots();
    void NullOwnersOfWholeHierarchy();

    TransformHierarchy* m_Hierarchy;
    uint32_t m_Index;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    dynamic_array<Transform*> m_Children;
    Transform* m_Father;
    ListNode<Transform> m_SceneRootNode;
    TrelmScene* m_Scene;
};

inline const void* Transform::AccessAddressOf(const void* transform)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    return reinterpret_cast<const char*>(transform) + offsetof(Transform, m_Hierarchy);
#pragma GCC diagnostic pop
}
