#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GCHandle.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int kWeakHandles = 32;

    // Makes the objects in a frame of their own, so no stale copy stays in the test's registers.
    __attribute__((noinline)) void AcquireWeakOnFreshObjects(ScriptingGCHandle* handles)
    {
        for (int i = 0; i < kWeakHandles; ++i)
            handles[i].AcquireWeak(ScriptingTest::Derived::StaticClass()->NewObject());
    }

    // Reads the targets in a frame of its own: a target read in the test's frame could linger
    // there and keep its object through the next collection.
    __attribute__((noinline)) int CountLiveTargets(const ScriptingGCHandle* handles)
    {
        int live = 0;
        for (int i = 0; i < kWeakHandles; ++i)
            live += handles[i].GetTarget() != nullptr;
        return live;
    }
}

TEST(ScriptingGCHandleTests, FreshAndReleasedRecordsHoldNothing)
{
    ScriptingGCHandle handle;
    EXPECT_FALSE(handle.HasHandle());
    EXPECT_EQ(ScriptingGCHandle::kNoHandle, handle.GetHandle());
    handle.ReleaseAndClear();
    EXPECT_EQ(ScriptingGCHandle::kNoHandle, handle.GetHandle());
    EXPECT_EQ(ScriptingGCHandle::kNone, handle.GetWeakness());
    EXPECT_EQ(nullptr, handle.GetTarget());

    // A null object takes no handle; an earlier strong target is not read back.
    const uint32_t handles = Tarnix::GCHandle::GetCount();
    ScriptingObjectPtr object = ScriptingTest::Derived::StaticClass()->NewObject();
    handle.AcquireStrong(object);
    EXPECT_EQ(object, handle.GetTarget());
    handle.ReleaseAndClear();
    handle.Acquire(nullptr, ScriptingGCHandle::kStrong);
    EXPECT_EQ(ScriptingGCHandle::kStrong, handle.GetWeakness());
    EXPECT_EQ(nullptr, handle.GetTarget());
    EXPECT_EQ(handles, Tarnix::GCHandle::GetCount());
}

TEST(ScriptingGCHandleTests, StrongKeepsAndWeakLosesItsObjectAcrossACollection)
{
    ScriptingGCHandle weak[kWeakHandles];
    AcquireWeakOnFreshObjects(weak);
    ScriptingGCHandle strong;
    strong.AcquireStrong(ScriptingTest::Derived::StaticClass()->NewObject());
    ASSERT_EQ(kWeakHandles, CountLiveTargets(weak)) << "alive before the collection";
    for (int round = 0; round < 3; ++round)
        Tarnix::Collector::Collect();
    // The collector scans the stack conservatively: a stale word may keep one or two by
    // chance, never most.
    EXPECT_LE(CountLiveTargets(weak), 4);
    EXPECT_EQ(ScriptingGCHandle::kWeak, weak[0].GetWeakness());
    ASSERT_NE(nullptr, strong.GetTarget());
    EXPECT_EQ(ScriptingTest::Derived::StaticClass(), strong.GetTarget()->GetClass());
    for (ScriptingGCHandle& handle : weak)
        handle.ReleaseAndClear();
    strong.ReleaseAndClear();
}
