/*
 * Drives PPtrRemapper with functors whose answers are known, and runs CollectReferencedIDs over
 * small object graphs. The remapper walks a structure's Transfer method, hands the references and
 * the meta flags around them to the functor, and stores the answers when writing back. The
 * collector uses the same walk without writing back to follow strong references from object to
 * object. Objects created for a test are destroyed at its end.
 */
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"

#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    // Records what it is asked and answers id + 1000.
    struct RecordingFunctor : GenerateIDFunctor
    {
        std::vector<std::pair<int32_t, uint32_t>> calls;
        // Null references are asked about too: 0 turns into 1000, which shows after a write-back.
        int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            calls.emplace_back(instanceID, metaFlags);
            return instanceID + 1000;
        }
    };

    struct Inner
    {
        PPtr<Object> target;
        int32_t notAReference = 7;
        static const char* GetTypeString() { return "Inner"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(notAReference, "m_Value");
            transfer.Transfer(target, "m_Target", 0x1);
        }
    };

    // Has a reference without flags, one inside a flagged field and some inside a container, so
    // the recorded calls show where flags begin and end.
    struct Outer
    {
        PPtr<Object> plain { 5 };
        Inner strongInner;
        dynamic_array<Inner> list;
        static const char* GetTypeString() { return "Outer"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(plain, "m_Plain");
            transfer.Transfer(strongInner, "m_Inner", kStrongPPtrMask);
            transfer.Transfer(list, "m_List");
        }
    };
}

TEST(PPtrRemapperTests, VisitsEveryReferenceWithTheEnclosingFlags)
{
    for (bool writeBack : { false, true })
    {
        Outer outer;
        outer.strongInner.target = PPtr<Object>(6);
        outer.list.resize_initialized(2);
        outer.list[0].target = PPtr<Object>(7);
        RecordingFunctor functor;
        PPtrRemapper remapper(0, writeBack);
        remapper.SetGenerateIDFunctor(&functor);
        outer.Transfer(remapper);

        // kStrongPPtrMask from m_Inner and 0x1 from m_Target are ORed to 0x41. The list elements
        // get 0x1 alone, so the strong flag was popped when m_Inner ended. The second element has
        // no target and is recorded as 0; the integers cause no call.
        const std::vector<std::pair<int32_t, uint32_t>> expected = { { 5, 0 }, { 6, 0x41 }, { 7, 0x1 }, { 0, 0x1 } };
        EXPECT_EQ(functor.calls, expected);
        EXPECT_EQ(remapper.GetMetaFlags(), 0u) << "every push was popped";
        EXPECT_EQ(outer.plain.GetInstanceID(), writeBack ? 1005 : 5);
        EXPECT_EQ(outer.strongInner.target.GetInstanceID(), writeBack ? 1006 : 6);
        EXPECT_EQ(outer.list[1].target.GetInstanceID(), writeBack ? 1000 : 0);
        EXPECT_EQ(outer.strongInner.notAReference, 7);
    }
}

// The walk reports the missing functor but goes on, pushing and popping flags around references
// that it leaves alone.
TEST(PPtrRemapperTests, AWalkWithoutAFunctorAssertsAndLeavesEveryReference)
{
    Outer outer;
    outer.strongInner.target = PPtr<Object>(6);
    PPtrRemapper remapper(0, true);
    TestLogCapture log;
    outer.Transfer(remapper);
    EXPECT_EQ(outer.plain.GetInstanceID(), 5);
    EXPECT_EQ(outer.strongInner.target.GetInstanceID(), 6);
    EXPECT_EQ(remapper.GetMetaFlags(), 0u) << "every push was popped";
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("PPtrRemapper has no GenerateIDFunctor")) << log.Messages()[0];
}

TEST(PPtrRemapperTests, MetaFlagStackKeepsItsFirstEntry)
{
    PPtrRemapper remapper(0, false);
    remapper.PushMetaFlag(0x40);
    remapper.PushMetaFlag(0x1);
    EXPECT_EQ(remapper.GetMetaFlags(), 0x41u);
    remapper.PopMetaFlag();
    EXPECT_EQ(remapper.GetMetaFlags(), 0x40u);
    remapper.PopMetaFlag();
    // One pop more than there were pushes: the first entry, 0, must survive so that the next push
    // starts without flags.
    remapper.PopMetaFlag();
    EXPECT_EQ(remapper.GetMetaFlags(), 0u);
    remapper.PushMetaFlag(0x2);
    EXPECT_EQ(remapper.GetMetaFlags(), 0x2u);
}

// From a the walk goes to b and then c, whose reference back to a was already met and is not
// queued again. weakOnly is left out, and with it behindWeak, which is reachable through weakOnly
// alone. 12345678 resolves to no object, so it does not enter the set.
TEST(PPtrRemapperTests, CollectingFollowsStrongReferencesOnceThroughCycles)
{
    TestReferencingObject* a = CreateObjectFromCode<TestReferencingObject>();
    TestReferencingObject* b = CreateObjectFromCode<TestReferencingObject>();
    TestReferencingObject* c = CreateObjectFromCode<TestReferencingObject>();
    TestReferencingObject* weakOnly = CreateObjectFromCode<TestReferencingObject>();
    TestReferencingObject* behindWeak = CreateObjectFromCode<TestReferencingObject>();
    a->m_Strong = b;
    a->m_Weak = weakOnly;
    b->m_List.push_back(PPtr<Object>(c));
    b->m_List.push_back(PPtr<Object>(12345678)); // no such object
    c->m_Strong = a;                              // cycle
    weakOnly->m_Strong = behindWeak;

    std::set<int32_t> ids;
    CollectReferencedIDs(PPtr<Object>(a), ids);
    EXPECT_EQ(ids, (std::set<int32_t> { a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID() }));

    std::set<int32_t> none;
    // A null start is not queued, so there is nothing to walk.
    CollectReferencedIDs(PPtr<Object>(), none);
    EXPECT_TRUE(none.empty());

    for (TestReferencingObject* object : { a, b, c, weakOnly, behindWeak })
        Object::DestroyObject(object);
}

// The functor just queues the next link, and WalkPending takes it up after the current object's
// walk has ended: 20000 links make 20000 walks in a row, not nested calls.
TEST(PPtrRemapperTests, CollectingALongChainNeedsNoDeepRecursion)
{
    std::vector<TestReferencingObject*> chain;
    for (int i = 0; i < 20000; ++i)
    {
        chain.push_back(CreateObjectFromCode<TestReferencingObject>());
        if (i > 0)
            chain[i - 1]->m_Strong = chain[i];
    }
    std::set<int32_t> ids;
    CollectReferencedIDs(PPtr<Object>(chain[0]), ids);
    EXPECT_EQ(ids.size(), chain.size());
    for (TestReferencingObject* object : chain)
        Object::DestroyObject(object);
}

TEST(PPtrRemapperTests, ObjectPointersWriteBackOnlyObjectsOfTheirClass)
{
    struct Holder
    {
        TestReferencingObject* pointer;
    };
    TestReferencingObject* a = CreateObjectFromCode<TestReferencingObject>();
    TestReferencingObject* b = CreateObjectFromCode<TestReferencingObject>();
    TestNamedObject* wrongClass = CreateObjectFromCode<TestNamedObject>();
    struct MapTo : GenerateIDFunctor
    {
        int32_t answer = 0;
        int32_t RemapInstanceID(int32_t, uint32_t) override { return answer; }
    } functor;

    Holder holder { a };
    // The pointer carries over from row to row: a becomes b, the object of the wrong class gives
    // null, the answer 0 then equals the null pointer's ID and changes nothing, and the last row
    // turns null back into a.
    for (const auto& [answer, expected] : std::vector<std::pair<int32_t, TestReferencingObject*>> {
             { b->GetInstanceID(), b }, { wrongClass->GetInstanceID(), nullptr }, { 0, nullptr }, { a->GetInstanceID(), a } })
    {
        functor.answer = answer;
        PPtrRemapper remapper(0, true);
        remapper.SetGenerateIDFunctor(&functor);
        remapper.TransferObjectPointer(holder.pointer, "m_Pointer");
        EXPECT_EQ(holder.pointer, expected) << answer;
    }
    for (Object* object : std::initializer_list<Object*> { a, b, wrongClass })
        Object::DestroyObject(object);
}
