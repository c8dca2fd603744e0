// The legacy animation's script side over test bindings bound under the natives' names: the play
// forms' defaults and answers, the state enumerator (count read on every move), state handles
// and their equality, and a destroyed component refused before the engine is asked.
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/AnimationTestSupport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

// Named, not anonymous: test files are compiled together.
namespace AnimationScriptTesting
{
using namespace TrelmEngine;
using AnimationTest::FakeAnimation;
using AnimationTest::Raised;

// Written as Raised gives it: exception class, colon, message. The message must stay the same as
// the one the GetStateAtIndex binding raises.
const char kOutOfBounds[] = "TrelmException: Animation State out of bounds!";

Tarnix::String* Text(const char* text) { return Tarnix::String::New(text); }

TEST(AnimationScriptTests, EachPlayFormPassesItsDefaultsAndReturnsTheEnginesAnswer)
{
    FakeAnimation fake;
    // Walk can be played by name, but there is no default clip, so the two forms without a name
    // are answered false although a clip exists.
    fake.clips = {"Walk"};
    Animation* animation = AnimationTest::NewAnimation(&fake);
    // A form without a mode sends 0, and PlayMode::StopAll arrives as 4. Rows that differ just in
    // the mode get the same answer, as the fake notes the mode and does not act on it.
    const struct
    {
        const char* form;
        std::function<bool()> play;
        const char* sent;
        bool played;
    } rows[] = {
        {"Play()", [&] { return animation->Play(); }, "PlayDefaultAnimation 0", false},
        {"Play(mode)", [&] { return animation->Play(PlayMode::StopAll); }, "PlayDefaultAnimation 4", false},
        {"Play(name)", [&] { return animation->Play(Text("Walk")); }, "Play Walk 0", true},
        {"Play(name, mode)", [&] { return animation->Play(Text("Walk"), PlayMode::StopAll); }, "Play Walk 4", true},
        {"Play(unknown name)", [&] { return animation->Play(Text("Jump")); }, "Play Jump 0", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.form);
        // The list is emptied for each row, so what is compared below comes from this row's call
        // alone.
        fake.calls.clear();
        EXPECT_EQ(row.played, row.play());
        // Comparing the whole list and not its last entry also shows that a form makes exactly one
        // engine call.
        EXPECT_EQ(std::vector<std::string>{row.sent}, fake.calls);
    }
    fake.hasDefaultClip = true;
    EXPECT_TRUE(animation->Play()) << "a component with a default clip plays it";
}

TEST(AnimationScriptTests, TheEnumeratorReadsTheCountOnEveryMove)
{
    FakeAnimation fake;
    Animation* animation = AnimationTest::NewAnimation(&fake);
    Animation::Enumerator* states = animation->GetEnumerator();
    EXPECT_EQ(animation, states->m_Component);
    // The index starts before the first state, so a move has to come before the first read of
    // Current.
    EXPECT_EQ(-1, states->m_StateIndex);

    // No states: nothing to move to, and Current is out of bounds.
    EXPECT_FALSE(states->MoveNext());
    // The failed move still took the index from -1 to 0, and index 0 of 0 states is out of range.
    EXPECT_EQ(kOutOfBounds, Raised([&] { states->GetCurrent(); }));

    // States added between moves are followed; moves past the end keep counting.
    states->Reset();
    // Reset has put the index back from 0 to -1. Without it the next move would go to index 1 of 1
    // state and fail.
    fake.stateCount = 1;
    ASSERT_TRUE(states->MoveNext());
    auto* first = static_cast<AnimationState*>(states->GetCurrent());
    EXPECT_EQ("state 0", ScriptingTest::Utf8(first->GetName()));
    // The count grows while the enumerator stands on index 0; the move to index 1 succeeds because
    // the count is asked for again and not kept from the start.
    fake.stateCount = 2;
    ASSERT_TRUE(states->MoveNext());
    EXPECT_EQ("state 1", ScriptingTest::Utf8(static_cast<AnimationState*>(states->GetCurrent())->GetName()));
    EXPECT_FALSE(states->MoveNext());
    EXPECT_FALSE(states->MoveNext());
    // Two failed moves from index 1, with a count of 2, went to 2 and then 3.
    EXPECT_EQ(3, states->m_StateIndex);
    // Index 3 would now be in range, but a move advances first: it goes to 4 and fails, so the two
    // added states are passed over until Reset.
    fake.stateCount = 4;
    EXPECT_FALSE(states->MoveNext()) << "index 4 of 4 states";
    EXPECT_EQ(kOutOfBounds, Raised([&] { states->GetCurrent(); }));

    states->Reset();
    EXPECT_EQ(-1, states->m_StateIndex);
    EXPECT_TRUE(states->MoveNext());
    EXPECT_EQ(0, states->m_StateIndex);
}

TEST(AnimationScriptTests, StateHandlesForwardAndCompareByTheirRecord)
{
    FakeAnimation fake;
    fake.stateCount = 2;
    Animation* animation = AnimationTest::NewAnimation(&fake);
    // Index 1 and not 0, so that a call which lost its index would touch another slot of the fake
    // and be noticed.
    AnimationState* state = animation->GetStateAtIndex(1);
    state->SetTime(0.75f);
    state->SetSpeed(-2.0f);
    EXPECT_EQ(0.75f, fake.times[1]);
    EXPECT_EQ(-2.0f, state->GetSpeed());
    EXPECT_EQ(0.75f, state->GetTime());
    // The fake's length is 1.5 plus the index, hence 2.5 for state 1.
    EXPECT_EQ(2.5f, state->GetLength());
    EXPECT_EQ(animation->GetStateCount(), 2);
    // With two states the valid indices are 0 and 1; these are the nearest values on either side.
    for (int32_t index : {-1, 2})
        EXPECT_EQ(kOutOfBounds, Raised([&] { animation->GetStateAtIndex(index); })) << index;

    // Two handles on one record are equal; a handle whose record went equals null.
    AnimationState* again = animation->GetStateAtIndex(1);
    AnimationState* other = animation->GetStateAtIndex(0);
    // Made directly and not by GetStateAtIndex, so its native pointer stays null, which is how a
    // handle looks once its record is gone.
    auto* gone = static_cast<AnimationState*>(AnimationState::StaticClass()->NewObject());
    // Null and gone are paired in both orders because either operand may be the one without a
    // record.
    const struct
    {
        const char* pair;
        TrackedReference* x;
        TrackedReference* y;
        bool equal;
    } pairs[] = {
        {"same record", state, again, true},
        {"other record", state, other, false},
        {"both null", nullptr, nullptr, true},
        {"live and null", state, nullptr, false},
        {"null and live", nullptr, state, false},
        {"gone and null", gone, nullptr, true},
        {"null and gone", nullptr, gone, true},
    };
    for (const auto& row : pairs)
    {
        SCOPED_TRACE(row.pair);
        EXPECT_EQ(row.equal, TrackedReference::op_Equality(row.x, row.y));
        EXPECT_EQ(!row.equal, TrackedReference::op_Inequality(row.x, row.y));
        // Equals needs a receiver, so rows whose y is null are checked through the operators
        // alone. A gone handle is still an object and can be called.
        if (row.y != nullptr)
            EXPECT_EQ(row.equal, row.y->Equals(row.x));
    }
    // The two handles are separate objects over one record; since they are equal, their hash codes
    // have to agree.
    EXPECT_EQ(state->GetHashCode(), again->GetHashCode());
    // Another class is taken as null.
    EXPECT_FALSE(state->Equals(Text("state 1")));
    // The string counts as null, and a handle without a record equals null, so the answer is true
    // here and false for the live handle above.
    EXPECT_TRUE(gone->Equals(Text("state 1")));

    for (const auto& read : std::vector<std::function<void()>>{[&] { gone->GetTime(); }, [&] { gone->SetSpeed(1.0f); }, [&] { gone->GetName(); }})
        EXPECT_EQ("NullReferenceException: GetRef", Raised(read));
}

TEST(AnimationScriptTests, ADestroyedComponentRaisesBeforeTheEngineIsAsked)
{
    Animation* animation = AnimationTest::NewAnimation(nullptr);
    // Making the enumerator must not raise even on a destroyed component: this call stands outside
    // Raised, and the first move is where the exception is expected.
    Animation::Enumerator* states = animation->GetEnumerator();
    const std::function<void()> calls[] = {
        [&] { animation->Sample(); },
        [&] { animation->GetIsPlaying(); },
        [&] { animation->IsPlaying(Text("Walk")); },
        [&] { animation->Play(); },
        [&] { animation->Play(Text("Walk")); },
        [&] { animation->GetStateCount(); },
        [&] { animation->GetStateAtIndex(0); },
        [&] { states->MoveNext(); },
    };
    // Nothing follows the colon because the receiver check raises with an empty message, unlike
    // the GetRef of a state handle.
    for (const auto& call : calls)
        EXPECT_EQ("NullReferenceException: ", Raised(call));
    EXPECT_EQ(-1, states->m_StateIndex) << "the count is read before the index moves";
}
} // namespace AnimationScriptTesting
