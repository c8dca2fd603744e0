#include "Runtime/Transform/TransformHasChanged.h"

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "Runtime/Transform/TransformValues.h"

#include <gtest/gtest.h>

namespace
{
    // The flag's system as the transform type registered it, with a root and a child that start
    // the way a loaded slot does: changed and interested in the flag's bit only.
    class TransformHasChangedTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            mask = GetTransformChangeDispatch().GetHasChangedMask();
            h = MakeTestHierarchy({ -1, 0 });
            for (uint32_t slot = 0; slot < 2; ++slot)
            {
                h->m_Changed[slot] = mask;
                h->m_Interest[slot] = mask;
            }
            h->m_ChangedAny = h->m_InterestAny = mask;
        }
        void TearDown() override
        {
            GetTransformChangeDispatch().DequeueHierarchy(*h);
            TransformHierarchy::Destroy(h);
        }

        TransformHierarchy* h = nullptr;
        uint64_t mask = 0;
    };
}

TEST_F(TransformHasChangedTest, RegistrationFollowsTheTransformTypes)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    const TypeRecord& transform = *Transform::GetTypeStatic();
    ASSERT_NE(mask, 0u);
    EXPECT_EQ(dispatch.GetTypeInterest(transform.runtimeTypeIndex) & mask, mask);
    EXPECT_EQ(dispatch.GetTypeInterest(transform.runtimeTypeIndex + transform.descendantCount) & mask, 0u);
    const uint64_t kinds = TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation | TransformChangeDispatch::kChangeScale;
    EXPECT_EQ(dispatch.GetSystemsForKinds(kinds) & mask, mask);
    EXPECT_EQ(dispatch.GetSystemsForKinds(TransformChangeDispatch::kChangeParent) & mask, 0u);
    EXPECT_STREQ(dispatch.GetSystemName(__builtin_ctzll(mask)), "gHasChangedDeprecatedSystem");
}

TEST_F(TransformHasChangedTest, ReadsTrueAfterLoadingAndOnlyTheSetterClearsIt)
{
    const TransformAccess root{ h, 0 }, child{ h, 1 };
    EXPECT_TRUE(GetTransformHasChanged(root));
    SetTransformHasChanged(root, false);
    SetTransformHasChanged(child, false);
    EXPECT_FALSE(GetTransformHasChanged(root));
    EXPECT_FALSE(GetTransformHasChanged(child));

    // A write raises the flag again in the slot and (through the subtree masks) below it.
    SetLocalRotation(root, Quaternionf(0, 1, 0, 0));
    EXPECT_TRUE(GetTransformHasChanged(root));
    EXPECT_TRUE(GetTransformHasChanged(child));
    // The flag alone never queues a hierarchy, and setting it by hand does not either.
    GetTransformChangeDispatch().QueueHierarchy(*h);
    EXPECT_EQ(h->m_QueueSlot, -1);
    SetTransformHasChanged(child, false);
    SetTransformHasChanged(child, true);
    EXPECT_TRUE(GetTransformHasChanged(child));
    EXPECT_NE(h->m_ChangedAny & mask, 0u);
    EXPECT_EQ(h->m_QueueSlot, -1);
}

TEST_F(TransformHasChangedTest, DispatchingOtherSystemsLeavesTheFlag)
{
    ScopedChangeSystem other("OtherSystem", TransformChangeDispatch::kChangeTranslation);
    other.InterestAll(*h);
    ASSERT_TRUE(SetLocalPosition(TransformAccess{ h, 1 }, Vector3f(1, 2, 3)));
    GetTransformChangeDispatch().QueueHierarchy(*h);
    ASSERT_GE(h->m_QueueSlot, 0);
    TransformChangeDispatch::AccessArray pairs;
    EXPECT_EQ(GetTransformChangeDispatch().GatherChanged(other.Bit(), pairs), 1u);
    EXPECT_TRUE(GetTransformHasChanged(TransformAccess{ h, 1 }));
    EXPECT_EQ(h->m_QueueSlot, -1); // only the flag is left
}

TEST(TransformHasChangedTests, UnregisteringClearsTheMask)
{
    const TypeRecord& transform = *Transform::GetTypeStatic();
    UnregisterTransformHasChangedSystem();
    EXPECT_EQ(GetTransformChangeDispatch().GetHasChangedMask(), 0u);
    EXPECT_EQ(GetTransformChangeDispatch().GetTypeInterest(transform.runtimeTypeIndex), 0u);
    ASSERT_TRUE(RegisterTransformHasChangedSystem(transform)); // as the type initialiser left it
    EXPECT_NE(GetTransformChangeDispatch().GetHasChangedMask(), 0u);
}
