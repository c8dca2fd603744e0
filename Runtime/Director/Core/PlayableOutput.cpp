/*
 * Implements the sink end of a playable graph: an output keeps a versioned handle to its source
 * playable and pulls evaluation through it, and it queues notifications for script receivers.
 * Changing the source sets a dirty flag and marks the graph's topology dirty; the flag stays until
 * SyncIfDirty hands the change to the subclass. Notifications collect in a list that
 * DeliverNotifications swaps out and sends to the registered receivers. Receivers and their
 * resolved methods sit in two parallel arrays that have to change together. Cleanup drops the
 * handle node, the script references and both arrays.
 */
#include "Runtime/Director/Core/PlayableOutput.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableTraversal.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

PlayableOutput::PlayableOutput(PlayableGraph* graph, int32_t kind)
    : m_GraphNode(this)
    , m_Kind(kind)
    , m_HandleNode(nullptr)
    , m_Graph(graph)
    , m_Weight(1.0f)
    , m_SourceOutputPort(0)
    , m_Reserved(0)
    , m_Dirty(0)
    , m_DeliveringNotifications(0)
    , m_Notifications(kMemDirector)
    , m_Receivers(kMemDirector)
    , m_ReceiverMethods(kMemDirector)
{
}

PlayableOutput::~PlayableOutput()
{
    // Cleanup ran first in every path the graph takes; a subclass destroyed alone still lets go.
    if (m_HandleNode != nullptr)
        GetDirectorManager().ReleaseOutputHandleNode(m_HandleNode);
    m_ReferenceObject.ReleaseAndClear();
    ClearNotifications();
    for (ScriptingGCHandle& receiver : m_Receivers)
        receiver.ReleaseAndClear();
}

// The handle node is allocated on the first request and reused afterwards, so an output nobody
// asks about takes none. The version copied into the result is what lets a handle be told apart
// from a later use of the same node.
PlayableHandle PlayableOutput::GetHandle()
{
    if (m_HandleNode == nullptr)
    {
        m_HandleNode = GetDirectorManager().AllocateOutputHandleNode();
        m_HandleNode->object = this;
    }
    return PlayableHandle{ m_HandleNode, m_HandleNode->version };
}

ScriptingClassPtr PlayableOutput::GetScriptingClass() const
{
    return GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kPlayableOutput);
}

// False means refused, with the old source still in place. Null is accepted and disconnects.
// Setting the current source again returns true before anything is marked, so repeated calls cost
// no topology rebuild.
bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable != nullptr && playable->GetKind() != Playable::kKindAny && playable->GetKind() != m_Kind)
        return false;
    const PlayableHandle handle = playable != nullptr ? playable->GetHandle() : PlayableHandle::Null();
    if (handle == m_Source)
        return true;
    m_Source = handle;
    m_Dirty = 1;
    DirectorManager::CountTopologyChange();
    if (m_Graph != nullptr)
        m_Graph->MarkTopologyDirty();
    return true;
}

Playable* PlayableOutput::GetSourcePlayable() const
{
    return m_Source.Resolve();
}

Playable* PlayableOutput::GetSourcePlayableIncludingDestroyed() const
{
    return static_cast<Playable*>(m_Source.GetObject());
}

// A destroyed source resolves to null here although its handle is still stored. Going through
// SetSourcePlayable replaces that handle with the null one and marks the output dirty; when the
// handle is null already, the call changes nothing.
void PlayableOutput::ValidateSource()
{
    if (GetSourcePlayable() == nullptr)
        SetSourcePlayable(nullptr);
}

void PlayableOutput::SyncIfDirty()
{
    if (m_Dirty == 0)
        return;
    OnConnectionsChanged();
    m_Dirty = 0;
}

void PlayableOutput::SetReferenceObject(ScriptingObjectPtr object)
{
    m_ReferenceObject.ReleaseAndClear();
    m_ReferenceObject.AcquireStrong(object);
}

void PlayableOutput::PushNotification(const PlayableHandle& origin, ScriptingObjectPtr notification, ScriptingObjectPtr context)
{
    PendingNotification& pending = m_Notifications.emplace_back();
    pending.origin = origin;
    pending.notification.AcquireStrong(notification);
    pending.context.AcquireStrong(context);
}

// A null receiver is ignored. The same object may be added twice, and then holds two entries. The
// method is looked up once and stored at the same index; a receiver whose lookup gives null stays
// registered, but delivery makes no calls on it.
void PlayableOutput::AddReceiver(ScriptingObjectPtr receiver)
{
    if (receiver == nullptr)
        return;
    m_Receivers.emplace_back().AcquireStrong(receiver);
    m_ReceiverMethods.push_back(Scripting::FindMethod(Scripting::GetObjectClass(receiver), "OnNotify", 3));
}

// Both arrays lose the same index, since delivery pairs m_Receivers[i] with m_ReceiverMethods[i].
// The index has to be in range; it is not checked.
void PlayableOutput::RemoveReceiver(size_t index)
{
    m_Receivers[index].ReleaseAndClear();
    m_Receivers.erase(m_Receivers.begin() + index);
    m_ReceiverMethods.erase(m_ReceiverMethods.begin() + index);
}

void PlayableOutput::RemoveReceiver(ScriptingObjectPtr receiver)
{
    for (size_t i = 0; i < m_Receivers.size(); ++i)
    {
        if (m_Receivers[i].GetTarget() == receiver)
        {
            RemoveReceiver(i);
            return;
        }
    }
}

void PlayableOutput::ClearNotifications()
{
    for (PendingNotification& pending : m_Notifications)
    {
        pending.notification.ReleaseAndClear();
        pending.context.ReleaseAndClear();
    }
    m_Notifications.clear();
}

namespace
{
enum class ReceiverState
{
    kGone,
    kSkipped,
    kReady
};

// Decides what delivery does with one receiver. Script objects that are not components are ready
// whenever they exist. For a component the native object counts too: without one it is gone and
// gets unregistered, while a disabled or inactive one is only skipped and keeps its registration.
ReceiverState CheckReceiver(ScriptingObjectPtr receiver)
{
    if (receiver == nullptr)
        return ReceiverState::kGone;
    ScriptingClassPtr component = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kComponent);
    if (component == nullptr || !Scripting::IsSubclassOf(Scripting::GetObjectClass(receiver), component))
        return ReceiverState::kReady;
    Object* native = Scripting::GetNativePtrFromScriptWrapper(receiver);
    if (native == nullptr || !native->IsDerivedFrom(Component::GetTypeStatic()))
        return ReceiverState::kGone;
    const Component* asComponent = static_cast<const Component*>(native);
    if (!asComponent->GetEnabled() || !asComponent->IsActive())
        return ReceiverState::kSkipped;
    return ReceiverState::kReady;
}
} // namespace

void PlayableOutput::DeliverNotifications()
{
    // A delivery started from inside OnNotify leaves the list for the next one.
    if (m_DeliveringNotifications != 0)
        return;
    // Notifications pushed while these are delivered wait for the next delivery.
    dynamic_array<PendingNotification> delivering(kMemDirector);
    // The swap leaves m_Notifications empty, so pushes made by receivers land in a separate list
    // and cannot grow the one being walked.
    delivering.swap(m_Notifications);
    // The index moves on only when the entry at i is still the receiver just served. With
    // receivers A, B, C, if A removes itself during its call, B slides to index 0 and is served
    // next without being passed over.
    for (size_t i = 0; i < m_Receivers.size();)
    {
        ScriptingObjectPtr receiver = m_Receivers[i].GetTarget();
        const ReceiverState state = CheckReceiver(receiver);
        if (state == ReceiverState::kGone)
        {
            RemoveReceiver(i);
            continue;
        }
        if (state == ReceiverState::kSkipped)
        {
            ++i;
            continue;
        }
        // Held here: a receiver that removes itself still gets the rest of this delivery, and
        // the collector cannot take it while it does.
        ScriptingMethodPtr method = m_ReceiverMethods[i];
        ScriptingGCHandle held;
        held.AcquireStrong(receiver);
        m_DeliveringNotifications = 1;
        for (size_t n = 0; method != nullptr && n < delivering.size(); ++n)
        {
            ScriptingInvocation invocation(receiver, method);
            // A local copy, because the invocation is given the address of the struct.
            PlayableHandle origin = delivering[n].origin;
            invocation.AddStruct(&origin);
            invocation.AddObject(delivering[n].notification.GetTarget());
            invocation.AddObject(delivering[n].context.GetTarget());
            invocation.AdjustArgumentsToMatchMethod();
            invocation.Invoke();
        }
        m_DeliveringNotifications = 0;
        // Removals made by the calls shift later receivers down onto this index.
        if (i < m_Receivers.size() && m_Receivers[i].GetTarget() == receiver)
            ++i;
        held.ReleaseAndClear();
    }
    for (PendingNotification& pending : delivering)
    {
        pending.notification.ReleaseAndClear();
        pending.context.ReleaseAndClear();
    }
}

// OnDestroy runs first, while the handle, the reference object and the receivers are still there
// for the subclass. The node pointer is nulled after its release so that the destructor does not
// release it a second time.
void PlayableOutput::Cleanup()
{
    OnDestroy();
    if (m_HandleNode != nullptr)
        GetDirectorManager().ReleaseOutputHandleNode(m_HandleNode);
    m_HandleNode = nullptr;
    m_ReferenceObject.ReleaseAndClear();
    ClearNotifications();
    for (ScriptingGCHandle& receiver : m_Receivers)
        receiver.ReleaseAndClear();
    m_Receivers.clear();
    m_ReceiverMethods.clear();
}

// PrepareEvaluate runs even without a source; only the traversal is left out.
void PlayableOutput::Evaluate(FrameData& frame, int32_t position)
{
    Playable* source = GetSourcePlayable();
    PrepareEvaluate(frame);
    if (source == nullptr)
        return;
    // Each output traverses its own copy of the root frame.
    FrameData copy = frame;
    TraversalContext root{ &copy, source, nullptr, position, copy.deltaTime, 1.0f, false };
    PlayableTraversal::Visitor visitor{ &PlayableTraversal::VisitPlayable, true };
    PlayableTraversal::Traverse(visitor, root);
    // One playable that is not job eligible is enough to make the graph give up jobs, and this
    // matters only when the frame was marked threaded.
    if (!visitor.allEligible && copy.threaded != 0 && m_Graph != nullptr)
        m_Graph->ForbidJobs();
    // A change reported by the traversal is treated like a new source: the output is synced again
    // and the graph's topology is marked for an update.
    if (root.changed)
    {
        m_Dirty = 1;
        if (m_Graph != nullptr)
            m_Graph->MarkTopologyDirty();
    }
}
