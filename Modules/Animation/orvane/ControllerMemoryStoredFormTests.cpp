// The controller memory's stored form: a played memory through the stream and the type-checked
// reader into the reader's allocator, its shape in the type tree, counts the bytes cannot hold,
// and the check a read memory must pass before its controller plays it.

#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/ControllerMemoryCheck.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace orvane;
using Description = ControllerDescription;

Description::State Named(const char* name)
{
    Description::State state;
    state.name = name;
    return state;
}

// Two machines (three states over two synchronized layers; one state), three layers, a
// parameter of each stored kind.
Description MemorySample()
{
    // The defaults differ from zero where they can, so a default that got lost would show: Mode is
    // 2, On is true, and the layer weights are 1, 0.25 and 0.75. On and Jump are the two bool
    // slots, 0 and 1.
    Description d;
    d.parameters = { { "Speed", kFloatType, 0.5f }, { "Mode", kIntType, 0, 2 }, { "On", kBoolType, 0, 0, true }, { "Jump", kTriggerType } };
    Description::StateMachine base;
    base.name = "Base";
    base.synchronizedLayerCount = 2;
    base.states = { Named("Idle"), Named("Walk"), Named("Run") };
    base.defaultState = 1;
    Description::StateMachine arms;
    arms.name = "Arms";
    arms.states = { Named("Wave") };
    d.stateMachines = { base, arms };
    Description::Layer synced;
    synced.synchronizedIndex = 1;
    synced.defaultWeight = 0.25f;
    Description::Layer upper;
    upper.stateMachine = 1;
    upper.defaultWeight = 0.75f;
    d.layers = { Description::Layer{}, synced, upper };
    return d;
}

// Holds one controller and one memory made from it, both in m_Allocator. The readers allocate from
// it too, so whatever they read stays valid until the fixture ends.
class ControllerMemoryStoredFormTests : public ::testing::Test
{
protected:
    ControllerMemoryStoredFormTests()
    {
        m_Controller = ControllerConstantBuilder::Build(MemorySample(), m_Allocator);
        // A failed build leaves m_Memory null instead of crashing here. Tests that use it assert
        // it first.
        m_Memory = m_Controller != nullptr ? CreateControllerMemory(*m_Controller, m_Allocator) : nullptr;
    }
    // Nothing is destroyed piece by piece: the controller, the memories and all that the readers
    // made go with the allocator.
    ~ControllerMemoryStoredFormTests() override { m_Allocator.Release(); }

    // The memory as a few frames of play leave it.
    void Play()
    {
        // The values written differ from those a new memory has, so a field the stored form
        // dropped would be noticed. The state indices stay inside the three states, as the check
        // demands. The transition index of 3 need not match a transition, as the check looks only
        // at the source.
        StateMachineMemory& base = *m_Memory->m_StateMachineMemory[0];
        base.m_SynchronizedLayerAutoWeightArray[1] = 0.4f;
        base.m_CurrentStateIndex = 2;
        base.m_NextStateIndex = 0;
        base.m_PreviousStateIndex = 1;
        base.m_TransitionIndex = 3;
        base.m_TransitionSourceIndex = -1;
        base.m_StateMachineMessages = 5;
        base.m_CurrentStateTime = 1.25f;
        base.m_NextStateDuration = 0.5f;
        base.m_TransitionOffset = 0.125f;
        base.m_InTransition = true;
        base.m_NeedsSetup = true;
        // Set on the second machine only, to show that each machine's record comes back in its own
        // slot.
        m_Memory->m_StateMachineMemory[1]->m_InterruptedStateSpeed = -2.0f;
        m_Memory->m_LayerWeights[2] = 0.5f;
        m_Memory->m_Values->m_FloatValues[0] = 0.75f;
        m_Memory->m_Values->m_IntValues[0] = 7;
        m_Memory->m_Values->m_BoolValues[1] = true;
        m_Memory->m_Updated = 2;
    }

    // Compares a read memory with what Play wrote and with the defaults Play left alone. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void ExpectPlayed(const ControllerMemory& back)
    {
        // Comes first because the lines below index the arrays without testing them, and a memory
        // that fits makes that possible.
        ASSERT_EQ(nullptr, CheckControllerMemory(back, *m_Controller));
        // Play set it to 2, but the transfer does not carry it, so a read memory keeps its initial
        // 0.
        EXPECT_EQ(0u, back.m_Updated) << "not stored";
        const StateMachineMemory& base = *back.m_StateMachineMemory[0];
        ASSERT_EQ(2u, base.m_SynchronizedLayerCount);
        EXPECT_EQ(0.0f, base.m_SynchronizedLayerAutoWeightArray[0]);
        EXPECT_EQ(0.4f, base.m_SynchronizedLayerAutoWeightArray[1]);
        EXPECT_EQ(2u, base.m_CurrentStateIndex);
        EXPECT_EQ(1u, base.m_PreviousStateIndex);
        EXPECT_EQ(3, base.m_TransitionIndex);
        EXPECT_EQ(-1, base.m_TransitionSourceIndex);
        EXPECT_EQ(5u, base.m_StateMachineMessages);
        EXPECT_EQ(1.25f, base.m_CurrentStateTime);
        EXPECT_EQ(0.5f, base.m_NextStateDuration);
        EXPECT_EQ(0.125f, base.m_TransitionOffset);
        EXPECT_TRUE(base.m_InTransition);
        EXPECT_FALSE(base.m_FixedDuration);
        EXPECT_TRUE(base.m_NeedsSetup);
        const StateMachineMemory& arms = *back.m_StateMachineMemory[1];
        EXPECT_EQ(1u, arms.m_SynchronizedLayerCount);
        EXPECT_EQ(-2.0f, arms.m_InterruptedStateSpeed);
        ASSERT_EQ(3u, back.m_LayerCount);
        // Layers 0 and 1 still hold their default weights. Layer 2 started at 0.75 and was changed
        // to 0.5 by Play.
        EXPECT_EQ(1.0f, back.m_LayerWeights[0]);
        EXPECT_EQ(0.25f, back.m_LayerWeights[1]);
        EXPECT_EQ(0.5f, back.m_LayerWeights[2]);
        const ValueArray& values = *back.m_Values;
        EXPECT_EQ(0.75f, values.m_FloatValues[0]);
        EXPECT_EQ(7, values.m_IntValues[0]);
        // Slot 0 is On, still at its default of true. Slot 1 is Jump, which Play set.
        ASSERT_EQ(2u, values.m_BoolCount);
        EXPECT_TRUE(values.m_BoolValues[0]) << "the bool's default";
        EXPECT_TRUE(values.m_BoolValues[1]);
    }

    memory::ChainedAllocator m_Allocator{ 4096, kMemTempAlloc };
    ControllerConstant* m_Controller = nullptr;
    ControllerMemory* m_Memory = nullptr;
};

// Stores the memory once and reads the same bytes back in both ways, each into an empty record, so
// both readers must give the same result.
TEST_F(ControllerMemoryStoredFormTests, APlayedMemoryRoundTripsThroughBothReaders)
{
    ASSERT_NE(nullptr, m_Memory);
    Play();
    Stored stored = Store(*m_Memory);
    {
        ControllerMemory streamed;
        MemoryCacheReader source(stored.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, stored.bytes.size());
        // Must come before Transfer, which allocates the machines, weights and values from this
        // allocator.
        reader.SetUserData(static_cast<RuntimeBaseAllocator*>(&m_Allocator));
        streamed.Transfer(reader);
        EXPECT_FALSE(reader.GetCachedReader().HasFailed());
        reader.GetCachedReader().End();
        ExpectPlayed(streamed);
    }
    ControllerMemory checked;
    CheckedReadValue(stored, checked, static_cast<RuntimeBaseAllocator*>(&m_Allocator));
    ExpectPlayed(checked);
}

// The type tree's node at the path of names below root.
TypeTreeIterator FieldOf(TypeTreeIterator node, const char* name)
{
    // Looks at direct children only and takes the first with that name.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    // The function returns a value, so it cannot use a fatal ASSERT. It records the failure and
    // returns the node it was given, and the caller's walk goes on from there.
    ADD_FAILURE() << "no field " << name << " under " << node.Name();
    return node;
}

TEST_F(ControllerMemoryStoredFormTests, TheMemoryIsStoredAsItsThreeNamedFields)
{
    // An empty memory is enough, because the tree describes the types and not the contents:
    // element fields appear even with no machines stored.
    ControllerMemory shape;
    Stored stored = Store(shape);
    std::vector<std::string> names;
    for (TypeTreeIterator child = stored.tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // The two counts have no field of their own, as each array is stored with its length.
    // m_Updated is left out altogether.
    EXPECT_EQ((std::vector<std::string>{ "m_StateMachineMemory", "m_LayerWeights", "m_Values" }), names);
    // Each path is followed from the root. Array and data step into a vector's elements, and a
    // data below an OffsetPtr is the record it points to, which is why the machine paths have data
    // twice.
    struct Row
    {
        std::vector<const char*> path;
        const char* type;
    } rows[] = {
        { { "m_StateMachineMemory" }, "vector" },
        { { "m_StateMachineMemory", "Array", "data" }, "OffsetPtr" },
        { { "m_StateMachineMemory", "Array", "data", "data" }, "StateMachineMemory" },
        { { "m_StateMachineMemory", "Array", "data", "data", "m_SynchronizedLayerCount" }, "unsigned int" },
        { { "m_StateMachineMemory", "Array", "data", "data", "m_SynchronizedLayerAutoWeightArray", "Array", "data" }, "float" },
        { { "m_StateMachineMemory", "Array", "data", "data", "m_TransitionSourceIndex" }, "int" },
        { { "m_StateMachineMemory", "Array", "data", "data", "m_NeedsSetup" }, "bool" },
        { { "m_LayerWeights", "Array", "data" }, "float" },
        { { "m_Values" }, "OffsetPtr" },
        { { "m_Values", "data" }, "ValueArray" },
        { { "m_Values", "data", "m_BoolValues", "Array", "data" }, "bool" },
    };
    for (const Row& row : rows)
    {
        TypeTreeIterator node = stored.tree.Root();
        for (const char* name : row.path)
            node = FieldOf(node, name);
        EXPECT_STREQ(row.type, node.Type()) << row.path.back();
    }
}

TEST_F(ControllerMemoryStoredFormTests, ACountTheBytesCannotHoldFailsTheReadBeforeAnythingIsMade)
{
    // No state machines, one layer weight, no values: the weights' count follows the machines'.
    ControllerMemory small;
    // The memory points at this local, so it has to live until Store has run. No destroy is called
    // on small, as it owns nothing.
    float weight = 1.0f;
    small.m_LayerCount = 1;
    small.m_LayerWeights.Set(&weight);
    Stored stored = Store(small);
    // As a count of 4-byte floats this asks for 8589934588 bytes, far more than the few that are
    // stored.
    const uint32_t huge = 0x7fffffffu;
    // Bytes 0 to 3 hold the machine count of 0, so the weights' count begins at byte 4.
    std::memcpy(stored.bytes.data() + 4, &huge, sizeof(huge));
    ControllerMemory back;
    MemoryCacheReader source(stored.bytes);
    BinaryStreamRead reader(0, kMemDefault);
    reader.InitRead(source, 0, stored.bytes.size());
    reader.SetUserData(static_cast<RuntimeBaseAllocator*>(&m_Allocator));
    back.Transfer(reader);
    EXPECT_TRUE(reader.GetCachedReader().HasFailed());
    // The count and pointer must be as they were before the read: a large count left beside a null
    // array would mislead whoever walks the memory next.
    EXPECT_EQ(0u, back.m_LayerCount);
    EXPECT_TRUE(back.m_LayerWeights.IsNull());
}

TEST_F(ControllerMemoryStoredFormTests, TheCheckRefusesAMemoryThatDoesNotFitItsController)
{
    ASSERT_NE(nullptr, m_Memory);
    // The untouched memory has to pass first, or the refusals below could come from something
    // other than the spoiled field.
    EXPECT_EQ(nullptr, CheckControllerMemory(*m_Memory, *m_Controller)) << "as made";
    struct Case
    {
        const char* what;
        std::function<void(ControllerMemory&)> spoil;
    };
    // Each case breaks one thing, mostly by a single step past what fits. The first machine has
    // three states, so 3 is the first index outside it; the second has one, so 1 is already
    // outside. Transition sources are tried on both sides of the valid -1 to 2.
    const Case cases[] = {
        { "one state machine fewer", [](ControllerMemory& m) { m.m_StateMachineCount = 1; } },
        { "a machine without memory", [](ControllerMemory& m) { m.m_StateMachineMemory[1].Set(nullptr); } },
        { "a synchronized layer weight fewer", [](ControllerMemory& m) { m.m_StateMachineMemory[0]->m_SynchronizedLayerCount = 1; } },
        { "the weights missing", [](ControllerMemory& m) { m.m_StateMachineMemory[0]->m_SynchronizedLayerAutoWeightArray.Set(nullptr); } },
        { "a current state past the states", [](ControllerMemory& m) { m.m_StateMachineMemory[0]->m_CurrentStateIndex = 3; } },
        { "an interrupted state past the states", [](ControllerMemory& m) { m.m_StateMachineMemory[1]->m_InterruptedStateIndex = 1; } },
        { "a transition source past the states", [](ControllerMemory& m) { m.m_StateMachineMemory[0]->m_TransitionSourceIndex = 3; } },
        { "a transition source below the any-state list", [](ControllerMemory& m) { m.m_StateMachineMemory[0]->m_TransitionSourceIndex = -2; } },
        { "a layer weight more", [](ControllerMemory& m) { m.m_LayerCount = 4; } },
        { "no values", [](ControllerMemory& m) { m.m_Values.Set(nullptr); } },
        { "an int value fewer", [](ControllerMemory& m) { m.m_Values->m_IntCount = 0; } },
        { "the floats missing", [](ControllerMemory& m) { m.m_Values->m_FloatValues.Set(nullptr); } },
    };
    for (const Case& c : cases)
    {
        // Every case gets a new memory, so one spoiled field cannot cause the next refusal. They
        // are left to the fixture's release, since DestroyControllerMemory relies on the very
        // counts and pointers being spoiled.
        ControllerMemory* memory = CreateControllerMemory(*m_Controller, m_Allocator);
        ASSERT_NE(nullptr, memory);
        c.spoil(*memory);
        // Any message counts as a refusal; which one is not compared. The case's name tells which
        // entry failed.
        EXPECT_NE(nullptr, CheckControllerMemory(*memory, *m_Controller)) << c.what;
    }
}
} // namespace
