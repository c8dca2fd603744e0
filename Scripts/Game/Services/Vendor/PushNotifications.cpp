/*
 * Passes the scripts' push set-up on to the service kit's client, turning script strings into
 * UTF-8 on the way in and the client's payloads into script strings on the way out. The two
 * notification handlers stay in static fields that the client's closures read at each
 * notification, while the ids callback travels inside its own closure behind a handle and is used
 * up by one answer. Script handlers run under the guard, so a script exception they raise is
 * logged and does not reach the client.
 */
#include "Scripts/Game/Services/Vendor/PushNotifications.h"

#include "Platform/ServiceKit/PushClient.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Services/Vendor/VendorCallbacks.h"

namespace Game
{
namespace
{
using Tarnix::String;

// The handler of the static field, read when a notification comes.
void Notify(PushNotifications::NotificationHandler* const* field, const std::string& payload)
{
    // Read at delivery, so a handler set later takes over without a new closure, and a null one
    // drops the payload.
    if (PushNotifications::NotificationHandler* handler = *field)
        VendorDetail::Guarded([&] { handler->Invoke(String::New(payload.c_str())); });
}
} // namespace

void PushNotifications::StartInit(String* appId)
{
    ServiceKit::PushStartInit(Tarnix::Utf8Of(appId));
}

void PushNotifications::HandleNotificationReceived(NotificationHandler* handler)
{
    // Stored before the closure is registered, so a notification delivered at once already finds
    // its handler.
    Tarnix::Collector::StoreReference(&s_Received, handler);
    ServiceKit::PushSetReceivedHandler([](const std::string& payload) { Notify(&s_Received, payload); });
}

void PushNotifications::HandleNotificationOpened(NotificationHandler* handler)
{
    Tarnix::Collector::StoreReference(&s_Opened, handler);
    ServiceKit::PushSetOpenedHandler([](const std::string& payload) { Notify(&s_Opened, payload); });
}

void PushNotifications::InFocusDisplaying(int32_t code)
{
    ServiceKit::PushSetInFocusDisplay(code);
}

void PushNotifications::EndInit()
{
    ServiceKit::PushEndInit();
}

void PushNotifications::IdsAvailable(IdsHandler* handler)
{
    const VendorDetail::HeldCallback held = VendorDetail::HeldCallback::Hold(handler);
    // Copies of this closure carry the same handle number and Take frees it, so the closure must
    // run at most once.
    ServiceKit::PushIdsAvailable([held](const std::string& playerId, const std::string& pushToken) {
        // A null handler was held as kNone; Take then gives null and the answer is ignored.
        if (auto* call = held.Take<IdsHandler>())
            VendorDetail::Guarded([&] { call->Invoke(String::New(playerId.c_str()), String::New(pushToken.c_str())); });
    });
}

void RegisterPushNotifications(Tarnix::Image* game)
{
    using namespace Tarnix;
    using TrelmEngine::RegistrationHelpers::kStaticClass;
    ClassBuilder<PushNotifications>(game, GameNames::kNamespace, "PushNotifications", kStaticClass)
        .StaticField("receivedHandler", &PushNotifications::s_Received, FieldAttributes::Private | FieldAttributes::Static)
        .StaticField("openedHandler", &PushNotifications::s_Opened, FieldAttributes::Private | FieldAttributes::Static)
        .Method("StartInit", &PushNotifications::StartInit)
        .Method("HandleNotificationReceived", &PushNotifications::HandleNotificationReceived)
        .Method("HandleNotificationOpened", &PushNotifications::HandleNotificationOpened)
        .Method("InFocusDisplaying", &PushNotifications::InFocusDisplaying)
        .Method("EndInit", &PushNotifications::EndInit)
        .Method("IdsAvailable", &PushNotifications::IdsAvailable);
}
} // namespace Game
