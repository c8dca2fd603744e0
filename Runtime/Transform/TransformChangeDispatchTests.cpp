/*
 * Exercises the two change dispatchers: registration limits, gathering, batches, parallel jobs,
 * queue upkeep, kind masks, type interest and hierarchy notifications. Most tests take one path:
 * register a system, build a hierarchy, give its slots interest, write a position, queue the
 * hierarchy, gather, and compare slots. The order matters, since a write raises bits only for
 * systems the slot is already interested in, and gathering sees only queued hierarchies. Apart
 * from the registration test they use the shared dispatchers, so each must unregister its systems
 * and destroy its hierarchies, or its bits and queue entries would reach the next test.
 */
#include "Runtime/Transform/TransformChangeDispatch.h"

#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "Runtime/Transform/TransformValues.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace
{
    // Keeps only h's pairs and sorts them, so expectations can list slots in ascending order
    // without relying on delivery order.
    std::vector<int32_t> SlotsOf(const TransformChangeDispatch::AccessArray& pairs, const TransformHierarchy* h)
    {
        std::vector<int32_t> slots;
        for (const TransformAccess& a : pairs)
        {
            if (a.hierarchy == h)
                slots.push_back(int32_t(a.index));
        }
        std::sort(slots.begin(), slots.end());
        return slots;
    }

    // Jobs may report at the same time, so lock guards both containers; the tests read them
    // without it once DispatchChanges has returned.
    struct BatchLog
    {
        std::mutex lock;
        std::vector<int> counts;
        std::set<int> jobs;
    };

    void LogBatch(void* userData, int jobIndex, const TransformAccess*, const uint64_t*, int count)
    {
        BatchLog& log = *static_cast<BatchLog*>(userData);
        std::lock_guard<std::mutex> guard(log.lock);
        log.counts.push_back(count);
        log.jobs.insert(jobIndex);
    }
}

TEST(TransformChangeDispatchTests, RegistrationLimits)
{
    TransformChangeDispatch dispatch;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(dispatch.RegisterSystem("System", TransformChangeDispatch::kChangeTranslation), i);
    {
        TestLogCapture log;
        EXPECT_EQ(dispatch.RegisterSystem("One too many", TransformChangeDispatch::kChangeTranslation), -1);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0], "Only up to 64 systems are supported in TransformChangeDispatch");
    }
    int32_t bit = 5;
    dispatch.UnregisterSystem(&bit);
    EXPECT_EQ(bit, -1);
    // Unregistering wrote -1 into bit, so this second call must do nothing: the mask checked next
    // lacks bit 5 and no other.
    dispatch.UnregisterSystem(&bit);
    EXPECT_EQ(dispatch.GetSystemsForKinds(TransformChangeDispatch::kChangeTranslation), ~(uint64_t(1) << 5));
    // The freed index 5 is handed out again. The type range starts at 10 and holds 3 types, 10 to
    // 12, so 13 is the first one outside.
    EXPECT_EQ(dispatch.RegisterSystemForTypes("Typed", 10, 3, TransformChangeDispatch::kChangeRotation), 5);
    EXPECT_EQ(dispatch.GetTypeSystems(), uint64_t(1) << 5);
    EXPECT_EQ(dispatch.GetTypeInterest(12), uint64_t(1) << 5);
    EXPECT_EQ(dispatch.GetTypeInterest(13), 0u);

    TransformHierarchyChangeDispatch hierarchyDispatch;
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(hierarchyDispatch.RegisterSystem("System", TransformHierarchyChangeDispatch::kHierarchyDestroyed, [](const TransformAccess*, uint32_t) {}), i);
    TestLogCapture log;
    EXPECT_EQ(hierarchyDispatch.RegisterSystem("One too many", 1, [](const TransformAccess*, uint32_t) {}), -1);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "TransformHierarchyChangeDispatch only supports up to 31 systems");
}

TEST(TransformChangeDispatchTests, GatherDeliversTheWrittenSlotAndItsSubtreeOnce)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    ScopedChangeSystem system("TestTranslation", TransformChangeDispatch::kChangeTranslation);
    // root { A { C, D }, B }
    TransformHierarchy* h = MakeTestHierarchy({ -1, 0, 1, 1, 0 });
    // Slots are numbered depth-first: root 0, A 1, C 2, D 3, B 4. A's subtree is therefore slots 1
    // to 3.
    system.InterestAll(*h);
    TransformChangeDispatch::AccessArray pairs;

    // Slot 1 already holds zero, so the setter reports no change and raises no bit.
    EXPECT_FALSE(SetLocalPosition(TransformAccess{ h, 1 }, Vector3f::zero));
    dispatch.QueueHierarchy(*h);
    EXPECT_EQ(h->m_QueueSlot, -1) << "nothing raised, nothing queued";
    EXPECT_EQ(dispatch.GatherChanged(system.Bit(), pairs), 0u);

    EXPECT_TRUE(SetLocalPosition(TransformAccess{ h, 1 }, Vector3f(1, 0, 0)));
    dispatch.QueueHierarchy(*h);
    EXPECT_GE(h->m_QueueSlot, 0);
    // Moving A raises the bit in A, C and D, whose world positions all follow it; root and B stay
    // out.
    EXPECT_EQ(dispatch.GatherChanged(system.Bit(), pairs), 3u);
    EXPECT_EQ(SlotsOf(pairs, h), (std::vector<int32_t>{ 1, 2, 3 }));
    EXPECT_EQ(h->m_QueueSlot, -1) << "nothing left: the hierarchy leaves the queue";
    EXPECT_EQ(dispatch.GatherChanged(system.Bit(), pairs), 0u) << "the second dispatch delivers nothing";
    EXPECT_FALSE(dispatch.AnyChanged(system.Mask()));

    SetLocalPosition(TransformAccess{ h, 4 }, Vector3f(0, 1, 0));
    dispatch.QueueHierarchy(*h);
    EXPECT_TRUE(dispatch.AnyChanged(system.Mask()));
    EXPECT_FALSE(dispatch.AnyChanged(system.Mask())) << "AnyChanged consumes the bits";
    TransformHierarchy::Destroy(h);
}

TEST(TransformChangeDispatchTests, OtherSystemsKeepTheHierarchyQueued)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    ScopedChangeSystem first("TestFirst", TransformChangeDispatch::kChangeTranslation);
    ScopedChangeSystem second("TestSecond", TransformChangeDispatch::kChangeTranslation);
    TransformHierarchy* h = MakeTestHierarchy({ -1, 0 });
    first.InterestAll(*h);
    second.InterestAll(*h);
    SetLocalPosition(TransformAccess{ h, 0 }, Vector3f(1, 2, 3));
    dispatch.QueueHierarchy(*h);
    TransformChangeDispatch::AccessArray pairs;
    TransformChangeDispatch::MaskArray masks;
    EXPECT_EQ(dispatch.GatherChangedWithMasks(first.Mask(), pairs, masks), 2u);
    // Masks run parallel to the pairs and hold only the bits asked for: second's bit is raised in
    // both slots too, but is not reported.
    EXPECT_EQ(masks, (TransformChangeDispatch::MaskArray{ first.Mask(), first.Mask() }));
    ASSERT_EQ(dispatch.GetChangedHierarchies().size(), 1u);
    EXPECT_EQ(h->m_QueueSlot, 0);
    EXPECT_EQ(dispatch.GatherChanged(second.Bit(), pairs), 2u);
    EXPECT_TRUE(dispatch.GetChangedHierarchies().empty());
    TransformHierarchy::Destroy(h);
}

TEST(TransformChangeDispatchTests, FullBatchesOfThirtyTwo)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    ScopedChangeSystem system("TestBatches", TransformChangeDispatch::kChangeTranslation);
    // A root with 63 direct children: moving the root raises 64 slots, which fill two batches of
    // 32 exactly.
    std::vector<int32_t> parents(64, 0);
    parents[0] = -1;
    TransformHierarchy* h = MakeTestHierarchy(parents);
    system.InterestAll(*h);
    SetLocalPosition(TransformAccess{ h, 0 }, Vector3f(1, 0, 0));
    dispatch.QueueHierarchy(*h);
    BatchLog log;
    dispatch.DispatchChanges(system.Mask(), LogBatch, &log);
    EXPECT_EQ(log.counts, (std::vector<int>{ 32, 32 }));
    TransformHierarchy::Destroy(h);
}

TEST(TransformChangeDispatchTests, ManyHierarchiesAreGatheredByParallelJobs)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    ScopedChangeSystem moved("TestMoved", TransformChangeDispatch::kChangeTranslation);
    ScopedChangeSystem other("TestOther", TransformChangeDispatch::kChangeTranslation);
    std::vector<TransformHierarchy*> hierarchies;
    for (int i = 0; i < 40; ++i)
    {
        TransformHierarchy* h = MakeTestHierarchy({ -1, 0, 0 });
        moved.InterestAll(*h);
        if (i % 3 == 0)
            other.InterestAll(*h); // keeps these queued after the first gathering
        // i + 1 keeps the position away from zero. With plain i the first write would change
        // nothing, and 117 slots would arrive instead of 120.
        SetLocalPosition(TransformAccess{ h, 0 }, Vector3f(float(i + 1), 0, 0));
        dispatch.QueueHierarchy(*h);
        hierarchies.push_back(h);
    }
    BatchLog log;
    dispatch.DispatchChanges(moved.Mask(), LogBatch, &log);
    EXPECT_EQ(log.jobs.size(), 10u) << "2 x 4 workers + 2 ranges";
    int delivered = 0;
    // How slots fall into batches depends on the ranges, so only the sum is checked: 40
    // hierarchies of 3 slots make 120.
    for (int count : log.counts)
        delivered += count;
    EXPECT_EQ(delivered, 120);

    // The list was compacted: exactly the kept hierarchies, each knowing its position.
    const TransformChangeDispatch::HierarchyList& list = dispatch.GetChangedHierarchies();
    // other is interested where i is 0, 3, ... 39, which makes 14 hierarchies that still have bits
    // to collect.
    EXPECT_EQ(list.size(), 14u);
    // Compaction moves entries forward, so each moved hierarchy needs its m_QueueSlot rewritten; a
    // stale one would point to another hierarchy's entry.
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->m_QueueSlot, int32_t(i));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(hierarchies[i]->m_QueueSlot >= 0, i % 3 == 0) << i;

    TransformChangeDispatch::AccessArray pairs;
    // 14 kept hierarchies with 3 slots each give 42. list is a reference, so the check below sees
    // the emptied queue.
    EXPECT_EQ(dispatch.GatherChanged(other.Bit(), pairs), 42u);
    EXPECT_TRUE(list.empty());
    for (TransformHierarchy* h : hierarchies)
        TransformHierarchy::Destroy(h);
}

TEST(TransformChangeDispatchTests, DestroyedHierarchyLeavesTheQueue)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    ScopedChangeSystem system("TestDestroy", TransformChangeDispatch::kChangeTranslation);
    TransformHierarchy* a = MakeTestHierarchy({ -1 });
    TransformHierarchy* b = MakeTestHierarchy({ -1 });
    for (TransformHierarchy* h : { a, b })
    {
        system.InterestAll(*h);
        SetLocalPosition(TransformAccess{ h, 0 }, Vector3f(1, 0, 0));
        dispatch.QueueHierarchy(*h);
    }
    // a was queued first, so b has to move from entry 1 to entry 0 and learn its new position.
    TransformHierarchy::Destroy(a);
    ASSERT_EQ(dispatch.GetChangedHierarchies().size(), 1u);
    EXPECT_EQ(dispatch.GetChangedHierarchies()[0], b);
    EXPECT_EQ(b->m_QueueSlot, 0);
    TransformHierarchy::Destroy(b);
    EXPECT_TRUE(dispatch.GetChangedHierarchies().empty());
}

TEST(TransformChangeDispatchTests, HierarchiesTakeTheKindMasksAtCreationAndInterestChanges)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    const TransformKindMasks* before = dispatch.GetKindMasks();
    ASSERT_NE(before, nullptr);
    TransformHierarchy* older = MakeTestHierarchy({ -1 });
    TransformHierarchy* newer = nullptr;
    {
        ScopedChangeSystem moved("TestKindsMoved", TransformChangeDispatch::kChangeTranslation);
        ScopedChangeSystem scaled("TestKindsScaled", TransformChangeDispatch::kChangeScale);
        newer = MakeTestHierarchy({ -1 });
        // Other systems may already be registered in the shared dispatch, so the masks are
        // narrowed to the two under test before comparing.
        EXPECT_EQ(newer->m_Kinds->translation & (moved.Mask() | scaled.Mask()), moved.Mask());
        EXPECT_EQ(newer->m_Kinds->scale & (moved.Mask() | scaled.Mask()), scaled.Mask());
        // Made before the systems: nothing raised for them until its interest changes.
        older->m_Interest[0] |= moved.Mask();
        // The interest bit was set directly in the slot, so older still has the kind masks from
        // its creation, and the write raises nothing for moved.
        SetLocalPosition(TransformAccess{ older, 0 }, Vector3f(1, 0, 0));
        EXPECT_EQ(older->m_Changed[0] & moved.Mask(), 0u);
        // Going through InterestAll makes older take the current record; the same pointer, not
        // just equal contents, is what the next check asks for.
        moved.InterestAll(*older);
        EXPECT_EQ(older->m_Kinds, newer->m_Kinds);
        SetLocalPosition(TransformAccess{ older, 0 }, Vector3f(2, 0, 0));
        EXPECT_EQ(older->m_Changed[0] & moved.Mask(), moved.Mask());
    }
    // Both gone again: the first record is current once more, and the hierarchies keep theirs.
    EXPECT_EQ(dispatch.GetKindMasks(), before);
    TransformHierarchy* last = MakeTestHierarchy({ -1 });
    EXPECT_EQ(last->m_Kinds, before);
    EXPECT_NE(newer->m_Kinds, before);
    EXPECT_NE(newer->m_Kinds->translation & ~before->translation, 0u);
    TransformHierarchy::Destroy(last);
    TransformHierarchy::Destroy(newer);
    TransformHierarchy::Destroy(older);
}

TEST(TransformChangeDispatchTests, TypeInterestFollowsComponents)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    int32_t typed = dispatch.RegisterSystemForTypes("TestTyped", 40, 2, TransformChangeDispatch::kChangeTranslation);
    ScopedChangeSystem plain("TestPlain", TransformChangeDispatch::kChangeTranslation);
    TransformHierarchy* h = MakeTestHierarchy({ -1 });
    plain.InterestAll(*h);
    dispatch.AddComponentTypeInterest(*h, 0, 41);
    EXPECT_TRUE(dispatch.IsSystemInterested(*h, 0, typed));
    SetLocalPosition(TransformAccess{ h, 0 }, Vector3f(1, 0, 0));
    // The component left: interest recomputed from the rest, raised bits of the typed system dropped.
    const uint32_t remaining[] = { 7 };
    // Type 7 is outside the typed range of 40 and 41. plain's interest came from InterestAll, not
    // from a type, so the recomputation must keep it and its raised bit.
    dispatch.RecomputeTypeInterest(*h, 0, remaining, 1);
    EXPECT_FALSE(dispatch.IsSystemInterested(*h, 0, typed));
    EXPECT_TRUE(dispatch.IsSystemInterested(*h, 0, plain.Bit()));
    EXPECT_EQ(h->m_Changed[0], plain.Mask());
    dispatch.UnregisterSystem(&typed);
    TransformHierarchy::Destroy(h);
}

namespace
{
    // The callback gets no user data, so the results go into globals. gNotified holds the pairs of
    // the last call only, while gCalls counts them all.
    std::vector<TransformAccess> gNotified;
    int gCalls = 0;
    void RecordNotification(const TransformAccess* pairs, uint32_t count)
    {
        ++gCalls;
        gNotified.assign(pairs, pairs + count);
    }
}

TEST(TransformChangeDispatchTests, HierarchyNotificationsReachInterestedSlots)
{
    TransformHierarchyChangeDispatch& dispatch = GetTransformHierarchyChangeDispatch();
    int32_t system = dispatch.RegisterSystem("TestChildren", TransformHierarchyChangeDispatch::kHierarchyChildrenChanged, RecordNotification);
    // root { A { C, D }, B }
    TransformHierarchy* h = MakeTestHierarchy({ -1, 0, 1, 1, 0 });
    dispatch.SetSystemInterested(*h, 0, system, true);
    gCalls = 0;
    // C's ancestors are A and root. Only root is interested, so one call with one pair arrives.
    dispatch.NotifyAncestors(*h, 2, TransformHierarchyChangeDispatch::kHierarchyChildrenChanged);
    ASSERT_EQ(gCalls, 1);
    ASSERT_EQ(gNotified.size(), 1u);
    EXPECT_EQ(gNotified[0].index, 0u);

    dispatch.NotifyAncestors(*h, 2, TransformHierarchyChangeDispatch::kHierarchyDestroyed);
    EXPECT_EQ(gCalls, 1) << "other kinds do not reach the system";
    dispatch.SetSystemInterested(*h, 3, system, true);
    dispatch.SetSystemInterested(*h, 4, system, true);
    // A's subtree is slots 1 to 3. D at 3 is interested; B at 4 is too, but lies outside and must
    // not be reported.
    dispatch.NotifySubtree(*h, 1, TransformHierarchyChangeDispatch::kHierarchyChildrenChanged);
    ASSERT_EQ(gNotified.size(), 1u);
    EXPECT_EQ(gNotified[0].index, 3u);
    dispatch.NotifySingle(*h, 4, TransformHierarchyChangeDispatch::kHierarchyChildrenChanged);
    EXPECT_EQ(gNotified[0].index, 4u);
    EXPECT_EQ(gCalls, 3);
    dispatch.UnregisterSystem(&system);
    TransformHierarchy::Destroy(h);
}
