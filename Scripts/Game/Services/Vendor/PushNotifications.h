#pragma once
// The push-notification client as the game's scripts call it, over the service kit's client
// stand-in: the set-up with its two handlers and the in-focus display code, and the device ids.
// The handlers are held in the class's static fields; the ids callback runs once, from the
// main-thread pump. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Game
{
class PushNotifications : public Tarnix::Object
{
    TARNIX_CLASS(PushNotifications, Tarnix::Object)
public:
    using NotificationHandler = TrelmEngine::Events::TrelmAction<Tarnix::String*>;
    using IdsHandler = TrelmEngine::Events::TrelmAction<Tarnix::String*, Tarnix::String*>;
    // In-focus display codes.
    static constexpr int32_t kDisplayNone = 0;
    static constexpr int32_t kDisplayInAppAlert = 1;
    static constexpr int32_t kDisplayNotification = 2;

    static void StartInit(Tarnix::String* appId);
    static void HandleNotificationReceived(NotificationHandler* handler);
    static void HandleNotificationOpened(NotificationHandler* handler);
    static void InFocusDisplaying(int32_t code);
    static void EndInit();
    // (playerId, pushToken).
    static void IdsAvailable(IdsHandler* handler);

    static inline NotificationHandler* s_Received = nullptr;
    static inline NotificationHandler* s_Opened = nullptr;
};

void RegisterPushNotifications(Tarnix::Image* game);
} // namespace Game
