/*
 * Connects the two release calls to the native side and registers the notification classes with
 * the runtime. A finaliser passes its handle's m_Ptr to NotificationHelper, which forwards it
 * through the matching call site. LocalNotification also has a type initialiser, and its tick
 * count is zero until that has run.
 */
#include "Scripts/Engine/Core/Notifications.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine::iOS
{
namespace
{
// The text gives the call's script name and parameter types, and the C++ signature beside it has
// to agree: void* stands for System.IntPtr. Local and remote records have separate calls, so a
// handle must go back through its own.
Tarnix::InternalCallSite<void(void*)> s_DestroyLocal("TrelmEngine.iOS.NotificationHelper::DestroyLocal(System.IntPtr)");
Tarnix::InternalCallSite<void(void*)> s_DestroyRemote("TrelmEngine.iOS.NotificationHelper::DestroyRemote(System.IntPtr)");
} // namespace

int64_t LocalNotification::s_ReferenceDateTicks;

void NotificationHelper::DestroyLocal(void* target) { s_DestroyLocal(target); }
void NotificationHelper::DestroyRemote(void* target) { s_DestroyRemote(target); }

void LocalNotification::InitializeType()
{
    // Giving the kind as Utc keeps the machine's time zone out of the date.
    s_ReferenceDateTicks = Tarnix::DateTime::New(2001, 1, 1, 0, 0, 0, Tarnix::DateTimeKind::Utc).GetTicks();
}

void RegisterNotifications(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using Tarnix::ClassBuilder;
    namespace FieldAttributes = Tarnix::FieldAttributes;
    constexpr uint32_t kSealed = Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed;
    ClassBuilder<NotificationHelper>(coreModule, "TrelmEngine.iOS", "NotificationHelper", kStaticClass)
        .Method("DestroyLocal", &NotificationHelper::DestroyLocal, kInternal)
        .Method("DestroyRemote", &NotificationHelper::DestroyRemote, kInternal);
    // InitializeType is attached here, not run; the ticks are computed when the class is
    // initialised.
    ClassBuilder<LocalNotification>(coreModule, "TrelmEngine.iOS", "LocalNotification", kSealed)
        .Field("m_Ptr", &LocalNotification::m_Ptr, FieldAttributes::Private)
        .StaticField("s_ReferenceDateTicks", &LocalNotification::s_ReferenceDateTicks, kPrivateStatic)
        .TypeInitializer<&LocalNotification::InitializeType>()
        .Finalizer<&LocalNotification::Finalize>();
    ClassBuilder<RemoteNotification>(coreModule, "TrelmEngine.iOS", "RemoteNotification", kSealed)
        .Field("m_Ptr", &RemoteNotification::m_Ptr, FieldAttributes::Private)
        .Finalizer<&RemoteNotification::Finalize>();
}
} // namespace TrelmEngine::iOS
