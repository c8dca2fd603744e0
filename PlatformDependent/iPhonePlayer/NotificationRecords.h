#pragma once
// The platform's records behind the script notification handles (TrelmEngine.iOS.LocalNotification
// and RemoteNotification hold one each as m_Ptr): a local notification's record holds the
// platform's notification, retained, and three engine strings; a remote notification's holder
// the received dictionary, retained. Both are allocated under kMemDefault. The script handles'
// finalisers reach the destroy calls through the NotificationHelper internal calls and the
// platform hooks (FillNotificationCalls). Any thread: retain and release are thread-safe.
#include "Runtime/Core/Containers/String.h"

class NSDictionary;
class UILocalNotification;
struct PlatformNotificationCalls;

struct LocalNotificationRecord
{
    UILocalNotification* notification = nullptr;
    core::string texts[3];
};

struct RemoteNotificationHolder
{
    NSDictionary* dictionary = nullptr;
};

// Releases the record's notification and clears it, frees its strings.
void TrelmDestroyLocalNotificationRecord(LocalNotificationRecord* record);
// Releases the dictionary held and clears the holder.
void TrelmDestroyRemoteNotificationHolder(RemoteNotificationHolder* holder);

// The hooks: each destroys a record (never null) as above and frees it.
void FillNotificationCalls(PlatformNotificationCalls& calls);
