// TrelmEngine.iOS's notification handles through the script API over the platform's records: a
// finalised handle's record is released and freed once (its notification or dictionary given
// back its reference, the record's memory and texts freed), and a zero handle reaches nothing.
#include "Player/Export/Notifications/NotificationsExport.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "PlatformDependent/iPhonePlayer/NotificationRecords.h"
#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Scripts/Engine/Core/Notifications.h"

#include <gtest/gtest.h>

namespace
{
using TrelmEngine::iOS::LocalNotification;
using TrelmEngine::iOS::RemoteNotification;

// The platform's calls, counted on the way through.
PlatformNotificationCalls s_Platform;
int s_LocalCalls = 0, s_RemoteCalls = 0;

class NotificationsExportTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallIPhonePlatformHooks();
        PlatformHooks hooks = GetPlatformHooks();
        s_Platform = hooks.notifications;
        s_LocalCalls = s_RemoteCalls = 0;
        hooks.notifications.destroyLocal = [](void* record) {
            ++s_LocalCalls;
            s_Platform.destroyLocal(record);
        };
        hooks.notifications.destroyRemote = [](void* holder) {
            ++s_RemoteCalls;
            s_Platform.destroyRemote(holder);
        };
        SetPlatformHooks(hooks);
    }
    void TearDown() override { SetPlatformHooks(PlatformHooks{}); }

    // The handle's finaliser as the finaliser pump runs it.
    template<class Handle>
    static void Finalise(void* record)
    {
        auto* handle = static_cast<Handle*>(Handle::StaticClass()->NewObject());
        handle->m_Ptr = record;
        Handle::StaticClass()->GetFinalizer()(handle);
        Tarnix::Finalizers::Suppress(handle);
    }

    // What the records' label holds: back where it was once a record and its texts are freed.
    static size_t RecordMemory() { return GetMemoryManager().GetAllocator(kMemDefault)->GetAllocatedMemorySize(); }
};

TEST_F(NotificationsExportTests, AFinalisedHandleReleasesAndFreesItsRecordOnce)
{
    auto* notification = new UILocalNotification();
    auto* dictionary = new NSDictionary(1);
    const size_t before = RecordMemory();
    auto* local = TRELM_NEW(LocalNotificationRecord, kMemDefault)();
    local->notification = static_cast<UILocalNotification*>(notification->retain());
    for (core::string& text : local->texts)
        text = "a text longer than the string's own room of fifteen bytes";
    auto* remote = TRELM_NEW(RemoteNotificationHolder, kMemDefault)();
    remote->dictionary = static_cast<NSDictionary*>(dictionary->retain());

    Finalise<LocalNotification>(local);
    Finalise<RemoteNotification>(remote);
    EXPECT_EQ(1, s_LocalCalls);
    EXPECT_EQ(1, s_RemoteCalls);
    EXPECT_EQ(1, notification->retainCount()) << "the record's reference is given back";
    EXPECT_EQ(1, dictionary->retainCount()) << "the holder's reference is given back";
    EXPECT_EQ(before, RecordMemory()) << "the record, its texts and the holder are freed";
    notification->release();
    dictionary->release();
}

TEST_F(NotificationsExportTests, ZeroHandlesReachNothing)
{
    Finalise<LocalNotification>(nullptr);
    Finalise<RemoteNotification>(nullptr);
    EXPECT_EQ(0, s_LocalCalls);
    EXPECT_EQ(0, s_RemoteCalls);
}
} // namespace
