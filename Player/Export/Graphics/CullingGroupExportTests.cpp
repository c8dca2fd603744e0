// TrelmEngine.CullingGroup through its internal calls: Dispose destroys the native group, the
// finaliser's call reports at once and leaves the destruction to the main thread's next frame,
// and a receiver without its native group is refused.
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Graphics/CullingGroupExport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Culling/CullingGroupManager.h"
#include "Scripts/Engine/Core/CullingGroup.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <thread>

using ExportTest::RaisedBy;
using ScriptCullingGroup = TrelmEngine::CullingGroup;

namespace
{
    class CullingGroupExportTests : public ExportTest::Fixture
    {
    protected:
        ScriptCullingGroup* MakeGroup()
        {
            auto* script = static_cast<ScriptCullingGroup*>(ScriptCullingGroup::StaticClass()->NewObject());
            CullingGroup* native = TRELM_NEW(CullingGroup, kMemCulling)();
            GetCullingGroupManagerPtr()->AddCullingGroup(*native);
            script->m_Ptr = native;
            return script;
        }
    };
}

TEST_F(CullingGroupExportTests, DisposeDestroysTheNativeGroupOnceAndThenRefuses)
{
    CullingGroupManager& manager = *GetCullingGroupManagerPtr();
    const size_t before = manager.GetGroups().size();
    ScriptCullingGroup* group = MakeGroup();
    EXPECT_EQ(before + 1, manager.GetGroups().size());
    group->Dispose();
    EXPECT_EQ(before, manager.GetGroups().size());
    EXPECT_EQ(nullptr, group->m_Ptr);
    EXPECT_EQ(ExportTest::kSelfRefused, RaisedBy([&] { group->Dispose(); }));
}

TEST_F(CullingGroupExportTests, AFinalisedGroupReportsAtOnceAndGoesAtTheNextFrame)
{
    CullingGroupManager& manager = *GetCullingGroupManagerPtr();
    const size_t before = manager.GetGroups().size();
    ScriptCullingGroup* group = MakeGroup();
    TestLogCapture log;
    std::thread finaliser([group] { group->Finalize(); });
    finaliser.join();
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_EQ("Culling group was not disposed. You have to call Dispose explicitly from the main thread.", log.Errors()[0]);
    EXPECT_EQ("Runtime/Export/Camera/CullingGroup.bindings", log.Files()[0]);
    EXPECT_EQ(70, log.Lines()[0]);
    EXPECT_EQ(before + 1, manager.GetGroups().size());
    // What the next frame's main-thread jobs run.
    manager.DestroyQueuedGroups();
    EXPECT_EQ(before, manager.GetGroups().size());
    // The collector must not finalise it a second time over the freed group.
    group->m_Ptr = nullptr;
}

TEST_F(CullingGroupExportTests, AReceiverWithoutItsNativeGroupIsRefused)
{
    auto* group = static_cast<ScriptCullingGroup*>(ScriptCullingGroup::StaticClass()->NewObject());
    group->m_Ptr = nullptr;
    EXPECT_EQ(ExportTest::kSelfRefused, RaisedBy([&] { group->Dispose(); }));
}
