// The native side of a script batch renderer group's Destroy: the group's registry slot empties
// and the change count moves; a null handle, as after a group was disposed once, is ignored.
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"

#include <gtest/gtest.h>

namespace
{
    JobFence NoCulling(BatchRendererGroup&, BatchCullingContext&, const LODParameters&, void*) { return JobFence(); }

    using DestroyCall = void(void*);
}

TEST(BatchRendererGroupExportTests, DestroyEmptiesTheSlotAndANullHandleIsIgnored)
{
    DestroyCall* destroy = ExportTest::Resolve<DestroyCall>("TrelmEngine.Rendering.BatchRendererGroup::Destroy(System.IntPtr)");
    BatchRendererGroup* group = BatchRendererGroup::Create(&NoCulling, nullptr);
    ASSERT_NE(nullptr, group);
    const int32_t slot = group->GetSlot();
    ASSERT_EQ(group, BatchRendererGroup::GetRegistry()[slot]);
    const uint64_t changes = BatchRendererGroup::GetChangeCount();
    destroy(group);
    EXPECT_EQ(nullptr, BatchRendererGroup::GetRegistry()[slot]);
    EXPECT_EQ(changes + 1, BatchRendererGroup::GetChangeCount());
    destroy(nullptr);
    EXPECT_EQ(changes + 1, BatchRendererGroup::GetChangeCount()) << "nothing destroyed";
}
