// Notification handles: the platform's reference date as ticks, and the finalisers handing
// their records back through the release calls, zero included (test bindings record them).
#include "Scripts/Engine/Core/Notifications.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TrelmEngine::iOS;

namespace
{
// The recorders are bound as plain function pointers and cannot capture anything, so they log here
// in call order. A test that reads the log clears it first.
std::vector<std::string> s_Released;

// The address is written in decimal: 0x1000 becomes "local 4096".
void RecordDestroyLocal(void* target) { s_Released.push_back("local " + std::to_string(reinterpret_cast<uintptr_t>(target))); }
void RecordDestroyRemote(void* target) { s_Released.push_back("remote " + std::to_string(reinterpret_cast<uintptr_t>(target))); }

template<class Handle>
void Finalise(uintptr_t record)
{
    auto* handle = static_cast<Handle*>(Handle::StaticClass()->NewObject());
    // No native record exists; the number stands in for one, and the recorders print it without
    // dereferencing it.
    handle->m_Ptr = reinterpret_cast<void*>(record);
    Handle::StaticClass()->GetFinalizer()(handle); // as the finaliser pump runs it
    EXPECT_EQ(reinterpret_cast<void*>(record), handle->m_Ptr) << "the handle keeps its record";
    // The finaliser has already been run by hand. Left enabled, it could run again later and log a
    // second release.
    Tarnix::Finalizers::Suppress(handle);
}
} // namespace

namespace EngineScriptsTest
{
// Outside the anonymous namespace, so that other test sources can call it. The names are given
// without the parameter list that the call sites carry.
void BindNotificationRecordingCalls()
{
    BindInternalCall("TrelmEngine.iOS.NotificationHelper::DestroyLocal", reinterpret_cast<const void*>(&RecordDestroyLocal));
    BindInternalCall("TrelmEngine.iOS.NotificationHelper::DestroyRemote", reinterpret_cast<const void*>(&RecordDestroyRemote));
}
} // namespace EngineScriptsTest

TEST(NotificationsTests, TheReferenceDateIsTheFirstOf2001InUtc)
{
    Tarnix::Image* core = Tarnix::Image::Find("TrelmEngine.CoreModule.dll");
    ASSERT_NE(nullptr, core);
    Tarnix::Class* local = core->FindClass("TrelmEngine.iOS", "LocalNotification");
    ASSERT_EQ(LocalNotification::StaticClass(), local);
    // Runs the type initialiser; without it the static could still be zero.
    local->EnsureInitialized();
    // 730485 days from 0001-01-01 to 2001-01-01, times 864000000000 ticks of 100 ns in a day.
    EXPECT_EQ(631139040000000000, LocalNotification::s_ReferenceDateTicks);
}

TEST(NotificationsTests, FinalisersReleaseTheirRecordZeroIncluded)
{
    s_Released.clear();
    Finalise<LocalNotification>(0);
    Finalise<RemoteNotification>(0);
    Finalise<LocalNotification>(0x1000);
    Finalise<RemoteNotification>(0x2000);
    // Finalise runs the finaliser on the spot, so the log order is the order of the calls.
    EXPECT_EQ((std::vector<std::string>{"local 0", "remote 0", "local 4096", "remote 8192"}), s_Released);
}
