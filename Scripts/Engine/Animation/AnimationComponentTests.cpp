// The legacy animation's script classes over the engine's own component and internal calls: the
// enumerator walks the component's states, play requests reach it and answer what it did, state
// handles read and write its states, and a destroyed component or a state gone raises.
#include "Scripts/Engine/Animation/Animation.h"

#include "Modules/Animation/Animation.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/Animation/AnimatedObjectFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, not anonymous: test files are compiled together.
namespace AnimationComponentTesting
{
namespace TE = TrelmEngine;

class AnimationComponentTests : public ExportTest::AnimatedObjectFixture
{
protected:
    void SetUp() override
    {
        AnimatedObjectFixture::SetUp();
        m_Script = static_cast<TE::Animation*>(WrapperOf(m_Animation));
    }

    std::vector<std::string> StateNames()
    {
        std::vector<std::string> names;
        TE::Animation::Enumerator* states = m_Script->GetEnumerator();
        while (states->MoveNext())
            names.push_back(ScriptingTest::Utf8(static_cast<TE::AnimationState*>(states->GetCurrent())->GetName()));
        return names;
    }

    TE::Animation* m_Script = nullptr;
};

TEST_F(AnimationComponentTests, TheScriptClassWrapsTheComponentAndWalksItsStates)
{
    ASSERT_NE(nullptr, m_Script);
    EXPECT_EQ(TE::Animation::StaticClass(), m_Script->GetClass());
    EXPECT_EQ((std::vector<std::string>{"Walk", "Run"}), StateNames());
    EXPECT_EQ(2, m_Script->GetStateCount());
    EXPECT_EQ("TrelmEngine.TrelmException: Animation State out of bounds!", ExportTest::RaisedBy([&] { m_Script->GetStateAtIndex(2); }));
}

TEST_F(AnimationComponentTests, PlayRequestsReachTheComponentAndAnswerWhatItDid)
{
    EXPECT_FALSE(m_Script->GetIsPlaying());
    EXPECT_FALSE(m_Script->Play()) << "no default clip";
    EXPECT_TRUE(m_Script->Play(Tarnix::String::New("Walk")));
    EXPECT_TRUE(m_Animation->IsPlaying("Walk"));
    EXPECT_TRUE(m_Script->IsPlaying(Tarnix::String::New("Walk")));
    EXPECT_FALSE(m_Script->IsPlaying(Tarnix::String::New("Run")));
    EXPECT_TRUE(m_Script->GetIsPlaying());
    TestLogCapture log;
    EXPECT_FALSE(m_Script->Play(Tarnix::String::New("Jump"), TE::PlayMode::StopAll));
    EXPECT_EQ(1u, log.Count()) << "the component reports the unknown state";
    m_Script->Sample();
}

TEST_F(AnimationComponentTests, StateHandlesReadAndWriteTheComponentsStates)
{
    TE::AnimationState* walk = m_Script->GetStateAtIndex(0);
    walk->SetTime(0.25f);
    walk->SetSpeed(2.0f);
    EXPECT_EQ(0.25, m_Animation->GetState("Walk")->m_Time);
    EXPECT_EQ(2.0f, walk->GetSpeed());
    EXPECT_EQ(0.25f, walk->GetTime());
    EXPECT_TRUE(TE::TrackedReference::op_Equality(walk, m_Script->GetStateAtIndex(0)));
    EXPECT_FALSE(TE::TrackedReference::op_Equality(walk, m_Script->GetStateAtIndex(1)));

    // A new clip list drops the states: the old handle equals null and raises.
    m_Animation->SetClips(m_Clips);
    EXPECT_TRUE(TE::TrackedReference::op_Equality(walk, nullptr));
    EXPECT_EQ("System.NullReferenceException: GetRef", ExportTest::RaisedBy([&] { walk->GetLength(); }));
}

TEST_F(AnimationComponentTests, ADestroyedComponentRaisesANullReference)
{
    TE::Animation::Enumerator* states = m_Script->GetEnumerator();
    GameObjectUtility::DestroyObjectFully(m_Animation);
    EXPECT_EQ("System.NullReferenceException: ", ExportTest::RaisedBy([&] { states->MoveNext(); }));
    EXPECT_EQ("System.NullReferenceException: ", ExportTest::RaisedBy([&] { m_Script->Play(); }));
}
} // namespace AnimationComponentTesting
