// The animator's script side over test bindings bound under the natives' names: the
// internal-call rows (hashes, parameters by id, the destroyed check, playback by name), the state
// and transition queries into zeroed values, triggers, the manual update, and the controller
// parameter's defaults, name hash and equality.
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Animation/AnimationTestSupport.h"
#include "Scripts/Engine/Animation/AnimatorApiTestFixture.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>

// Named, not anonymous: test files are compiled together.
namespace AnimatorScriptTesting
{
using namespace TrelmEngine;
using AnimationTest::EngineHash;
using AnimationTest::FakeAnimator;

Tarnix::String* Text(const char* text) { return Tarnix::String::New(text); }

// The rows' subject over the test bindings.
class FakeSubject : public AnimatorApiRows::Subject
{
public:
    // Fills in exactly the three parameters that Live promises. They are keyed by EngineHash, so
    // the rows find them only if StringToHash gives the same number for each name.
    FakeSubject()
    {
        m_Fake.floats[EngineHash(AnimatorApiRows::kFloatName)] = AnimatorApiRows::kFloatValue;
        m_Fake.bools[EngineHash(AnimatorApiRows::kBoolName)] = true;
        m_Fake.ints[EngineHash(AnimatorApiRows::kIntName)] = AnimatorApiRows::kIntValue;
    }
    // Each call makes a new wrapper over the same m_Fake, so a value set or a state played through
    // one wrapper is seen through the next.
    Animator* Live() override { return AnimationTest::NewAnimator(&m_Fake); }
    // A wrapper with no fake behind it plays the destroyed animator.
    Animator* Destroyed() override { return AnimationTest::NewAnimator(nullptr); }
    // Counts the entries in the fake's call log, so a call that raises before reaching the fake
    // leaves the number as it was.
    int32_t EngineWork() override { return int32_t(m_Fake.calls.size()); }
    int32_t PlayedStateHash() override
    {
        int32_t hash = 0;
        // Goes through the whole log so that the last Play wins. An entry such as "Update 0.125"
        // fails at the literal text and leaves hash alone; "Play 42 -1 -inf" sets it to 42.
        // Without any Play the result is 0.
        for (const std::string& call : m_Fake.calls)
            std::sscanf(call.c_str(), "Play %d", &hash);
        return hash;
    }

private:
    FakeAnimator m_Fake;
};

TEST(AnimatorScriptTests, TheInternalCallRowsHoldThroughTheScriptClass)
{
    FakeSubject subject;
    AnimatorApiRows::CheckAnimatorRows(subject);
}

TEST(AnimatorScriptTests, StateQueriesAskForTheirIndexIntoAZeroedValue)
{
    FakeAnimator fake;
    // The current state, next state and transition get different hashes, so a query sent with the
    // wrong index shows up in the result. The next state is filled in already but must stay hidden
    // until inTransition is set.
    fake.current.m_FullPath = EngineHash("Base Layer.Idle");
    fake.current.m_NormalizedTime = 0.25f;
    fake.next.m_FullPath = EngineHash("Base Layer.Run");
    fake.transition.m_FullPath = 77;
    Animator* animator = AnimationTest::NewAnimator(&fake);

    const AnimatorStateInfo current = animator->GetAnimatorStateInfo(0);
    // Concerns the record the engine was handed, not the one returned: the query must clear it
    // before the call.
    EXPECT_TRUE(fake.receivedZeroed);
    EXPECT_EQ(EngineHash("Base Layer.Idle"), current.GetStateHash());
    EXPECT_EQ(0.25f, current.GetNormalizedTime());

    // Outside a transition the engine leaves the next state as given: all zero.
    const AnimatorStateInfo none = animator->GetNextAnimatorStateInfo(0);
    EXPECT_TRUE(fake.receivedZeroed);
    const AnimatorStateInfo zero{};
    // Compares all 36 bytes and so covers the fields that have no accessor. The struct is nine
    // four-byte fields without padding, which makes a bytewise comparison reliable.
    EXPECT_EQ(0, std::memcmp(&zero, &none, sizeof(zero)));
    EXPECT_EQ(0, animator->GetAnimatorTransitionInfo(0).GetTransitionHash());
    EXPECT_FALSE(animator->IsInTransition(0));

    // Only the flag changes; the same queries now have to return the next state's hash and 77.
    fake.inTransition = true;
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_EQ(EngineHash("Base Layer.Run"), animator->GetNextAnimatorStateInfo(0).GetStateHash());
    EXPECT_EQ(77, animator->GetAnimatorTransitionInfo(0).GetTransitionHash());
    EXPECT_TRUE(fake.receivedZeroed);
    EXPECT_EQ(0, animator->GetNextAnimatorStateInfo(1).GetStateHash()) << "a layer without states";

    // The first number is the layer and the second the state index, so "GetAnimatorStateInfo 0 1"
    // is the next state of layer 0. The log also proves that each query makes a single engine
    // call.
    EXPECT_EQ((std::vector<std::string>{"GetAnimatorStateInfo 0 0", "GetAnimatorStateInfo 0 1", "GetAnimatorTransitionInfo 0", "IsInTransition 0",
                                        "IsInTransition 0", "GetAnimatorStateInfo 0 1", "GetAnimatorTransitionInfo 0", "GetAnimatorStateInfo 1 1"}),
              fake.calls);
}

TEST(AnimatorScriptTests, TriggersPlaybackAndUpdateReachTheEngineAsCalled)
{
    FakeAnimator fake;
    // Adds the trigger in its unset state, so the 1 below comes from the set call.
    fake.triggers[EngineHash("Jump")] = 0;
    Animator* animator = AnimationTest::NewAnimator(&fake);
    animator->SetTriggerString(Text("Jump"));
    EXPECT_EQ(1, fake.triggers[EngineHash("Jump")]);
    animator->ResetTriggerString(Text("Jump"));
    EXPECT_EQ(0, fake.triggers[EngineHash("Jump")]);
    animator->SetTriggerID(EngineHash("Jump"));
    EXPECT_EQ(1, fake.triggers[EngineHash("Jump")]);
    // Drops the trigger calls so that the list below holds only playback, the update and the
    // bound-playables query.
    fake.calls.clear();

    animator->Play(Text("Run"), 1, 0.5f);
    animator->Play(42, -1, -std::numeric_limits<float>::infinity());
    // A null name hashes to 0, and the call arrives as an ordinary Play of state hash 0, logged as
    // "Play 0 0 0".
    animator->Play(static_cast<Tarnix::String*>(nullptr), 0, 0.0f);
    animator->Update(0.125f);
    EXPECT_FALSE(animator->GetHasBoundPlayables());
    // Five calls give five entries: hashing the names leaves none of its own, and the extreme
    // values of the second Play arrive unchanged.
    EXPECT_EQ((std::vector<std::string>{"Play " + std::to_string(EngineHash("Run")) + " 1 0.5", "Play 42 -1 -inf", "Play 0 0 0", "Update 0.125",
                                        "get_hasBoundPlayables"}),
              fake.calls);
}

TEST(AnimatorScriptTests, ControllerParametersHaveTheirDefaultsHashAndEquality)
{
    // The type is read as a plain number below because a fresh parameter's 0 has no enumerator.
    AnimatorControllerParameter* fresh = AnimatorControllerParameter::New();
    EXPECT_EQ("", ScriptingTest::Utf8(fresh->GetName()));
    EXPECT_EQ(0, int32_t(fresh->GetType()));
    EXPECT_EQ(0.0f, fresh->m_DefaultFloat);
    EXPECT_EQ(0, fresh->m_DefaultInt);
    EXPECT_FALSE(fresh->m_DefaultBool);

    // The engine's list; nameHash is StringToHash of the name.
    FakeAnimator fake;
    // Two identical entries become two separate objects, which the equality check further down
    // needs.
    fake.parameters = {{"Speed", AnimatorControllerParameterType::Float, 1.5f, 0, false},
                       {"Speed", AnimatorControllerParameterType::Float, 1.5f, 0, false}};
    Animator* animator = AnimationTest::NewAnimator(&fake);
    Tarnix::ArrayOf<AnimatorControllerParameter*>* parameters = animator->GetParameters();
    ASSERT_EQ(2, parameters->GetLength());
    AnimatorControllerParameter* speed = (*parameters)[0];
    // The name hash is the engine's, while the hash code two lines on is the string's own; the
    // test keeps the two apart.
    EXPECT_EQ(EngineHash("Speed"), speed->GetNameHash());
    EXPECT_EQ(AnimatorControllerParameterType::Float, speed->GetType());
    EXPECT_EQ(Text("Speed")->GetHashCode(), speed->GetHashCode());

    // Each row alters one field of a fresh parameter and states whether it should still equal an
    // unaltered one. Names are replaced through the collector, as in the constructor.
    const struct
    {
        const char* change;
        std::function<void(AnimatorControllerParameter&)> apply;
        bool equal;
    } rows[] = {
        {"nothing", [](AnimatorControllerParameter&) {}, true},
        {"the name", [](AnimatorControllerParameter& p) { Tarnix::Collector::StoreReference(&p.m_Name, Text("speed")); }, false},
        {"a null name", [](AnimatorControllerParameter& p) { Tarnix::Collector::StoreReference(&p.m_Name, static_cast<Tarnix::String*>(nullptr)); }, false},
        {"the type", [](AnimatorControllerParameter& p) { p.m_Type = AnimatorControllerParameterType::Int; }, false},
        {"the float", [](AnimatorControllerParameter& p) { p.m_DefaultFloat = 1.25f; }, false},
        {"the integer", [](AnimatorControllerParameter& p) { p.m_DefaultInt = 1; }, false},
        {"the flag", [](AnimatorControllerParameter& p) { p.m_DefaultBool = true; }, false},
        {"a zero of the other sign", [](AnimatorControllerParameter& p) { p.m_DefaultFloat = 0.0f; }, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.change);
        // A new pair for each row, so no change carries over into the next.
        AnimatorControllerParameter* left = AnimatorControllerParameter::New();
        AnimatorControllerParameter* right = AnimatorControllerParameter::New();
        // The left side holds -0.0 while the right keeps 0.0 unless its row changes it. The rows
        // that expect equality therefore fail if floats are ever compared by their bits.
        left->m_DefaultFloat = -0.0f;
        row.apply(*right);
        // Checked in both directions because a null name takes a different branch depending on
        // which side holds it.
        EXPECT_EQ(row.equal, left->Equals(right));
        EXPECT_EQ(row.equal, right->Equals(left));
    }
    EXPECT_TRUE(speed->Equals((*parameters)[1]));
    EXPECT_FALSE(speed->Equals(nullptr));
    // A string with the same text as the name is of another class, so the answer is false before
    // any field is read.
    EXPECT_FALSE(speed->Equals(Text("Speed")));

    // The checks from here on alter speed itself, so they have to follow the comparisons that need
    // it intact.
    speed->m_DefaultFloat = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(speed->Equals(speed)) << "NaN equals nothing, itself neither";
    // With the name gone, the hash code has nothing to work from and must raise the managed
    // exception.
    Tarnix::Collector::StoreReference(&speed->m_Name, static_cast<Tarnix::String*>(nullptr));
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::NullReferenceException>([&] { speed->GetHashCode(); }));
}
} // namespace AnimatorScriptTesting
