// The legacy animation's internal calls, resolved by their signatures: play requests answer
// whether they played, states by index (out of range raises, one wrapper per state), state
// wrappers whose state is gone and a destroyed component raise null references.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Player/Export/Animation/AnimatedObjectFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// These are function types, not pointers: Resolve<PlayCall> is kept in a PlayCall*. Each must
// mirror the parameters and return type of its native binding, with the script object first.
typedef unsigned char PlayCall(ScriptingObjectPtr, ScriptingStringPtr, int32_t);
typedef int32_t CountCall(ScriptingObjectPtr);
typedef ScriptingObjectPtr StateAtCall(ScriptingObjectPtr, int32_t);
typedef float FloatGetCall(ScriptingObjectPtr);
typedef void FloatSetCall(ScriptingObjectPtr, float);
typedef ScriptingStringPtr NameCall(ScriptingObjectPtr);

using AnimationExportTests = ExportTest::AnimatedObjectFixture;

TEST_F(AnimationExportTests, PlayAnswersWhetherAStatePlayed)
{
    PlayCall* play = ExportTest::Resolve<PlayCall>("TrelmEngine.Animation::Play(System.String,TrelmEngine.PlayMode)");
    ASSERT_NE(nullptr, play);
    ScriptingObjectPtr self = WrapperOf(m_Animation);
    // Catches the message that the unknown name below causes, so it can be counted.
    TestLogCapture log;
    // No clip is called "Jump": the call answers 0 and logs once, but does not raise.
    EXPECT_EQ(0, play(self, Scripting::NewString("Jump"), 0));
    EXPECT_EQ(1u, log.Count());
    EXPECT_EQ(1, play(self, Scripting::NewString("Walk"), 0));
    EXPECT_TRUE(m_Animation->IsPlaying("Walk"));
}

TEST_F(AnimationExportTests, StatesByIndexHaveOneWrapperAndOutOfRangeRaises)
{
    CountCall* count = ExportTest::Resolve<CountCall>("TrelmEngine.Animation::GetStateCount()");
    StateAtCall* stateAt = ExportTest::Resolve<StateAtCall>("TrelmEngine.Animation::GetStateAtIndex(System.Int32)");
    NameCall* name = ExportTest::Resolve<NameCall>("TrelmEngine.AnimationState::get_name()");
    FloatSetCall* setTime = ExportTest::Resolve<FloatSetCall>("TrelmEngine.AnimationState::set_time(System.Single)");
    FloatGetCall* getTime = ExportTest::Resolve<FloatGetCall>("TrelmEngine.AnimationState::get_time()");
    ScriptingObjectPtr self = WrapperOf(m_Animation);
    EXPECT_EQ(2, count(self));
    // The indices just outside the valid range of 0 to 1, one on each side.
    for (int32_t index : {-1, 2})
        EXPECT_EQ("TrelmEngine.TrelmException: Animation State out of bounds!", ExportTest::RaisedBy([&] { stateAt(self, index); })) << index;
    ScriptingObjectPtr first = stateAt(self, 0);
    ASSERT_NE(nullptr, first);
    // The same index must give the same wrapper, and another index a different one.
    EXPECT_EQ(first, stateAt(self, 0));
    EXPECT_NE(first, stateAt(self, 1));
    EXPECT_EQ("Walk", std::string(Scripting::StringToCoreString(name(first)).c_str()));
    setTime(first, 0.25f);
    EXPECT_EQ(0.25f, getTime(first));
    // Read from the component itself, which shows that the wrapper changes the live state and not
    // a copy.
    EXPECT_EQ(0.25, m_Animation->GetState("Walk")->m_Time);

    // A new clip list drops the states: the old wrapper refers to nothing.
    m_Animation->SetClips(m_Clips);
    // The wrapper object outlives its state, so the call must raise rather than read freed memory.
    EXPECT_EQ("System.NullReferenceException: GetRef", ExportTest::RaisedBy([&] { getTime(first); }));
    // Index 0 is valid again, but it belongs to a new state with a wrapper of its own.
    EXPECT_NE(first, stateAt(self, 0));
}

TEST_F(AnimationExportTests, ADestroyedComponentRaisesANullReference)
{
    CountCall* count = ExportTest::Resolve<CountCall>("TrelmEngine.Animation::GetStateCount()");
    // The wrapper has to be fetched while the component still exists; the script side then keeps
    // it after the destruction.
    ScriptingObjectPtr self = WrapperOf(m_Animation);
    GameObjectUtility::DestroyObjectFully(m_Animation);
    // The message is empty for a component, while a lost state says "GetRef", so the text tells
    // which lookup failed.
    EXPECT_EQ("System.NullReferenceException: ", ExportTest::RaisedBy([&] { count(self); }));
}
} // namespace
