/*
 * Checks the slot storage of a transform hierarchy by reading its arrays directly, and the scale
 * classification that goes with it. Trees come from MakeTestHierarchy as a list of parents, where
 * entry i is the parent of slot i and -1 marks the root. Used and free slots form separate chains
 * through the same next and previous links, so the tests compare whole chains as lists of slots.
 * Linking, parents and subtree sizes are separate steps that a caller has to combine, and the
 * relinking tests show in which way. Each hierarchy made here is also destroyed by its test.
 */
#include "Runtime/Transform/TransformHierarchy.h"

#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformScaleKind.h"
#include "Runtime/Transform/TransformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Slots = std::vector<int32_t>;

namespace
{
    Slots Parents(const TransformHierarchy& h, const Slots& slots)
    {
        Slots out;
        for (int32_t s : slots)
            out.push_back(h.m_Parent[s]);
        return out;
    }

    Slots Sizes(const TransformHierarchy& h, const Slots& slots)
    {
        Slots out;
        // Cast to signed, so that sizes compare with the same list type as slots and parents.
        for (int32_t s : slots)
            out.push_back(int32_t(h.m_SubtreeSize[s]));
        return out;
    }
}

TEST(TransformHierarchyTests, FreshHierarchyChainsEverySlotAsFree)
{
    TransformHierarchy* h = TransformHierarchy::Create(4, kMemTransform);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->m_Capacity, 4u);
    EXPECT_EQ(FreeChainOf(*h), (Slots{ 0, 1, 2, 3 }));
    EXPECT_EQ((Slots{ h->Prev()[0], h->Prev()[1], h->Prev()[2], h->Prev()[3] }), (Slots{ -1, 0, 1, 2 }));
    EXPECT_EQ(h->m_QueueSlot, -1);
    EXPECT_EQ(h->m_ChangedAny, 0u);
    EXPECT_EQ(h->m_InterestAny, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h->m_Local) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h->m_Changed) % 8, 0u);
    // The second argument is the last slot to reserve, not a count: 1 takes slots 0 and 1.
    ReserveFront(*h, 1);
    EXPECT_EQ(UsedChain(*h), (Slots{ 0, 1 }));
    EXPECT_EQ(FreeChainOf(*h), (Slots{ 2, 3 }));
    // The free chain's new head must lose its link back to slot 1, which is now in use.
    EXPECT_EQ(h->Prev()[2], -1);
    TransformHierarchy::Destroy(h);
    TransformHierarchy::Destroy(nullptr);
}

// One-transform hierarchies share an arena of blocks: one made in a slot another gave back starts
// as fresh as one made in new memory, its arrays inside its own block.
TEST(TransformHierarchyTests, OneTransformHierarchiesMadeAgainStartFresh)
{
    std::vector<TransformHierarchy*> made;
    for (int i = 0; i < 600; ++i)
    {
        TransformHierarchy* h = TransformHierarchy::Create(1, kMemTransform);
        ASSERT_NE(h, nullptr);
        ReserveFront(*h, 0);
        // Non-zero values in the fields checked below, so that anything left over in a reused
        // block would show.
        h->m_Changed[0] = ~uint64_t(0);
        h->m_Interest[0] = ~uint64_t(0);
        h->m_HierarchyInterest[0] = ~0u;
        h->m_ScaleKind[0] = 3;
        h->m_ChangedAny = 1;
        made.push_back(h);
    }
    // Frees every second one, 300 of 600, so that the freed blocks lie among hierarchies still in
    // use.
    for (size_t i = 0; i < made.size(); i += 2)
        TransformHierarchy::Destroy(made[i]);
    for (size_t i = 0; i < made.size(); i += 2)
    {
        TransformHierarchy* h = TransformHierarchy::Create(1, kMemTransform);
        ASSERT_NE(h, nullptr);
        made[i] = h;
        EXPECT_EQ(h->m_Capacity, 1u);
        EXPECT_EQ(FreeChainOf(*h), (Slots{ 0 }));
        EXPECT_EQ(h->m_Parent[0], -1);
        EXPECT_EQ(h->m_Changed[0], 0u);
        EXPECT_EQ(h->m_Interest[0], 0u);
        EXPECT_EQ(h->m_HierarchyInterest[0], 0u);
        EXPECT_EQ(h->m_ScaleKind[0], 0);
        EXPECT_EQ(h->m_ChangedAny, 0u);
        EXPECT_EQ(h->m_QueueSlot, -1);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(h->m_Local) % 16, 0u);
        const char* block = reinterpret_cast<const char*>(h);
        const char* last = reinterpret_cast<const char*>(h->m_ScaleKind);
        EXPECT_TRUE(last > block && last < block + 512);
    }
    for (TransformHierarchy* h : made)
        TransformHierarchy::Destroy(h);
}

TEST(TransformHierarchyTests, FiveNodeDepthFirstLayout)
{
    // root { A { C, D }, B }
    TransformHierarchy* h = MakeTestHierarchy({ -1, 0, 1, 1, 0 });
    EXPECT_EQ(h->m_Capacity, 5u);
    EXPECT_EQ((Slots{ h->m_Next[0], h->m_Next[1], h->m_Next[2], h->m_Next[3], h->m_Next[4] }), (Slots{ 1, 2, 3, 4, -1 }));
    // A size counts the slot itself: A has 1 + 2 = 3, the root all 5.
    EXPECT_EQ(Sizes(*h, { 0, 1, 2, 3, 4 }), (Slots{ 5, 3, 1, 1, 1 }));
    EXPECT_EQ(h->m_FreeHead, -1);
    TransformHierarchy::Destroy(h);
}

TEST(TransformHierarchyTests, CopySubtreeTakesSlotsFromTheFreeChainInOrder)
{
    // Source: root { A { C, D }, B }; copy A's subtree (3 slots).
    TransformHierarchy* src = MakeTestHierarchy({ -1, 0, 1, 1, 0 });
    // Markers to follow through the copy: source slots 1, 2, 3 become 5, 6, 7, so the translation
    // should turn up in slot 6 and the masks in slot 7.
    src->m_Local[2].t = Vector3f(2, 0, 0);
    src->m_Interest[3] = 0x6;
    src->m_Changed[3] = 0x2;
    // Destination with 5 used slots and the free chain 5, 6, 7, 8.
    TransformHierarchy* dst = MakeTestHierarchy({ -1, 0, 0, 0, 0 }, 4);
    ASSERT_EQ(FreeChainOf(*dst), (Slots{ 5, 6, 7, 8 }));

    TransformSlotRange copied = CopySubtree(*src, 1, *dst, false, 0, 0x4, 0);
    EXPECT_EQ(copied.first, 5);
    EXPECT_EQ(copied.last, 7);
    // The copy is a chain of its own, ended by -1 on both sides and with no parent at its top. It
    // is not yet part of the destination's tree.
    EXPECT_EQ((Slots{ dst->m_Next[5], dst->m_Next[6], dst->m_Next[7] }), (Slots{ 6, 7, -1 }));
    EXPECT_EQ(dst->Prev()[5], -1);
    EXPECT_EQ(dst->m_FreeHead, 8);
    EXPECT_EQ(dst->Prev()[8], -1);
    EXPECT_EQ(Sizes(*dst, { 5, 6, 7 }), (Slots{ 3, 1, 1 }));
    EXPECT_EQ(Parents(*dst, { 5, 6, 7 }), (Slots{ -1, 5, 5 }));
    EXPECT_EQ(dst->m_Local[6].t, Vector3f(2, 0, 0));
    // Changed = new interest & (source changed | extra).
    EXPECT_EQ(dst->m_Changed[7], 0x6u);
    EXPECT_EQ(dst->m_ChangedAny & 0x6u, 0x6u);
    EXPECT_EQ(dst->m_InterestAny & 0x6u, 0x6u);

    // Masked (cloning) keeps only the given interests.
    TransformHierarchy* fresh = TransformHierarchy::Create(3, kMemTransform);
    // Source slot 3 lands in slot 2 here. Its interest 0x6 is cut to 0x2 by the mask, and its
    // changed bit 0x2 lies within that.
    CopyTree(*src, 1, *fresh, true, 0x2, 0, 0);
    EXPECT_EQ(fresh->m_Interest[2], 0x2u);
    EXPECT_EQ(fresh->m_Changed[2], 0x2u);
    EXPECT_EQ(UsedChain(*fresh), (Slots{ 0, 1, 2 }));
    EXPECT_EQ(fresh->m_FreeHead, -1);
    TransformHierarchy::Destroy(fresh);
    TransformHierarchy::Destroy(dst);
    TransformHierarchy::Destroy(src);
}

TEST(TransformHierarchyTests, RelinkingChainsLeavesSubtreeSizesToAddSubtreeSize)
{
    // root { A { C, D }, B }: move A's subtree behind B (still under root).
    TransformHierarchy* h = MakeTestHierarchy({ -1, 0, 1, 1, 0 });
    // Arguments are the first and last slot of the run. LinkChain below takes the slot to insert
    // behind ahead of these two.
    UnlinkChain(*h, 1, 3);
    EXPECT_EQ(UsedChain(*h), (Slots{ 0, 4 }));
    LinkChain(*h, 4, 1, 3);
    EXPECT_EQ(UsedChain(*h), (Slots{ 0, 4, 1, 2, 3 }));
    EXPECT_EQ(Sizes(*h, { 0, 1, 2, 3, 4 }), (Slots{ 5, 3, 1, 1, 1 }));
    // Re-parent A under B: sizes change only along the two ancestor paths.
    AddSubtreeSize(*h, 0, -3);
    h->m_Parent[1] = 4;
    AddSubtreeSize(*h, 4, 3);
    EXPECT_EQ(Sizes(*h, { 0, 1, 2, 3, 4 }), (Slots{ 5, 3, 1, 1, 4 }));
    // Free C and D.
    UnlinkChain(*h, 2, 3);
    // A now hangs under B, so the climb passes A (3 to 1), B (4 to 2) and the root (5 to 3).
    AddSubtreeSize(*h, 1, -2);
    FreeChain(*h, 2, 3);
    EXPECT_EQ(UsedChain(*h), (Slots{ 0, 4, 1 }));
    EXPECT_EQ(FreeChainOf(*h), (Slots{ 2, 3 }));
    EXPECT_EQ(Sizes(*h, { 0, 4, 1 }), (Slots{ 3, 2, 1 }));
    TransformHierarchy::Destroy(h);
}

TEST(TransformHierarchyTests, RaisedChangesFollowTheChainWhereItLeavesSlotOrder)
{
    ScopedChangeSystem own("TestOwn", TransformChangeDispatch::kChangeLocal);
    ScopedChangeSystem below("TestBelow", TransformChangeDispatch::kChangeTranslation);
    // Never given any interest below, so its bit must not reach any slot's changed mask.
    ScopedChangeSystem nobody("TestNobody", TransformChangeDispatch::kChangeTranslation);
    // root { B { A { C, D } } }, slots 0, 4, 1, 2, 3 along the chain.
    TransformHierarchy* h = MakeTestHierarchy({ -1, 0, 1, 1, 0 });
    UnlinkChain(*h, 1, 3);
    LinkChain(*h, 4, 1, 3);
    AddSubtreeSize(*h, 0, -3);
    h->m_Parent[1] = 4;
    AddSubtreeSize(*h, 4, 3);
    own.InterestAll(*h);
    below.InterestAll(*h);
    using Masks = std::vector<uint64_t>;
    // Masks in slot order, not in chain order.
    auto changed = [h] { return Masks(h->m_Changed, h->m_Changed + 5); };
    const uint64_t O = own.Mask(), T = below.Mask();

    // The written slot gets the first mask, the slots below it the second, each cut to the slot's
    // own interest. Slots 1 to 3 lie below slot 4 here, so a walk by rising slot number would miss
    // them.
    RaiseChanges(*h, 4, O, T | nobody.Mask());
    EXPECT_EQ(changed(), (Masks{ 0, T, T, T, O }));
    EXPECT_EQ(h->m_ChangedAny, O | T);
    // Bits add up: slot 1 keeps T from the first call and gains O.
    RaiseChanges(*h, 1, O, T);
    EXPECT_EQ(changed(), (Masks{ 0, T | O, T, T, O }));
    // A mask no slot is interested in raises nothing below the written slot.
    RaiseChanges(*h, 0, O, nobody.Mask());
    EXPECT_EQ(changed(), (Masks{ O, T | O, T, T, O }));
    std::fill(h->m_Changed, h->m_Changed + 5, 0);
    // With an empty first mask the written slot itself stays clear, while everything below it gets
    // T.
    RaiseChanges(*h, 0, 0, T);
    EXPECT_EQ(changed(), (Masks{ 0, T, T, T, T }));
    TransformHierarchy::Destroy(h);
}

TEST(TransformHierarchyTests, ScaleKinds)
{
    struct Case
    {
        Vector3f scale;
        int kind;
    };
    // A deviation of 0.00005 still counts as one. The sign bit decides what is negative, so -0.0
    // counts, and two negative axes cancel out. Axes of equal size but different sign are not
    // uniform, as (-2, -2, 2) shows.
    const Case cases[] = {
        { Vector3f(1, 1, 1), kScaleNone },
        { Vector3f(2, 2, 2), kScaleUniform },
        { Vector3f(1, 1, 1.00005f), kScaleNone },
        { Vector3f(1, 2, 1), kScaleNonUniform },
        { Vector3f(-1, 1, 1), kScaleNonUniform | kScaleOddNegative },
        { Vector3f(-1, -1, 1), kScaleNonUniform },
        { Vector3f(-2, -2, 2), kScaleNonUniform },
        { Vector3f(-0.0f, 1, 1), kScaleNonUniform | kScaleOddNegative },
        { Vector3f(1, 2, 2), kScaleNonUniform },
        { Vector3f(2, 2, 1), kScaleNonUniform },
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(ComputeScaleKind(c.scale)), c.kind) << c.scale.x << " " << c.scale.y << " " << c.scale.z;

    const TransformScaleKind odd = TransformScaleKind(kScaleNonUniform | kScaleOddNegative);
    EXPECT_EQ(CombineScaleKind(kScaleUniform, odd), odd);
    // The odd-negative flag toggles, since two mirrorings cancel, but the non-uniform flag stays
    // once set.
    EXPECT_EQ(CombineScaleKind(CombineScaleKind(kScaleUniform, odd), odd), kScaleNonUniform);
    EXPECT_EQ(CombineScaleKind(kScaleUniform, kScaleNone), kScaleUniform);
}
