#pragma once
// The legacy animation tests' fixture: a game object "Animated" whose animation component holds
// two legacy clips, "Walk" and "Run" (tracked, so destroyed after the test).

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace ExportTest
{
class AnimatedObjectFixture : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        GameObject& gameObject = NewGameObject("Animated");
        m_Animation = static_cast<Animation*>(GameObjectUtility::AddComponent(gameObject, Animation::GetTypeStatic()));
        for (const char* name : {"Walk", "Run"})
        {
            AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
            clip->SetName(name);
            clip->SetLegacy(true);
            Track(clip);
            m_Clips.push_back(PPtr<AnimationClip>(clip));
        }
        m_Animation->SetClips(m_Clips);
    }

    Animation* m_Animation = nullptr;
    dynamic_array<PPtr<AnimationClip>> m_Clips{kMemTempAlloc};
};
} // namespace ExportTest
