#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/TestSupport/ScriptingBackend/ScriptingTestTypes.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GCHandle.h"

#include <gtest/gtest.h>

namespace
{
    // Makes the object in a frame of its own, so no stale copy stays in this frame's registers.
    __attribute__((noinline)) void AcquireWeakOnFreshObject(ScriptingGCHandle& handle)
    {
        handle.AcquireWeak(ScriptingTest::Derived::StaticClass()->NewObject());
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
    ScriptingGCHandle weak;
    AcquireWeakOnFreshObject(weak);
    ScriptingGCHandle strong;
    strong.AcquireStrong(ScriptingTest::Derived::StaticClass()->NewObject());
    // The conservative collector may see a stale copy on the stack; a few rounds clear it.
    for (int round = 0; round < 5 && weak.GetTarget() != nullptr; ++round)
        Tarnix::Collector::Collect();
    EXPECT_EQ(nullptr, weak.GetTarget());
    EXPECT_EQ(ScriptingGCHandle::kWeak, weak.GetWeakness());
    ASSERT_NE(nullptr, strong.GetTarget());
    EXPECT_EQ(ScriptingTest::Derived::StaticClass(), strong.GetTarget()->GetClass());
    weak.ReleaseAndClear();
    strong.ReleaseAndClear();
}
