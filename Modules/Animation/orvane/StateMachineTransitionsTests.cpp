// Conditions, exit times and the other pure steps of a state machine's frame, over parameters of
// a controller the builder lays out.

#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/StateMachineTransitions.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace orvane;
using Description = ControllerDescription;

// Parameters f (float 1.5), i (int 3), b (bool true), t (trigger set), n (int 2); one state
// machine whose state "S" has the transitions given.
struct Harness
{
    explicit Harness(std::vector<Description::Transition> transitions = {})
    {
        Description d;
        // The fields are name, type, then the float, int and bool defaults. Bools and triggers
        // share one value array, so b has index 0 and t index 1 there.
        d.parameters = { { "f", kFloatType, 1.5f }, { "i", kIntType, 0, 3 }, { "b", kBoolType, 0, 0, true }, { "t", kTriggerType, 0, 0, true },
                         { "n", kIntType, 0, 2 } };
        Description::State state;
        state.name = "S";
        state.transitions = std::move(transitions);
        // The machine has a single state, so 0 is the only valid destination, and each transition
        // leads back to S.
        for (Description::Transition& transition : state.transitions)
            transition.destination = 0;
        Description::StateMachine machine;
        machine.name = "M";
        machine.states = { state };
        d.stateMachines = { machine };
        controller = ControllerConstantBuilder::Build(d, allocator);
        EXPECT_NE(nullptr, controller);
    }
    // The controller is built in this allocator, so it and each reference taken from it are usable
    // only while the harness lives.
    ~Harness() { allocator.Release(); }
    const ValueArrayConstant& Constant() const { return *controller->m_Values; }
    const ValueArray& Values() const { return *controller->m_DefaultValues; }
    // Transitions are addressed by their position in the list given to the constructor.
    const TransitionConstant& Transition(uint32_t i) const { return *controller->m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[i]; }
    bool Holds(uint32_t mode, const char* parameter, float threshold) const
    {
        // The condition is made by hand and needs no transition. Hashing the name gives the ID the
        // lookup compares, so a name the controller lacks exercises the missing parameter path.
        const ConditionConstant condition{ mode, ControllerConstantBuilder::NameHash(parameter), threshold };
        return EvaluateCondition(condition, Constant(), Values());
    }

    memory::ChainedAllocator allocator{ 2048, kMemTempAlloc };
    ControllerConstant* controller = nullptr;
};

TEST(StateMachineTransitionsTests, Conditions)
{
    Harness harness;
    // The rows pair modes with both matching and unsuitable types. "Equals" on f fails although
    // 1.5 equals the threshold, because floats accept only greater and less; "greater" on b fails
    // because bools have no ordering.
    struct Row
    {
        uint32_t mode;
        const char* parameter;
        float threshold;
        bool holds;
    } rows[] = {
        { kConditionGreater, "i", 2.5f, true },   { kConditionLess, "i", 2.5f, false },    { kConditionEquals, "n", 2.0f, true },
        { kConditionNotEqual, "n", 2.0f, false }, { kConditionEquals, "f", 1.5f, false },  { kConditionGreater, "f", 1.0f, true },
        { kConditionLess, "f", 1.0f, false },     { kConditionIf, "b", 0, true },          { kConditionIfNot, "b", 0, false },
        { kConditionGreater, "b", -1, false },    { kConditionIf, "t", 0, true },          { kConditionIfNot, "t", 0, false },
        { 5, "i", 0, false },                     { 0, "b", 0, false },                    { 8, "b", 0, false },
        { kConditionIf, "missing", 0, false },    { kConditionIf, "i", 0, false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.holds, harness.Holds(row.mode, row.parameter, row.threshold)) << "mode " << row.mode << " on " << row.parameter;
}

// The normalised times at which the transition fired while a state of duration 1 s ran for
// seconds in frames of 1/30 s, with the offsets past the exit time.
std::vector<std::pair<float, float>> Firings(const Harness& harness, uint32_t transition, float seconds, float speed = 1)
{
    std::vector<std::pair<float, float>> fired;
    // Backwards runs begin at the end of the range, so that the first frame already has a valid
    // interval to cross.
    float previous = speed >= 0 ? 0 : seconds;
    // Adding 0.5 rounds the frame count to the nearest integer, so an inexact product cannot lose
    // the last frame: 3 s gives 90 frames.
    for (int frame = 1; frame <= int(seconds * 30 + 0.5f); ++frame)
    {
        const float current = speed >= 0 ? frame / 30.0f : seconds - frame / 30.0f;
        TransitionResult result;
        // With a duration of 1 s, seconds and normalised time are the same number, so the times go
        // in without conversion.
        if (EvaluateTransition(harness.Transition(transition), harness.Constant(), harness.Values(), { current, previous, speed }, result))
            fired.emplace_back(current, result.offset);
        // Each frame starts where the last one ended. A gap here could miss an exit time, and an
        // overlap could fire it twice.
        previous = current;
    }
    return fired;
}

TEST(StateMachineTransitionsTests, ExitTimes)
{
    // The order in the harness list below gives the indices passed to Firings: looping 0, once 1,
    // never 2, conditionsOnly 3, failing 4. The one named never keeps its defaults.
    Description::Transition looping, once, never, conditionsOnly, failing;
    looping.hasExitTime = true;
    looping.exitTime = 0.75f;
    once.hasExitTime = true;
    once.exitTime = 2.5f;
    conditionsOnly.conditions = { { kConditionIf, "b" } };
    failing.hasExitTime = true;
    failing.exitTime = 0.75f;
    failing.conditions = { { kConditionIfNot, "b" } };
    Harness harness({ looping, once, never, conditionsOnly, failing });

    // Exit times 0.75, 1.75 and 2.75 fall between frames. The first is passed at frame 23, time
    // 0.7667, with an offset of about 0.0167.
    const auto loops = Firings(harness, 0, 3);
    ASSERT_EQ(3u, loops.size()) << "once in every loop";
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(k + 0.75f, loops[k].first, 1.0f / 30);
        EXPECT_GE(loops[k].second, 0.0f);
        EXPECT_LT(loops[k].second, 1.0f / 30) << "the overshoot past the exit time";
        EXPECT_NEAR(loops[k].first - k - 0.75f, loops[k].second, 1e-5f);
    }
    // Time falls from 3 to 0 and passes 2.75, 1.75 and 0.75. The negative speed selects the
    // reversed comparison; the forward one would find no crossing.
    const auto backwards = Firings(harness, 0, 3, -1);
    EXPECT_EQ(3u, backwards.size()) << "running backwards crosses each loop's exit time too";

    // Frame 75 lands exactly on 2.5 and fires there. Frame 76 starts at 2.5, which no longer
    // counts as before the exit time, and passing 3.5 does not fire because times above 1 are not
    // taken per loop.
    const auto single = Firings(harness, 1, 4);
    ASSERT_EQ(1u, single.size());
    EXPECT_NEAR(2.5f, single[0].first, 1.0f / 30);

    EXPECT_TRUE(Firings(harness, 2, 3).empty()) << "neither exit time nor conditions";
    EXPECT_EQ(90u, Firings(harness, 3, 3).size()) << "conditions alone hold every frame";
    EXPECT_TRUE(Firings(harness, 4, 3).empty()) << "the exit time fires, the condition does not";
}

TEST(StateMachineTransitionsTests, AFiredTransitionConsumesItsTriggersOnly)
{
    Description::Transition transition;
    // Each condition takes a different path: a trigger to mark, a bool that must stay, a mode
    // other than "if", and a parameter that is not found. Whether the conditions hold plays no
    // part in marking.
    transition.conditions = { { kConditionIf, "t" }, { kConditionIf, "b" }, { kConditionIfNot, "t" }, { kConditionIf, "missing" } };
    Harness harness({ transition });
    // One byte for each value of the shared array: b first, then t.
    uint8_t marks[2] = { 0, 0 };
    const TransitionConstant& built = harness.Transition(0);
    ConsumeTriggers(built.m_ConditionConstantArray.Get(), built.m_ConditionConstantCount, harness.Constant(), marks);
    EXPECT_EQ(0, marks[0]) << "the bool";
    EXPECT_EQ(1, marks[1]) << "the trigger";
}

TEST(StateMachineTransitionsTests, StateSpeedsDropTheStateSign)
{
    Harness harness;
    StateConstant state;
    state.m_Speed = -1.5f;
    StateMachineMemory memory;
    // No speed parameter is set yet, so the multiplier is 1: 0.5 x 1 x 1.5 = 0.75. The last
    // argument directs the multiplier to the current slot.
    EXPECT_FLOAT_EQ(0.75f, GetStateSpeed(harness.Constant(), harness.Values(), state, 0.5f, memory, true));
    EXPECT_EQ(1.0f, memory.m_CurrentStateSpeed);
    state.m_SpeedParamID = ControllerConstantBuilder::NameHash("f");
    // f supplies 1.5, giving -1 x 1.5 x 1.5 = -2.25. The sign left is the controller's, and the
    // stored value is the bare multiplier, not the product.
    EXPECT_FLOAT_EQ(-2.25f, GetStateSpeed(harness.Constant(), harness.Values(), state, -1, memory, false));
    EXPECT_EQ(1.5f, memory.m_NextStateSpeed);
    state.m_SpeedParamID = ControllerConstantBuilder::NameHash("missing");
    // An ID that matches no parameter falls back to a multiplier of 1 and does not stop the state.
    EXPECT_FLOAT_EQ(1.5f, GetStateSpeed(harness.Constant(), harness.Values(), state, 1, memory, false));
}

TEST(StateMachineTransitionsTests, InterruptionOrders)
{
    // Rows are interruption sources and columns are the kind of list the running transition came
    // from. The first column is 0 throughout because any-state is decided before the source is
    // looked at; the last row reaches the default case.
    const int32_t expected[6][3] = {
        { 0, -1, -1 }, // none
        { 0, 1, -1 },  // source
        { 0, -1, 1 },  // destination
        { 0, 1, 2 },   // source then destination
        { 0, 2, 1 },   // destination then source
        { 0, -1, -1 }, // unknown
    };
    for (uint32_t source = 0; source < 6; ++source)
        for (uint32_t kind = 0; kind < 3; ++kind)
            EXPECT_EQ(expected[source][kind], GetInterruptionOrder(source, kind)) << "source " << source << " kind " << kind;
}

TEST(StateMachineTransitionsTests, SelectorTransitionsNeedEveryCondition)
{
    Harness harness;
    // b is true and i is 3, so the first condition holds and the second, 3 > 5, fails.
    ConditionConstant conditions[2] = { { kConditionIf, ControllerConstantBuilder::NameHash("b"), 0 }, { kConditionGreater, ControllerConstantBuilder::NameHash("i"), 5 } };
    // A transition refers to its conditions through an array of offset pointers, so the slots must
    // outlive the evaluations below.
    OffsetPtr<ConditionConstant> slots[2];
    slots[0].Set(&conditions[0]);
    slots[1].Set(&conditions[1]);
    SelectorTransitionConstant transition;
    EXPECT_TRUE(EvaluateSelectorTransition(transition, harness.Constant(), harness.Values())) << "no conditions";
    transition.m_ConditionConstantArray.Set(slots);
    // The count alone decides how many slots are read: with 1 the failing second condition is not
    // reached, with 2 it decides the result.
    transition.m_ConditionConstantCount = 1;
    EXPECT_TRUE(EvaluateSelectorTransition(transition, harness.Constant(), harness.Values()));
    transition.m_ConditionConstantCount = 2;
    EXPECT_FALSE(EvaluateSelectorTransition(transition, harness.Constant(), harness.Values()));
}
} // namespace
