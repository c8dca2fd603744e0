// The Animation writer: settings the component would repair or report are refused with the
// reason and nothing is added; accepted ones are what the component holds and stores.
#include "Tools/DataBuilder/AnimationWriter.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Builds a game object and three clips for each test. The clips' order matters: index 0 is "Walk",
// 1 is "Run" and 2 is "Modern", and the cases pick clips by these positions.
class AnimationWriterTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = &GameObjectUtility::CreateGameObject("Sprite", true, "Transform", nullptr);
        for (const char* name : {"Walk", "Run", "Modern"})
        {
            AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
            clip->SetName(name);
            // "Modern" alone stays non-legacy, so c[2] is the clip that a case can add to provoke
            // the legacy refusal.
            clip->SetLegacy(std::string(name) != "Modern");
            m_Clips.push_back(clip);
        }
    }
    void TearDown() override
    {
        // The game object goes first, so an Animation added by a test is gone before the clips it
        // refers to.
        GameObjectUtility::DestroyObjectFully(m_Object);
        for (AnimationClip* clip : m_Clips)
            Object::DestroyObject(clip);
    }

    GameObject* m_Object = nullptr;
    std::vector<AnimationClip*> m_Clips;
};

TEST_F(AnimationWriterTests, RefusedSettingsNameWhyAndAddNothing)
{
    const struct
    {
        // Each change gets the fixture's clips as a parameter because a lambda without captures,
        // which a plain function pointer needs, cannot reach m_Clips.
        void (*change)(AnimationSettings&, std::vector<AnimationClip*>&);
        const char* why;
    } cases[] = {
        {[](AnimationSettings& s, std::vector<AnimationClip*>&) { s.cullingType = 3; }, "the culling type 3 is not 0 or 1"},
        {[](AnimationSettings& s, std::vector<AnimationClip*>&) { s.wrapMode = 3; }, "the wrap mode 3 is not 0, 1, 2, 4 or 8"},
        {[](AnimationSettings& s, std::vector<AnimationClip*>& c) { s.clips.push_back(c[2]); }, "the clip 'Modern' is not marked as legacy"},
        {[](AnimationSettings& s, std::vector<AnimationClip*>&) { s.clips.push_back(nullptr); }, "a clip of its list is missing"},
        {[](AnimationSettings& s, std::vector<AnimationClip*>& c) { s.clips = {c[0]}; s.defaultClip = c[1]; }, "the default clip 'Run' is not in its clip list"},
    };
    for (const auto& c : cases)
    {
        // Every case starts again from two legacy clips and otherwise default settings, so its own
        // change is the one thing that can be refused.
        AnimationSettings settings;
        settings.clips = {m_Clips[0], m_Clips[1]};
        c.change(settings, m_Clips);
        EXPECT_EQ(c.why, std::string(CheckAnimationSettings(settings).c_str()));
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddAnimation(*m_Object, settings));
        // The capture is new for each case, so exactly one message is expected; the assertion also
        // guards the read of Messages()[0] below.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The animation of 'Sprite' is not written: ") + c.why, log.Messages()[0]);
    }
    // All cases used the same game object, so one look after the loop covers every refusal.
    EXPECT_EQ(nullptr, m_Object->FindComponentByTypeIndex(Animation::GetTypeStatic()));
}

TEST_F(AnimationWriterTests, TheComponentHoldsTheSettings)
{
    AnimationSettings settings;
    settings.clips = {m_Clips[0], m_Clips[1]};
    // The second clip is the default, so a component that simply took the first of its list would
    // fail the check on GetClip.
    settings.defaultClip = m_Clips[1];
    // This and the three values below differ from the defaults of AnimationSettings (0, true,
    // false, 0), so a setter that was skipped shows up as a wrong value.
    settings.wrapMode = 4;
    settings.playAutomatically = false;
    settings.animatePhysics = true;
    settings.cullingType = 1;
    TestLogCapture log;
    Animation* animation = AddAnimation(*m_Object, settings);
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ(0u, log.Count());
    ASSERT_EQ(2u, animation->GetClips().size());
    EXPECT_EQ(m_Clips[1], animation->GetClips()[1].Get());
    EXPECT_EQ(m_Clips[1], animation->GetClip().Get());
    EXPECT_EQ(4, animation->GetWrapMode());
    EXPECT_FALSE(animation->GetPlayAutomatically());
    EXPECT_TRUE(animation->GetAnimatePhysics());
    EXPECT_EQ(1, animation->GetCullingType());
}
} // namespace
