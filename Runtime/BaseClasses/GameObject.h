#pragma once
// GameObject: the scene entity, a named, layered, tagged container of components with its own
// active flag. Once consistent, component 0 is its Transform, through which game objects hang
// in a hierarchy; "active in the hierarchy" means the own flag of this object and of every
// ancestor is set (and the object is not stored in an asset).
//
//   Components ...... packed {type index, component} pairs, the first two inside the object;
//                     lookups compare type-index ranges only
//   Activation ...... Activate/Deactivate walk the sub-hierarchy: children first, components
//                     deactivated bottom-up, activated components awoken together at the end
//   Messages ........ SendMessageAny to every component whose class handles the message
//   Active lists .... every game object active in the hierarchy is in one of two global lists
//   Name ............ up to 15 bytes inside the object (ObjectName), else a constant string
//
// Main thread only. Problems are logged and the operation returns; nothing throws.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ComponentList.h"
#include "Runtime/BaseClasses/ObjectName.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class AwakeFromLoadQueue;
class Transform;

typedef ListNode<GameObject> GameObjectNode;
typedef List<GameObject> GameObjectList;

// The two engine-wide lists of game objects active in the hierarchy; new members go to the tail.
struct GameObjectLists
{
    GameObjectList taggedNodes;   // list 0: tag != 0
    GameObjectList untaggedNodes; // list 1: tag 0
};

// Null before the GameObject class is initialised.
GameObjectLists* GetGameObjectLists();

class GameObject : public EditorExtension
{
    TRELM_DECLARE_OBJECT_CLASS(GameObject, EditorExtension)
    TRELM_DECLARE_SERIALIZE(GameObject)
public:
    // m_ActivationState bits. 1-8 exist only while a pass runs; 16 is never cleared.
    enum ActivationState
    {
        kActivatingChildren = 1,
        kActivatingComponents = 2,
        kDeactivatingChildren = 4,
        kDeactivatingComponents = 8,
        kBeingDestroyed = 16
    };

    // Why components are deactivated; passed unchanged to Component::Deactivate.
    enum DeactivateOperation
    {
        kNormalDeactivate = 0,
        kWillDestroyDeactivate = 2
    };

    static constexpr uint8_t kActiveUnknown = 255;
    static constexpr uint32_t kLayerCount = 32;

    // Created inactive, with no components.
    explicit GameObject(MemLabelId label);

    // Creates the active lists / frees them (the class's init and clean-up callbacks).
    static void InitializeClass();
    static void CleanupClass();

    // --- Components ---------------------------------------------------------------------------
    int GetComponentCount() const { return int(m_Component.size()); }
    // Unchecked index.
    Component* GetComponentPtrAtIndex(int index) const { return m_Component[index].component; }
    int32_t GetComponentTypeIndexAtIndex(int index) const { return m_Component[index].typeIndex; }
    // -1 when absent.
    int GetComponentIndex(const Component* component) const;
    // First component whose class is type or derived from it; null when none.
    Component* FindComponentByTypeIndex(const TypeRecord* type) const;
    // First component of exactly that class.
    Component* FindComponentByExactType(const TypeRecord* type) const;
    // The first component in the Transform range (normally index 0), or null.
    Transform* GetTransformPtr() const;

    // Appends the pair, then SetupAddedComponent.
    void AddComponentInternal(Component* component);
    // Inserts the pair at index 0, then SetupAddedComponent (the first transform).
    void InsertComponentFirst(Component* component);
    // Appends and attaches with no further set-up (hidden internal objects).
    void AppendComponentRaw(Component* component);
    // Attaches, shares the hide flags, refreshes the message mask and awakes the component
    // (mode 8 when the game object is active in the hierarchy, else 0).
    void SetupAddedComponent(Component* component);
    // Swaps the transform for one of another class; the old one is destroyed.
    void ReplaceTransformComponent(Transform* newTransform);
    // Detaches the component at index (others keep their order) and tells the game object;
    // the component itself is not destroyed.
    void RemoveComponentAtIndex(int index);

    // --- Activation ---------------------------------------------------------------------------
    // Active in the hierarchy. Cached; recomputed after the cache was reset.
    bool IsActive() const;
    bool IsSelfActive() const { return m_IsActive != 0; }
    int GetActivationState() const { return m_ActivationState; }
    void Activate();
    void Deactivate(int operation);
    void SetActive(bool active);
    // Re-evaluates the whole sub-hierarchy and wakes or shuts down what changed.
    void ActivateAwakeRecursively(int operation);
    // After a change of parent; nothing while the active state was never evaluated.
    void ReevaluateActivation();
    // Forgets the cached active state (the loader does this before awaking loaded objects).
    void ResetActiveCache() { m_IsActiveCached = kActiveUnknown; }
    // Marks the object as being destroyed and tells every component.
    void WillDestroyGameObject();

    // --- Layer, tag, name, flags ----------------------------------------------------------------
    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // Layers 0..31; others are refused with an error.
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Also given to every component.
    void SetHideFlags(uint32_t hideFlags) override;

    // --- Messages -------------------------------------------------------------------------------
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    // Recomputes the OR of the components' masks and tells them when it changed.
    void SetSupportedMessagesDirty();
    // Delivers to every component whose class handles the message, also to those that follow
    // a receiver that removed itself; stops when a receiver destroys the game object.
    void SendMessageAny(const MessageIdentifier& message, void* data);
    // True when some component would really handle the message.
    bool WillHandleMessage(const MessageIdentifier& message);
    // A walk that delivers to one component at a time (SendMessageAny, script messages): the
    // component delivered to and the one after it, taken before the delivery, tell where the
    // walk goes on when the receiver added or removed components, itself included.
    struct DeliveryWatch
    {
        const Component* delivered;
        int32_t deliveredID;
        bool deliveredWatched; // registered: its ID tells whether it still lives
        const Component* upcoming;
        int32_t upcomingID;
        bool upcomingWatched;
    };
    // Unchecked index.
    DeliveryWatch WatchDelivery(size_t index) const;
    // The index after the component delivered to, else the one that was next in line.
    size_t NextAfterDelivery(size_t index, const DeliveryWatch& watch) const;

    // --- Object life ---------------------------------------------------------------------------
    void Reset() override;
    void AwakeFromLoad(int mode) override;
    // The repair after loading: duplicates, unloadable entries, back references, one transform.
    void CheckConsistency() override;
    // True when more than one transform was present. A persistent game object keeps them all;
    // otherwise the surplus is merged into the kept one (a rect transform wins over a plain one)
    // and removed, a missing one is added, and the transform is moved to index 0.
    bool EnsureSingleTransformFirst();
    // Layer, tag, own active flag and (shared) name; the cache is reset. For cloning.
    void CopyBasicFieldsFrom(const GameObject& source);
    // Appends the instance ID of every component, for the unused-object collector.
    void CollectComponentReferences(dynamic_array<int32_t>& instanceIDs) const;
    // Unlinks, then links at the tail of the list for its tag when active in the hierarchy.
    void UpdateActiveListMembership();
    bool IsInActiveList() const { return m_ActiveListNode.IsInList(); }

protected:
    ~GameObject() override;

private:
    void AddMissingTransform();
    void ActivateAwakeRecursivelyInternal(int operation, AwakeFromLoadQueue& queue);

    ComponentList m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    uint8_t m_IsActive;
    mutable uint8_t m_IsActiveCached;
    int32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    ObjectName m_Name;
    GameObjectNode m_ActiveListNode;
};
