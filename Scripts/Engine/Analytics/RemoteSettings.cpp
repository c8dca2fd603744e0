/*
 * Relays the engine's remote-settings notices to script handlers, through three static events and
 * one event per configuration object. Scripts add and remove handlers through the accessors; an
 * engine entry then reads the matching delegate and invokes it if there is one. The static events
 * go through the shared event helpers, while the instance event is combined and stored directly. A
 * configuration object also owns a native handle, which Destroy frees for both Dispose and the
 * finaliser.
 */
#include "Scripts/Engine/Analytics/RemoteSettings.h"

#include "Platform/Tarnix/ActionImpl.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
Tarnix::InternalCallSite<void(void*)> s_ConfigDestroy("TrelmEngine.RemoteConfigSettings::Internal_Destroy(System.IntPtr)");
} // namespace

// Each event is a single delegate that stands for all its handlers, and null means that there are
// none.
RemoteSettings::UpdateHandler* RemoteSettings::s_Updated = nullptr;
Tarnix::Action* RemoteSettings::s_BeforeFetchFromServer = nullptr;
RemoteSettings::CompletedHandler* RemoteSettings::s_UpdateCompleted = nullptr;

void RemoteSettings::AddUpdated(UpdateHandler* handler) { AddEventHandler(s_Updated, handler); }
void RemoteSettings::RemoveUpdated(UpdateHandler* handler) { RemoveEventHandler(s_Updated, handler); }
void RemoteSettings::AddBeforeFetchFromServer(Tarnix::Action* handler) { AddEventHandler(s_BeforeFetchFromServer, handler); }
void RemoteSettings::RemoveBeforeFetchFromServer(Tarnix::Action* handler) { RemoveEventHandler(s_BeforeFetchFromServer, handler); }
void RemoteSettings::AddUpdateCompleted(CompletedHandler* handler) { AddEventHandler(s_UpdateCompleted, handler); }
void RemoteSettings::RemoveUpdateCompleted(CompletedHandler* handler) { RemoveEventHandler(s_UpdateCompleted, handler); }

void RemoteSettings::RemoteSettingsUpdated(bool)
{
    // The delegate is read once into a local, so the null test and the call use the same one even
    // if the field changes in between.
    if (UpdateHandler* handler = ReadEventHandler(s_Updated))
        handler->Invoke();
}

void RemoteSettings::RemoteSettingsBeforeFetchFromServer()
{
    if (Tarnix::Action* handler = ReadEventHandler(s_BeforeFetchFromServer))
        handler->Invoke();
}

void RemoteSettings::RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse)
{
    // The three values go on unchanged and in the same order, so true, false and 200 reach each
    // handler as true, false and 200.
    if (CompletedHandler* handler = ReadEventHandler(s_UpdateCompleted))
        handler->Invoke(wasUpdatedFromServer, settingsChanged, serverResponse);
}

// The handle doubles as the disposed mark: it is cleared right after the free, so a second call
// finds null and does nothing.
void RemoteConfigSettings::Destroy()
{
    if (m_Ptr != nullptr)
    {
        s_ConfigDestroy(m_Ptr);
        m_Ptr = nullptr;
    }
}

void RemoteConfigSettings::Dispose()
{
    Destroy();
    // Called off only once Destroy has returned; had the native call thrown, the finaliser would
    // still be due to run.
    Tarnix::Finalizers::Suppress(this);
}

// An instance's event changes on the main thread only; the store goes through the collector's
// barrier.
void RemoteConfigSettings::AddUpdated(UpdatedHandler* handler)
{
    // The event changes by replacing the stored delegate with Combine's result, so that result has
    // to be written back for the handler to count.
    Tarnix::Collector::StoreReference(&m_Updated, Tarnix::MulticastDelegate::Combine(m_Updated, handler));
}

void RemoteConfigSettings::RemoveUpdated(UpdatedHandler* handler)
{
    // A null left in the field is what RemoteConfigSettingsUpdated takes as having no handlers.
    Tarnix::Collector::StoreReference(&m_Updated, Tarnix::MulticastDelegate::Remove(m_Updated, handler));
}

void RemoteConfigSettings::RemoteConfigSettingsUpdated(bool wasLastUpdatedFromServer)
{
    // A plain read is enough here because this event is changed and raised on the main thread
    // alone.
    if (m_Updated != nullptr)
        m_Updated->Invoke(wasLastUpdatedFromServer);
}

void RegisterRemoteSettings(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // Nesting dictates the order. UpdateHandler needs its outer class to exist first, while the
    // fields and accessors of that class use UpdateHandler in their types, so they are added last
    // through Extend.
    Class* settings = ClassBuilder<RemoteSettings>(module, "TrelmEngine", "RemoteSettings", kStaticClass).Get();
    ClassBuilder<RemoteSettings::UpdateHandler>(settings, "UpdateHandler", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &RemoteSettings::UpdateHandler::Invoke);
    ClassBuilder<RemoteSettings>::Extend(settings)
        .StaticField("Updated", &RemoteSettings::s_Updated, kPrivateStatic)
        .StaticField("BeforeFetchFromServer", &RemoteSettings::s_BeforeFetchFromServer, kPrivateStatic)
        .StaticField("UpdateCompleted", &RemoteSettings::s_UpdateCompleted, kPrivateStatic)
        .Method("add_Updated", &RemoteSettings::AddUpdated, kAccessor)
        .Method("remove_Updated", &RemoteSettings::RemoveUpdated, kAccessor)
        .Method("add_BeforeFetchFromServer", &RemoteSettings::AddBeforeFetchFromServer, kAccessor)
        .Method("remove_BeforeFetchFromServer", &RemoteSettings::RemoveBeforeFetchFromServer, kAccessor)
        .Method("add_UpdateCompleted", &RemoteSettings::AddUpdateCompleted, kAccessor)
        .Method("remove_UpdateCompleted", &RemoteSettings::RemoveUpdateCompleted, kAccessor)
        .Method("RemoteSettingsUpdated", &RemoteSettings::RemoteSettingsUpdated, kInternal)
        .Method("RemoteSettingsBeforeFetchFromServer", &RemoteSettings::RemoteSettingsBeforeFetchFromServer, kInternal)
        .Method("RemoteSettingsUpdateCompleted", &RemoteSettings::RemoteSettingsUpdateCompleted, kInternal);

    // No constructor is registered for this class. The handle is declared to scripts as an IntPtr,
    // and the Updated field is private, so scripts reach the event through its two accessors.
    ClassBuilder<RemoteConfigSettings>(module, "TrelmEngine", "RemoteConfigSettings", TypeAttributes::Public)
        .FieldAs("m_Ptr", &RemoteConfigSettings::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Field("Updated", &RemoteConfigSettings::m_Updated, FieldAttributes::Private)
        .Method("Dispose", &RemoteConfigSettings::Dispose)
        .Method("add_Updated", &RemoteConfigSettings::AddUpdated, kAccessor)
        .Method("remove_Updated", &RemoteConfigSettings::RemoveUpdated, kAccessor)
        .Method("RemoteConfigSettingsUpdated", &RemoteConfigSettings::RemoteConfigSettingsUpdated, kInternal)
        .Interface<IDisposable>()
        .Finalizer<&RemoteConfigSettings::Finalize>();
}
} // namespace TrelmEngine
