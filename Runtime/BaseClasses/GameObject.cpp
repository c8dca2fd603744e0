/*
 * Keeps an ordered list of components and passes activation, messages and destruction on to them.
 * Each entry pairs a component with its runtime type index, so type lookups and message checks
 * need no call into the component. The effective active state comes from the object's own flag and
 * its parents, is cached, and is refreshed by a walk over the sub-hierarchy that also moves
 * objects in and out of the shared active lists. Calls into components can destroy the game
 * object, so instance IDs are taken beforehand and checked before members are used again. Loading
 * restores the stored fields, and AwakeFromLoad then rebuilds the derived ones.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectArena.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectNameTransfer.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>
#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/BaseClasses/GameObject"

TRELM_IMPLEMENT_OBJECT_CLASS_IN_ARENA(GameObject)

namespace
{
    // The callback-state bit under which SendMessage warns.
    const uint32_t kSendMessageRefused = 4;

    // Null before InitializeClass and after CleanupClass; UpdateActiveListMembership then links
    // nothing.
    GameObjectLists* s_GameObjectLists = nullptr;

    void LogGameObjectError(const char* message, const Object* context)
    {
        // A null context logs under ID 0. The text goes through "%s" so that a percent sign in it
        // is not read as a format.
        TRELM_ERROR_OBJECT(context != nullptr ? context->GetInstanceID() : 0, "%s", message);
    }
}

GameObjectLists* GetGameObjectLists()
{
    return s_GameObjectLists;
}

void GameObject::InitializeClass()
{
    // A repeated call keeps the existing lists, along with the nodes already linked into them.
    if (s_GameObjectLists == nullptr)
        s_GameObjectLists = TRELM_NEW(GameObjectLists, kMemBaseObject)();
}

void GameObject::CleanupClass()
{
    TRELM_DELETE(s_GameObjectLists, kMemBaseObject);
    // Cleared so that a later InitializeClass makes new lists instead of keeping a dangling
    // pointer.
    s_GameObjectLists = nullptr;
}

// A new object is inactive by its own flag, and its cached state is unknown until IsActive first
// works it out.
GameObject::GameObject(MemLabelId label)
    : EditorExtension(label)
    , m_Component(label)
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(0)
    , m_IsActiveCached(kActiveUnknown)
    , m_ActivationState(0)
    , m_SupportedMessages(0)
    , m_ActiveListNode(this)
{
}

GameObject::~GameObject()
{
    // The components are the destroy policy's: they go in the same deletion batch, possibly
    // before this object, so they are not touched here.
    m_ActiveListNode.RemoveFromList();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

// --- Components ---------------------------------------------------------------------------------

int GameObject::GetComponentIndex(const Component* component) const
{
    // Only addresses are compared, so component is never dereferenced here; -1 means it is not in
    // the list.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return int(i);
    }
    return -1;
}

// Finds the first component, in list order, whose class is type or derives from it.
Component* GameObject::FindComponentByTypeIndex(const TypeRecord* type) const
{
    const uint32_t first = type->runtimeTypeIndex;
    const uint32_t count = type->descendantCount;
    for (const ComponentPair& pair : m_Component)
    {
        // A class and its descendants occupy consecutive type indices, so one unsigned comparison
        // tests both ends. With first 10 and count 3, index 12 gives 2 and matches, while index 9
        // wraps round to 4294967295 and does not.
        if (uint32_t(pair.typeIndex) - first < count)
            return pair.component;
    }
    return nullptr;
}

Component* GameObject::FindComponentByExactType(const TypeRecord* type) const
{
    for (const ComponentPair& pair : m_Component)
    {
        // A derived class does not count here, unlike in FindComponentByTypeIndex.
        if (uint32_t(pair.typeIndex) == type->runtimeTypeIndex)
            return pair.component;
    }
    return nullptr;
}

Transform* GameObject::GetTransformPtr() const
{
    // The lookup accepts derived classes, so a RectTransform is found too; null if the object has
    // no transform.
    return static_cast<Transform*>(FindComponentByTypeIndex(Transform::GetTypeStatic()));
}

void GameObject::AddComponentInternal(Component* component)
{
    const ComponentPair pair = { int32_t(component->GetRuntimeTypeIndex()), component };
    m_Component.push_back(pair);
    // The awake in here may destroy the component or this object, so nothing is read afterwards.
    SetupAddedComponent(component);
}

// Puts the component at index 0, where ReplaceTransformComponent expects the transform.
void GameObject::InsertComponentFirst(Component* component)
{
    const ComponentPair pair = { int32_t(component->GetRuntimeTypeIndex()), component };
    m_Component.insert(m_Component.begin(), pair);
    SetupAddedComponent(component);
}

// Links the two objects and nothing more: hide flags, the message mask and the awake are left out,
// so no component code runs.
void GameObject::AppendComponentRaw(Component* component)
{
    const ComponentPair pair = { int32_t(component->GetRuntimeTypeIndex()), component };
    m_Component.push_back(pair);
    component->m_GameObject = this;
}

void GameObject::SetupAddedComponent(Component* component)
{
    // Both IDs are read now because recomputing the message mask calls into components, which may
    // destroy either object.
    const int32_t instanceID = GetInstanceID();
    const int32_t componentID = component->GetInstanceID();
    component->m_GameObject = this;
    component->SetHideFlags(GetHideFlags());
    SetSupportedMessagesDirty();
    if (!Object::StillExists(instanceID, this) || !Object::StillExists(componentID, component))
        return;
    // The awake comes last, when the back pointer, hide flags and message mask are already in
    // place for it to use.
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

void GameObject::ReplaceTransformComponent(Transform* newTransform)
{
    // Only index 0 is considered. If the list is empty or starts with something other than a
    // transform, the new one is inserted in front and nothing is replaced.
    Transform* old = m_Component.empty() ? nullptr : static_cast<Transform*>(m_Component[0].component);
    if (old == nullptr || !old->IsDerivedFrom(Transform::GetTypeStatic()))
    {
        InsertComponentFirst(newTransform);
        return;
    }

    // The replacement's notification reaches systems that look at the transform's game object
    // and its components: both are in place before the hierarchy moves.
    m_Component[0] = ComponentPair{ int32_t(newTransform->GetRuntimeTypeIndex()), newTransform };
    newTransform->m_GameObject = this;
    newTransform->TakeOverHierarchyFrom(*old);
    // The old transform has left the list, so it must stop naming this game object before the
    // awake and the destruction below.
    old->m_GameObject = nullptr;
    if (newTransform->IsDerivedFrom(UI::RectTransform::GetTypeStatic()))
    {
        // Without a hierarchy the local position is taken from the serialized value. Only x and y
        // carry over as the anchored position: (3, 4, 5) stores (3, 4).
        const Vector3f position = newTransform->GetHierarchy() != nullptr ? newTransform->GetLocalPosition() : newTransform->GetSerializedPosition();
        static_cast<UI::RectTransform*>(newTransform)->StoreAnchoredPosition(Vector2f(position.x, position.y));
    }

    // The awake may destroy this game object; the old transform is detached and goes anyway.
    const int32_t oldID = old->GetInstanceID();
    SetupAddedComponent(newTransform);
    // The awake may already have destroyed the old transform; the ID check prevents a second
    // destruction.
    if (Object::StillExists(oldID, old))
        Object::DestroyObject(old);
}

// Detaches the component without destroying it. The index must be valid, as it is not checked.
void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Component[index].component;
    m_Component.erase(m_Component.begin() + index);
    component->m_GameObject = nullptr;
    const int32_t instanceID = GetInstanceID();
    // The component is out of the list by now, so the message reaches only those that remain and
    // carries the removed one as its data.
    SendMessageAny(EngineMessages::kOnDidRemoveComponentMessage, component);
    if (Object::StillExists(instanceID, this))
        SetSupportedMessagesDirty();
}

// --- Activation ---------------------------------------------------------------------------------

bool GameObject::IsActive() const
{
    if (m_IsActiveCached != kActiveUnknown)
        return m_IsActiveCached != 0;

    // Game objects stored in assets are never active.
    bool active = m_IsActive != 0 && !IsPersistent();
    // Holds the object's own answer for now; a parent with a game object overrides it below. With
    // the own flag set under an inactive parent, this stores 1 and then 0.
    m_IsActiveCached = active;
    if (active)
    {
        const Transform* transform = GetTransformPtr();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        if (parent != nullptr && parent->GetGameObjectPtr() != nullptr)
        {
            // Recurses up the chain and fills the cache of each ancestor it has to ask.
            active = parent->GetGameObjectPtr()->IsActive();
            m_IsActiveCached = active;
        }
    }
    return active;
}

void GameObject::Activate()
{
    // This is the effective state, so an object whose own flag is set under an inactive parent
    // goes on. The walk then finds 0 before and 0 after, and its components are not awoken.
    if (IsActive())
        return;
    if (m_ActivationState & kBeingDestroyed)
    {
        LogGameObjectError("GameObjects can not be made active when they are being destroyed.", this);
        return;
    }
    m_IsActive = 1;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(int operation)
{
    // If the object is already inactive in effect, only its own flag changes: its components have
    // nothing to be told, so no walk is needed.
    if (IsActive())
    {
        m_IsActive = 0;
        ActivateAwakeRecursively(operation);
    }
    else
    {
        m_IsActive = 0;
    }
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::ReevaluateActivation()
{
    // With an unknown state there is no earlier answer to correct; the next IsActive reads the
    // current parents anyway.
    if (m_IsActiveCached == kActiveUnknown)
        return;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::ActivateAwakeRecursively(int operation)
{
    // Nothing is awoken before the whole sub-hierarchy has been walked.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    // Uses only the local queue and no member, since the walk may have freed this object.
    queue.AwakeAll(kActivateAwakeFromLoad);
}

void GameObject::ActivateAwakeRecursivelyInternal(int operation, AwakeFromLoadQueue& queue)
{
    // Catches a component or child that switches this object again while its own pass is still
    // running; a nested pass would overwrite the state of the outer one.
    if (m_ActivationState & (kActivatingChildren | kActivatingComponents | kDeactivatingChildren | kDeactivatingComponents))
    {
        LogGameObjectError("GameObject is already being activated or deactivated.", this);
        return;
    }

    bool changed;
    bool active;
    if (m_IsActiveCached == kActiveUnknown)
    {
        // No earlier state is known, so it counts as a change and the components are told
        // whichever way it turns out.
        active = IsActive();
        changed = true;
    }
    else
    {
        const uint8_t wasActive = m_IsActiveCached;
        // IsActive returns a known cached value as it is, so the cache must be emptied to make it
        // look at the flag and parents again. If it was 1 and the parent is now inactive, it
        // becomes 0 and counts as changed.
        m_IsActiveCached = kActiveUnknown;
        active = IsActive();
        changed = wasActive != m_IsActiveCached;
    }

    m_ActivationState = active ? kActivatingChildren : kDeactivatingChildren;

    // The destroy rules refuse this object and its components while the pass runs, but engine
    // code may still free it: every call out is followed by a registry check.
    const int32_t instanceID = GetInstanceID();

    // Children first; the count is re-read because a callee may re-parent.
    if (Transform* transform = GetTransformPtr())
    {
        // This object's cache is already fresh, and the children's IsActive reads it through their
        // parent. State is therefore settled from the top down, while components are handled from
        // the bottom up.
        const int32_t transformID = transform->GetInstanceID();
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            // Children are visited even if this object did not change, since each compares its own
            // state.
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->ActivateAwakeRecursivelyInternal(operation, queue);
            if (!Object::StillExists(instanceID, this))
                return;
            // Losing only the transform ends the child loop; the components of this object still
            // get their turn.
            if (!Object::StillExists(transformID, transform))
                break;
        }
    }

    if (changed)
    {
        m_ActivationState = active ? kActivatingComponents : kDeactivatingComponents;
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (active)
            {
                component->m_GameObject = this;
                // Awakes are queued until the walk is over, whereas Deactivate below runs at once
                // and can therefore destroy this object mid-loop.
                queue.Add(*component);
            }
            else
            {
                component->Deactivate(operation);
                if (!Object::StillExists(instanceID, this))
                    return;
            }
        }
        if (active)
            UpdateActiveListMembership();
        else
            m_ActiveListNode.RemoveFromList();
    }

    // The early returns skip this because the object, and the member with it, no longer exists.
    m_ActivationState = 0;
}

void GameObject::WillDestroyGameObject()
{
    // From here on Activate refuses, and SetSupportedMessagesDirty leaves the mask at zero.
    m_ActivationState = kBeingDestroyed;

    // Every component present now, in order. A callee may remove or destroy others, so each
    // one is looked up again by its ID before it is called.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    instanceIDs.reserve(m_Component.size());
    for (const ComponentPair& pair : m_Component)
        instanceIDs.push_back(pair.component->GetInstanceID());
    const int32_t ownID = GetInstanceID();
    for (int32_t instanceID : instanceIDs)
    {
        // A destroyed component gives null and is skipped. One that was merely removed from the
        // list still exists and is still called.
        if (Object* object = Object::IDToPointer(instanceID))
            static_cast<Component*>(object)->WillDestroyComponent();
        if (!Object::StillExists(ownID, this))
            return;
    }
}

void GameObject::UpdateActiveListMembership()
{
    // Unlinking first lets a tag change move the node to the other list and keeps a repeated call
    // from linking it twice.
    m_ActiveListNode.RemoveFromList();
    if (s_GameObjectLists == nullptr || !IsActive())
        return;
    GameObjectList& list = m_Tag != 0 ? s_GameObjectLists->taggedNodes : s_GameObjectLists->untaggedNodes;
    list.push_back(m_ActiveListNode);
}

// --- Layer, tag, name, flags ---------------------------------------------------------------------

void GameObject::SetLayer(uint32_t layer)
{
    // The layer is unsigned, so one comparison covers both ends: a caller's -1 arrives as
    // 4294967295 and is refused.
    if (layer >= kLayerCount)
    {
        LogGameObjectError("A game object can only be in one layer. The layer needs to be in the range [0...31]", nullptr);
        return;
    }
    m_Layer = layer;
    // Sent last, since a receiver may destroy this object.
    SendMessageAny(EngineMessages::kOnLayersChangedMessage, nullptr);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // The tag decides which active list holds the object, so the node moves before receivers hear
    // of the change. Tag changes use the same message as layer changes.
    UpdateActiveListMembership();
    SendMessageAny(EngineMessages::kOnLayersChangedMessage, nullptr);
}

void GameObject::SetName(const char* name)
{
    // strlen needs a real string, so null is stored as an empty name.
    if (name == nullptr)
        name = "";
    m_Name.Assign(name, strlen(name), GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t hideFlags)
{
    Super::SetHideFlags(hideFlags);
    // Components take over the object's flags whatever they had before; ones added later get them
    // in SetupAddedComponent.
    for (const ComponentPair& pair : m_Component)
        pair.component->SetHideFlags(hideFlags);
}

// --- Messages -----------------------------------------------------------------------------------

void GameObject::SetSupportedMessagesDirty()
{
    // The old mask is kept for comparison and the member zeroed first, so an object being
    // destroyed ends up supporting no messages.
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_ActivationState & kBeingDestroyed)
        return;

    uint32_t mask = 0;
    // Union of what the components support: masks 1 and 4 give 5.
    for (const ComponentPair& pair : m_Component)
        mask |= pair.component->GetSupportedMessages();
    m_SupportedMessages = mask;
    // Components are notified only of a real change, which also spares them the calls when a
    // component with no new messages is added.
    if (mask == old)
        return;
    const int32_t instanceID = GetInstanceID();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        m_Component[i].component->SupportedMessagesDidChange(mask);
        if (!Object::StillExists(instanceID, this))
            return;
    }
}

void GameObject::SendMessageAny(const MessageIdentifier& message, void* data)
{
    // This only warns; the message is still delivered.
    if (GetDisallowSendMessageFlags() & kSendMessageRefused)
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "SendMessage cannot be called during Awake, CheckConsistency, or OnValidate");
    }

    // A receiver may destroy this game object (and with it the component list). The registry
    // tells whether it still lives; no member is read after a receiver destroyed it. A game
    // object a loader made but has not registered yet cannot be destroyed by ID: it is not
    // watched.
    const int32_t instanceID = GetInstanceID();
    const bool watched = Object::IsRegistered(instanceID, this);
    MessageHandler& handler = GetMessageHandler();
    for (size_t i = 0; i < m_Component.size();)
    {
        // A copy, because delivery may change the list and leave a reference into it dangling.
        const ComponentPair pair = m_Component[i];
        if (!handler.HasMessageCallback(pair.typeIndex, message.messageID))
        {
            ++i;
            continue;
        }
        // Recorded before delivery, since the ID of a destroyed component can no longer be read
        // from it.
        const DeliveryWatch watch = WatchDelivery(i);
        handler.HandleMessage(pair.component, pair.typeIndex, message.messageID, data);
        if (watched && !Object::IsRegistered(instanceID, this))
            return;
        i = NextAfterDelivery(i, watch);
    }
}

GameObject::DeliveryWatch GameObject::WatchDelivery(size_t index) const
{
    const Component* delivered = m_Component[index].component;
    // Null with ID 0 when the delivered component is the last one.
    const Component* upcoming = index + 1 < m_Component.size() ? m_Component[index + 1].component : nullptr;
    return { delivered, delivered->GetInstanceID(), Object::IsRegistered(delivered->GetInstanceID(), delivered),
        upcoming, upcoming != nullptr ? upcoming->GetInstanceID() : 0, upcoming != nullptr && Object::IsRegistered(upcoming->GetInstanceID(), upcoming) };
}

size_t GameObject::NextAfterDelivery(size_t index, const DeliveryWatch& watch) const
{
    // A receiver may have removed components, itself included: go on after the one that got the
    // message, else with the one that was next in line.
    if (index < m_Component.size() && m_Component[index].component == watch.delivered)
        return index + 1;
    // An address may be reused after destruction, so a watched component must still be registered
    // under its ID before its address is looked up.
    if (!watch.deliveredWatched || Object::IsRegistered(watch.deliveredID, watch.delivered))
    {
        const int found = GetComponentIndex(watch.delivered);
        if (found >= 0)
            return size_t(found) + 1;
    }
    if (watch.upcoming != nullptr && (!watch.upcomingWatched || Object::IsRegistered(watch.upcomingID, watch.upcoming)))
    {
        const int found = GetComponentIndex(watch.upcoming);
        // The upcoming component has not had the message, so its own index is returned, not the
        // one after it.
        if (found >= 0)
            return size_t(found);
    }
    // Both are gone, so whatever moved into this index comes next: if B removes itself and C from
    // [A, B, C, D], index 1 holds D.
    return index;
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    MessageHandler& handler = GetMessageHandler();
    for (const ComponentPair& pair : m_Component)
    {
        // The type must have a callback and this particular component must also accept the
        // message; the first one that does settles it.
        if (handler.HasMessageCallback(pair.typeIndex, message.messageID) && handler.WillHandleMessage(pair.component, pair.typeIndex, message))
            return true;
    }
    return false;
}

// --- Object life --------------------------------------------------------------------------------

void GameObject::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // The loaded flag may differ from the one the cache was built on. Other modes keep the cache.
    if (mode == kDidLoadFromDisk)
        m_IsActiveCached = kActiveUnknown;
    const int32_t instanceID = GetInstanceID();
    SetSupportedMessagesDirty();
    if (Object::StillExists(instanceID, this))
        UpdateActiveListMembership();
}

// Components are not copied. The active state is left unknown because the source's answer depended
// on its own parents.
void GameObject::CopyBasicFieldsFrom(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    m_Name.Copy(source.m_Name);
    m_IsActiveCached = kActiveUnknown;
}

void GameObject::CollectComponentReferences(dynamic_array<int32_t>& instanceIDs) const
{
    // Appends to the caller's array without clearing it.
    for (const ComponentPair& pair : m_Component)
        instanceIDs.push_back(pair.component->GetInstanceID());
}

// --- Serialized form ---------------------------------------------------------------------------

// "ComponentPair" {"component": PPtr<Component>}; the type index follows a changed reference.
template<>
struct SerializeTraits<ComponentPair>
{
    static const char* GetTypeString() { return "ComponentPair"; }
    template<class TransferFunction>
    static void Transfer(ComponentPair& pair, TransferFunction& transfer)
    {
        const Component* before = pair.component;
        transfer.TransferObjectPointer(pair.component, "component");
        // The index must match the component, since lookups trust it without asking the component.
        // A null reference gets 0, and an unchanged pointer, as when writing, keeps its index.
        if (pair.component != before)
            pair.typeIndex = pair.component != nullptr ? int32_t(pair.component->GetRuntimeTypeIndex()) : 0;
    }
};

// Stored as dynamic_array is: "vector" holding "Array" of "data".
template<>
struct SerializeTraits<ComponentList>
{
    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    static void Transfer(ComponentList& list, TransferFunction& transfer) { transfer.TransferSTLStyleArray(list); }
};

namespace
{
    // The element of "m_Component" up to version 4: "pair" {"first": int, "second": PPtr<Component>}.
    struct OldComponentPair
    {
        int32_t first = 0;
        Component* second = nullptr;
    };
}

template<>
struct SerializeTraits<OldComponentPair>
{
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    static void Transfer(OldComponentPair& pair, TransferFunction& transfer)
    {
        // Read only to get past the stored field; GameObject::Transfer takes the type index from
        // the component instead.
        transfer.Transfer(pair.first, "first");
        transfer.TransferObjectPointer(pair.second, "second");
    }
};

// Version 6. A copy keeps its own components: the cloner builds the list itself.
template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    const uint32_t componentFlags = 0x10000000u | kStrongPPtrMask | 0x1;
    bool oldComponentList = false;
    // Only this reader is asked for the version of its data; all other transfers use the current
    // list layout.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        oldComponentList = transfer.IsVersionSmallerOrEqual(4);
    if ((transfer.GetFlags() & kIsCopyingObject) == 0 && oldComponentList)
    {
        // Rebuilt from the references that resolve.
        dynamic_array<OldComponentPair> pairs(kMemTempAlloc);
        transfer.Transfer(pairs, "m_Component", componentFlags);
        // Cleared only after the old pairs are read, so the list holds exactly the references that
        // resolved.
        m_Component.clear();
        for (const OldComponentPair& pair : pairs)
            if (pair.second != nullptr)
                m_Component.push_back(ComponentPair { int32_t(pair.second->GetRuntimeTypeIndex()), pair.second });
    }
    else if ((transfer.GetFlags() & kIsCopyingObject) == 0)
    {
        transfer.Transfer(m_Component, "m_Component", componentFlags);
        transfer.Align();
        // A reference that names no component (bad or unloadable data) must not stay as a hole:
        // every walk over the list calls its components.
        if constexpr (TransferFunction::kIsReading)
            m_Component.erase(std::remove_if(m_Component.begin(), m_Component.end(), [](const ComponentPair& pair) { return pair.component == nullptr; }),
                m_Component.end());
    }
    // The fields are stored in the order of these calls, so moving one changes the binary layout.
    transfer.Transfer(m_Layer, "m_Layer");
    TransferObjectName(transfer, m_Name, GetMemoryLabel());
    transfer.Transfer(m_Tag, "m_Tag");
    // Stored as "bool"; held as a byte.
    bool isActive = m_IsActive != 0;
    transfer.Transfer(isActive, "m_IsActive");
    // When writing, the member stays untouched; when reading, it becomes exactly 0 or 1.
    if constexpr (TransferFunction::kIsReading)
        m_IsActive = isActive ? 1 : 0;
    // Before version 4 persistent game objects were stored inactive.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
            m_IsActive = 1;
}
TRELM_IMPLEMENT_SERIALIZE(GameObject)
