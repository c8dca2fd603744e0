// The profiler-callbacks interface over the real profiler manager: the category and
// marker-creation limits, what the callbacks are handed, marker events and their removal with
// the records freed a frame later, and three threads emitting while others add and remove.
#include "Runtime/PluginInterface/PluginInterfaceProfilerCallbacks.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ProfilerCallbacksTesting
{
// Both markers are statics, so the pointers that event registrations are keyed on stay valid
// through every test here.
ProfilerMarker s_First(3, "PluginTest.First");
ProfilerMarker s_Second(3, "PluginTest.Second");

const PluginProfilerCallbacksTable& Table()
{
    return GetPluginProfilerCallbacks();
}

std::vector<TrelmProfilerCategoryDesc> s_Categories;
void OnCategory(const TrelmProfilerCategoryDesc* category, void*)
{
    // Copies the record, because the tests read the list after the callback has returned. Only the
    // name's pointer is copied, not its text.
    s_Categories.push_back(*category);
}

std::vector<std::string> s_Markers;
void OnMarker(const ProfilerMarker* marker, void*)
{
    s_Markers.push_back(marker->name);
}

std::vector<std::string> s_Events;
void OnEvent(const ProfilerMarker* marker, uint32_t eventType, const void*, uint32_t, void* userData)
{
    // Whatever is not a begin event is written as an end. The user data is read as text, so a
    // registration of this callback has to pass a terminated string: s_First with "a" gives
    // "PluginTest.First begin a".
    s_Events.push_back(std::string(marker->name) + (eventType == kProfilerMarkerEventBegin ? " begin " : " end ") + static_cast<const char*>(userData));
}

std::atomic<int> s_Counted{0};
void CountEvent(const ProfilerMarker*, uint32_t, const void*, uint32_t, void*)
{
    // The three emitter threads run this at the same time, hence the atomic. Relaxed order is
    // enough because no other data is published through the count.
    s_Counted.fetch_add(1, std::memory_order_relaxed);
}

void Frame()
{
    // Plays the part of one frame for the removed marker-event records: they are freed from this
    // callback list, not by the removal itself.
    GetProfilerManager()->InvokeThirdListCallbacks();
}

class PluginProfilerCallbacksTests : public testing::Test
{
protected:
    // Runs once for the whole suite, so the tests share one set of callback slots and one list of
    // pending records. Each test therefore removes what it added; a leftover would upset the
    // limits and exact counts checked by a later one.
    static void SetUpTestSuite() { RegisterRuntimeInitializeAndCleanup::RunInitializations(); }
    static void TearDownTestSuite() { RegisterRuntimeInitializeAndCleanup::RunCleanups(); }
};

TEST_F(PluginProfilerCallbacksTests, BothVersionsAreRegisteredAndTheThreadSlotsRefuse)
{
    const PluginInterfaceRegistryTable& registry = *GetPluginInterfaceRegistry();
    EXPECT_EQ(&Table(), registry.LookUpInterface(&kPluginProfilerCallbacksGUID));
    const auto* v2 = static_cast<const PluginProfilerCallbacksTableV2*>(registry.LookUpInterface(&kPluginProfilerCallbacksV2GUID));
    ASSERT_NE(nullptr, v2);
    // Version 2 starts with the version 1 table, and this compares a function in both rather than
    // the tables' addresses.
    EXPECT_EQ(Table().AddMarkerEventCallback, v2->v1.AddMarkerEventCallback);
    EXPECT_EQ(0, v2->Reserved0(nullptr, nullptr));
    EXPECT_EQ(0, v2->Reserved1(nullptr, nullptr));
    EXPECT_EQ(-1, Table().AddThreadCreatedCallback(nullptr, nullptr));
    EXPECT_EQ(-1, Table().RemoveThreadCreatedCallback(nullptr, nullptr));
}

TEST_F(PluginProfilerCallbacksTests, CategoryAndMarkerCreationCallbacksAreLimitedToFour)
{
    // Only the addresses matter. The same callback with five different user pointers makes five
    // distinct registrations.
    int users[5] = {};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, Table().AddCategoryCreatedCallback(&OnCategory, &users[i])) << i;
    EXPECT_EQ(-1, Table().AddCategoryCreatedCallback(&OnCategory, &users[4])) << "a fifth";
    EXPECT_EQ(-1, Table().RemoveCategoryCreatedCallback(&OnCategory, &users[4])) << "never added";
    EXPECT_EQ(0, Table().RemoveCategoryCreatedCallback(&OnCategory, &users[0]));
    // Cleared just before the add, since adding a callback is itself what reports the existing
    // categories; nothing else fills the list before the loop below.
    s_Categories.clear();
    EXPECT_EQ(0, Table().AddCategoryCreatedCallback(&OnCategory, &users[4])) << "a slot is free again";
    // Each category reaches the new registration with its record.
    bool found = false;
    for (const TrelmProfilerCategoryDesc& category : s_Categories)
        if (category.id == 28)
        {
            found = true;
            const ProfilerCategoryColorRGBA colour = ProfilerCategoryColor(28);
            // Packs red into the lowest byte and alpha into the highest: r 0x11, g 0x22, b 0x33, a
            // 0x44 give 0x44332211. Each part is widened to 32 unsigned bits before its shift.
            EXPECT_EQ(uint32_t(colour.r) | uint32_t(colour.g) << 8 | uint32_t(colour.b) << 16 | uint32_t(colour.a) << 24, category.rgbaColor);
            EXPECT_STREQ(ProfilerCategoryName(28), category.name);
            EXPECT_EQ(0, category.reserved);
        }
    EXPECT_TRUE(found);
    // Starts at 1 because users[0] is already removed; users[4] took over its slot, so four
    // registrations are left.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(0, Table().RemoveCategoryCreatedCallback(&OnCategory, &users[i]));

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, Table().AddMarkerCreatedCallback(&OnMarker, &users[i])) << i;
    EXPECT_EQ(-1, Table().AddMarkerCreatedCallback(&OnMarker, &users[4]));
    // Emptied after the four registrations, so that the list holds only what registering the new
    // marker reports.
    s_Markers.clear();
    ProfilerMarker* made = TRELM_NEW(ProfilerMarker, kMemProfiler)();
    // Category and name are filled in before RegisterMarker, because OnMarker reads the name
    // during that call.
    made->category = 3;
    made->name = "PluginTest.Made";
    GetProfilerManager()->RegisterMarker(made, false);
    EXPECT_EQ((std::vector<std::string>(4, "PluginTest.Made")), s_Markers) << "each of the four hears a new marker";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, Table().RemoveMarkerCreatedCallback(&OnMarker, &users[i]));
    // This differs from the category removal above, which answers -1 for a pair it does not hold.
    EXPECT_EQ(0, Table().RemoveMarkerCreatedCallback(&OnMarker, &users[0])) << "nothing matched: still 0";
}

TEST_F(PluginProfilerCallbacksTests, MarkerEventsReachTheirCallbackAndRemovedRecordsAreFreedAFrameLater)
{
    // Each marker gets its own text, so an event delivered to the wrong registration would show in
    // its last letter.
    char first[] = "a", second[] = "b";
    ASSERT_EQ(0, Table().AddMarkerEventCallback(&s_First, &OnEvent, first));
    ASSERT_EQ(0, Table().AddMarkerEventCallback(&s_Second, &OnEvent, second));
    EXPECT_EQ(-1, Table().AddMarkerEventCallback(nullptr, &OnEvent, first));
    s_Events.clear();
    s_First.Begin();
    s_First.End();
    s_Second.Begin();
    EXPECT_EQ((std::vector<std::string>{"PluginTest.First begin a", "PluginTest.First end a", "PluginTest.Second begin b"}), s_Events);

    // Null marker and null user data: every registration of the callback.
    EXPECT_EQ(0, Table().RemoveMarkerEventCallback(nullptr, &OnEvent, nullptr));
    EXPECT_EQ(-1, Table().RemoveMarkerEventCallback(nullptr, &OnEvent, nullptr)) << "nothing left";
    s_Events.clear();
    s_First.Begin();
    // Closes the s_Second begun before the removal. Its record is already out of use, so the end
    // must not be heard.
    s_Second.End();
    EXPECT_TRUE(s_Events.empty());
    // Both records are unlinked but still allocated, because an event in progress could be using
    // them. It takes two frames to bring the count to 0.
    EXPECT_EQ(2, GetPluginProfilerPendingRecordCount());
    Frame();
    EXPECT_EQ(2, GetPluginProfilerPendingRecordCount()) << "the frame they were removed in";
    Frame();
    EXPECT_EQ(0, GetPluginProfilerPendingRecordCount());
}

TEST_F(PluginProfilerCallbacksTests, ThreadsEmitWhileRegistrationsComeAndGo)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> emitters;
    for (int t = 0; t < 3; ++t)
        emitters.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed))
            {
                s_First.Begin();
                s_First.End();
            }
        });
    // Eight separate addresses let each removal below match its own record, as a removal for one
    // marker takes only the first match.
    int users[8] = {};
    for (int round = 0; round < 200; ++round)
    {
        for (int& user : users)
            ASSERT_EQ(0, Table().AddMarkerEventCallback(&s_First, &CountEvent, &user));
        for (int& user : users)
            ASSERT_EQ(0, Table().RemoveMarkerEventCallback(&s_First, &CountEvent, &user));
    }
    // A removed record may still be running on an emitter: it is kept through the frame (events
    // do not outlast the frame they began in), so the frames come once the emitters are done.
    stop.store(true);
    for (std::thread& thread : emitters)
        thread.join();
    // No frame ran during the rounds, so nothing has been freed and every removal still counts:
    // 200 rounds of 8 make 1600. The exact number also needs the earlier tests to have left no
    // record pending.
    EXPECT_EQ(200 * 8, GetPluginProfilerPendingRecordCount());
    Frame();
    Frame();
    EXPECT_EQ(0, GetPluginProfilerPendingRecordCount());
}
} // namespace ProfilerCallbacksTesting
