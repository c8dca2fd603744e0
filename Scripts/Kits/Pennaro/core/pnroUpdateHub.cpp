/*
 * Collects text meshes with pending changes and commits them in batches. QueueCommit adds to the
 * list of the single hub, and Flush swaps that list for a new one before it runs each commit
 * through ApplyPendingChanges. FlushPending flushes at once through the shared hub, while
 * FlushSoon hands the flush to a coroutine step. The hub is found or created on demand and lives
 * on its own game object, which is kept across scene loads.
 */
#include "Scripts/Kits/Pennaro/core/pnroUpdateHub.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/TextMeshCommit.h"

#include <string>

namespace Pennaro
{
using Tarnix::Collector;

namespace
{
// Starting capacity only; the list grows past 64 entries when more are queued.
constexpr int32_t kQueueCapacity = 64;

Tarnix::List<TE::MonoBehaviour*>* NewQueue()
{
    return Tarnix::List<TE::MonoBehaviour*>::New(kQueueCapacity);
}
} // namespace

void pnroUpdateHub::Ctor()
{
    Collector::StoreReference(&pendingTextMeshes, NewQueue());
}

pnroUpdateHub* pnroUpdateHub::get_instance()
{
    StaticClass()->EnsureInitialized();
    // A destroyed hub fails this test as well as an unset one, so a replacement is found or made.
    if (IsLive(hubInstance))
        return hubInstance;
    // Adopts a hub that already exists in the scene before making a second one.
    pnroUpdateHub* hub = TE::Object::FindObjectOfType<pnroUpdateHub>();
    if (!IsLive(hub))
    {
        TE::GameObject* holder = TE::GameObject::New(Text(kUpdateHubObjectName));
        holder->SetHideFlags(static_cast<TE::HideFlags>(3));
        hub = holder->AddComponent<pnroUpdateHub>();
        // The holder is marked, not just the component, since the hub lives as long as its game
        // object.
        TE::Object::DontDestroyOnLoad(holder);
    }
    Collector::StoreReference(&hubInstance, hub);
    return hubInstance;
}

void pnroUpdateHub::QueueCommit(TE::MonoBehaviour* textMesh)
{
    pnroUpdateHub* hub = get_instance();
    if (hub == nullptr)
        RaiseNullReference();
    if (hub->pendingTextMeshes == nullptr)
        RaiseNullReference();
    // No check for duplicates or liveness here: a mesh added twice is committed twice in the
    // batch, and dead ones are skipped by Flush.
    hub->pendingTextMeshes->Add(textMesh);
}

void pnroUpdateHub::FlushPending()
{
    pnroUpdateHub* hub = get_instance();
    if (hub == nullptr)
        RaiseNullReference();
    hub->Flush();
}

void pnroUpdateHub::Flush()
{
    // Keeps hold of the current batch, since the field is about to point to another list.
    Tarnix::List<TE::MonoBehaviour*>* queued = pendingTextMeshes;
    if (queued == nullptr || queued->Count() == 0)
        return;
    // A commit may queue again: that goes to a fresh list, for the next flush.
    Collector::StoreReference(&pendingTextMeshes, NewQueue());
    for (int32_t i = 0; i < queued->Count(); ++i)
    {
        TE::MonoBehaviour* textMesh = (*queued)[i];
        // The mesh may have been destroyed since it was queued, also by an earlier commit in this
        // batch.
        if (!IsLive(textMesh))
            continue;
        // Each commit on its own: one that raises (a broken stored font) is logged and the rest
        // of the batch still commits. The failed one has taken itself off the queue, so its next
        // change queues it again.
        Tarnix::Exception* raised = nullptr;
        ApplyPendingChanges(textMesh, &raised);
        if (raised == nullptr)
            continue;
        std::string name = "a text mesh destroyed meanwhile";
        // Tested again because the commit itself may have destroyed the mesh, and then its name
        // can no longer be asked for.
        if (IsLive(textMesh))
            name.assign(1, '\'').append(Utf8(textMesh->GetName())).append(1, '\'');
        Tarnix::Class* klass = raised->GetClass();
        LogError("pnroUpdateHub: the commit of " + name + " raised " + klass->GetNamespace() + "." + klass->GetName() + ": " + Utf8(raised->GetMessage()));
    }
}

void pnroUpdateHub::FlushSoon()
{
    auto* step = static_cast<pnroFlushStep*>(pnroFlushStep::StaticClass()->NewObject());
    // The step carries the hub with it, since MoveNext takes no arguments.
    Collector::StoreReference(&step->hub, this);
    StartCoroutine(reinterpret_cast<Tarnix::IEnumerator*>(step));
}

// A coroutine body of a single step: the first call flushes and returns false, which ends the
// enumeration without yielding a value.
bool pnroFlushStep::MoveNext()
{
    if (done)
        return false;
    // Set before the flush, so a further call does nothing even if it arrives while Flush is
    // running.
    done = true;
    // The hub may be gone by the time the step runs.
    if (IsLive(hub))
        hub->Flush();
    return false;
}

void RegisterUpdateHub(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<pnroUpdateHub>(game, "", "pnroUpdateHub")
        .Field("pendingTextMeshes", &pnroUpdateHub::pendingTextMeshes)
        .StaticField("hubInstance", &pnroUpdateHub::hubInstance, RH::kPrivateStatic)
        .Constructor<&pnroUpdateHub::Ctor>()
        .Method("get_instance", &pnroUpdateHub::get_instance, RH::kAccessor)
        .Method("QueueCommit", &pnroUpdateHub::QueueCommit)
        .Method("FlushPending", &pnroUpdateHub::FlushPending)
        .Method("Flush", &pnroUpdateHub::Flush)
        .Method("FlushNow", &pnroUpdateHub::FlushNow)
        .Method("FlushSoon", &pnroUpdateHub::FlushSoon);
    // Registered as an IEnumerator, which is what lets FlushSoon pass the step to StartCoroutine
    // through its cast.
    ClassBuilder<pnroFlushStep>(game, "", "pnroFlushStep")
        .Field("hub", &pnroFlushStep::hub, FieldAttributes::Private)
        .Field("done", &pnroFlushStep::done, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &pnroFlushStep::MoveNext)
        .Method("get_Current", &pnroFlushStep::GetCurrent, RH::kAccessor)
        .Method("Reset", &pnroFlushStep::Reset);
}
} // namespace Pennaro
