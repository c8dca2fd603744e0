#include "Runtime/Transform/TransformAccessRegistry.h"

#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Two access arrays over the transforms 101 and 102; the second one maps its elements in
    // reverse, so a handle written at the element's own position would land on the wrong one.
    class TransformAccessRegistryTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            h = MakeTestHierarchy({ -1, 0 });
            first = TransformAccessArrayHandles{ firstAccesses, firstMap, 0 };
            second = TransformAccessArrayHandles{ secondAccesses, secondMap, 0 };
            registry.SetSystems(3, 5);
            registry.Add(101, &first, 0);
            registry.Add(102, &first, 1);
            registry.Add(101, &second, 0);
            registry.Add(102, &second, 1);
            firstAccesses[0] = secondAccesses[1] = TransformAccess{ h, 0 };
            firstAccesses[1] = secondAccesses[0] = TransformAccess{ h, 1 };
            h->m_HierarchyInterest[0] = (1u << 3) | (1u << 5) | (1u << 7);
        }
        void TearDown() override { TransformHierarchy::Destroy(h); }

        TransformHierarchy* h = nullptr;
        TransformAccess firstAccesses[2] = {};
        TransformAccess secondAccesses[2] = {};
        int32_t firstMap[2] = { 0, 1 };
        int32_t secondMap[2] = { 1, 0 };
        TransformAccessArrayHandles first{}, second{};
        TransformAccessRegistry registry;
    };
}

TEST_F(TransformAccessRegistryTest, StorageMovedRewritesEveryElementOfTheTransform)
{
    TransformHierarchy* other = MakeTestHierarchy({ -1, 0, 0 });
    registry.StorageMoved(101, TransformAccess{ other, 2 });
    EXPECT_EQ(firstAccesses[0].hierarchy, other);
    EXPECT_EQ(firstAccesses[0].index, 2u);
    EXPECT_EQ(secondAccesses[1].hierarchy, other); // element 0 of the reversed array
    EXPECT_EQ(secondAccesses[1].index, 2u);
    EXPECT_EQ(firstAccesses[1].hierarchy, h); // 102 untouched
    EXPECT_EQ(secondAccesses[0].hierarchy, h);
    EXPECT_EQ(first.dirty, 1);
    EXPECT_EQ(second.dirty, 1);
    TransformHierarchy::Destroy(other);
}

TEST_F(TransformAccessRegistryTest, DestroyedNullsTheHandlesDropsInterestAndForgetsTheTransform)
{
    registry.Destroyed(101);
    EXPECT_EQ(firstAccesses[0].hierarchy, nullptr);
    EXPECT_EQ(secondAccesses[1].hierarchy, nullptr);
    EXPECT_EQ(firstAccesses[1].hierarchy, h);
    EXPECT_EQ(h->m_HierarchyInterest[0], 1u << 7); // only the registry's two systems go
    EXPECT_EQ(registry.Count(101), 0u);
    EXPECT_EQ(registry.Count(102), 2u);

    // Later notifications for the forgotten transform change nothing.
    first.dirty = 0;
    registry.StorageMoved(101, TransformAccess{ h, 1 });
    registry.Destroyed(101);
    EXPECT_EQ(firstAccesses[0].hierarchy, nullptr);
    EXPECT_EQ(first.dirty, 0);
}

TEST_F(TransformAccessRegistryTest, RemoveTakesOnlyThatArrayElement)
{
    registry.Remove(102, &second, 1);
    registry.Remove(102, &second, 0); // not an entry: nothing
    EXPECT_EQ(registry.Count(102), 1u);
    registry.StorageMoved(102, TransformAccess{ h, 0 });
    EXPECT_EQ(firstAccesses[1].index, 0u);
    EXPECT_EQ(secondAccesses[0].index, 1u); // the removed element keeps its old handle
    EXPECT_EQ(second.dirty, 0);
}
