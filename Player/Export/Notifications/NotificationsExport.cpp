/*
 * Connects the two script calls that give up a notification handle to the platform's functions.
 * Each wrapper passes its pointer on unchanged, and the table pairs the wrappers with the full
 * script signatures they answer to.
 */
#include "Player/Export/Notifications/NotificationsExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Runtime/Interfaces/PlatformCalls.h"

namespace
{
    // Zero is ignored there.
    void Bind_NotificationHelper_DestroyLocal(void* target) { PlatformDestroyLocalNotification(target); }
    void Bind_NotificationHelper_DestroyRemote(void* target) { PlatformDestroyRemoteNotification(target); }

    const InternalCallBinding kNotificationBindings[] = {
        {"TrelmEngine.iOS.NotificationHelper::DestroyLocal(System.IntPtr)", BindingFunction(&Bind_NotificationHelper_DestroyLocal)},
        {"TrelmEngine.iOS.NotificationHelper::DestroyRemote(System.IntPtr)", BindingFunction(&Bind_NotificationHelper_DestroyRemote)},
    };

    // The length is computed from the array, so an added row is counted by itself.
    const InternalCallBindingTable kNotificationBindingTable = {"Runtime/Export/Notifications/NotificationsExport", kNotificationBindings,
                                                                sizeof(kNotificationBindings) / sizeof(kNotificationBindings[0])};
}

const InternalCallBindingTable& GetNotificationBindings()
{
    return kNotificationBindingTable;
}
