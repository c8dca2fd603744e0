/*
 * Empties the two kinds of notification record and supplies the hooks that also free them. Each
 * hook runs the matching destroy function first and then deletes the record itself.
 */
#include "PlatformDependent/iPhonePlayer/NotificationRecords.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/PlatformHooks.h"

void TrelmDestroyLocalNotificationRecord(LocalNotificationRecord* record)
{
    NSReleaseAndClear(record->notification);
    for (core::string& text : record->texts)
        text = core::string();
}

void TrelmDestroyRemoteNotificationHolder(RemoteNotificationHolder* holder)
{
    NSReleaseAndClear(holder->dictionary);
}

void FillNotificationCalls(PlatformNotificationCalls& calls)
{
    // The hook sees only a void pointer and the cast cannot check it, so the caller must pass the
    // matching record type.
    calls.destroyLocal = [](void* record) {
        auto* local = static_cast<LocalNotificationRecord*>(record);
        TrelmDestroyLocalNotificationRecord(local);
        TRELM_DELETE(local, kMemDefault);
    };
    calls.destroyRemote = [](void* holder) {
        auto* remote = static_cast<RemoteNotificationHolder*>(holder);
        TrelmDestroyRemoteNotificationHolder(remote);
        TRELM_DELETE(remote, kMemDefault);
    };
}
