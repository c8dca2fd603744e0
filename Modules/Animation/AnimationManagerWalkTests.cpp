// The manager's walk with members leaving and joining while it runs: each handler below runs
// inside a member's animation event (a script behaviour's Step), then two frames are walked.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationEventTestFixture.h"
#include "Modules/Animation/AnimationManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace AnimationEventTest;
typedef std::vector<std::string> Calls;

namespace
{
class AnimationManagerWalkTests : public EventFixture
{
protected:
    // A looping one-second legacy clip moving the transform at path from x 0 to 1.
    AnimationClip& MakeLoopingClip(const char* path)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Made.push_back(clip->GetInstanceID());
        clip->SetName("Walk");
        clip->SetLegacy(true);
        clip->SetWrapMode(AnimationState::kWrapLoop);
        AnimationCurveVec3 curve;
        curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0.0f, 0.0f, 0.0f)));
        curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1.0f, 0.0f, 0.0f)));
        clip->AddPositionCurve(curve, path);
        return *clip;
    }

    // The looping clip moving the root, with a Step event at 0.1.
    AnimationClip& MakeClip()
    {
        AnimationClip* clip = &MakeLoopingClip("");
        AnimationEvent event;
        event.time = 0.1f;
        event.functionName = "Step";
        clip->AddEvent(event);
        return *clip;
    }

    // A game object with a Receiver tagged `tag` and an Animation holding the clip, playing it
    // unless asked not to (then the component is disabled, outside the manager).
    Animation& MakeMember(AnimationClip& clip, int32_t tag, bool playing)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        m_Made.push_back(gameObject->GetInstanceID());
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        auto& behaviour = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(*gameObject, MonoBehaviour::GetTypeStatic()));
        {
            TestLogCapture log;
            behaviour.m_Ref.SetScriptClass(behaviour, Receiver::StaticClass(), nullptr);
        }
        static_cast<Receiver*>(behaviour.GetLiveInstance())->m_Tag = tag;
        auto& animation = *static_cast<Animation*>(GameObjectUtility::AddComponent(*gameObject, Animation::GetTypeStatic()));
        dynamic_array<PPtr<AnimationClip>> list(kMemTempAlloc);
        list.push_back(PPtr<AnimationClip>(&clip));
        animation.SetClips(list);
        gameObject->Activate();
        if (playing)
            animation.Play("Walk", Animation::kStopSameLayer);
        else
            animation.SetEnabled(false);
        return animation;
    }

    // One frame: the walk, then the delayed calls (deferred destruction among them).
    Calls Frame(double deltaTime)
    {
        m_Clock.BeginFrame(deltaTime);
        AnimationManager::Get().Update();
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
        return Take();
    }
};

// Members 1-3 play; member 4 waits disabled. The handler runs once, in the first frame's Step of
// the member it names; the second frame's steps show who is still walked, and in what order.
TEST_F(AnimationManagerWalkTests, MembersLeavingAndJoiningDuringTheWalk)
{
    typedef std::vector<Animation*> Members;
    const Calls kAll = {"1 Step", "2 Step", "3 Step"};
    const struct
    {
        const char* name;
        int32_t handlerTag;
        std::function<void(const Members&)> handler;
        Calls first, second;
        size_t errors;
    } cases[] = {
        {"nothing changes", 1, [](const Members&) {}, kAll, kAll, 0},
        {"a member disables itself", 2, [](const Members& m) { m[1]->SetEnabled(false); }, kAll, {"1 Step", "3 Step"}, 0},
        {"a member rejoining at once is walked once and keeps its place",
         2, [](const Members& m) { m[1]->SetEnabled(false); m[1]->SetEnabled(true); }, kAll, kAll, 0},
        {"a member ahead of the cursor removed is skipped", 1, [](const Members& m) { m[2]->SetEnabled(false); }, {"1 Step", "2 Step"}, {"1 Step", "2 Step"}, 0},
        {"a member behind the cursor removed", 3, [](const Members& m) { m[0]->SetEnabled(false); }, kAll, {"2 Step", "3 Step"}, 0},
        // The joiner is linked behind the members already walked, ahead of those still to come.
        {"another member enabled joins from the next frame",
         1, [](const Members& m) { m[3]->SetEnabled(true); m[3]->Play("Walk", Animation::kStopSameLayer); }, kAll, {"1 Step", "4 Step", "2 Step", "3 Step"}, 0},
        {"an immediate destroy ahead is refused",
         1, [](const Members& m) { GameObjectUtility::DestroyObjectFully(m[2]->GetGameObjectPtr()); }, kAll, kAll, 1},
        {"a deferred destroy ahead ends the member after the frame",
         1, [](const Members& m) { DestroyObjectDelayed(m[2]->GetGameObjectPtr(), 0.0f); }, kAll, {"1 Step", "2 Step"}, 0},
        {"a member destroying its own component, deferred",
         2, [](const Members& m) { DestroyObjectDelayed(m[1], 0.0f); }, kAll, {"1 Step", "3 Step"}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip& clip = MakeClip();
        Members members;
        std::vector<int32_t> ids;
        for (int32_t tag = 1; tag <= 4; ++tag)
        {
            members.push_back(&MakeMember(clip, tag, tag < 4));
            ids.push_back(members.back()->GetGameObjectPtr()->GetInstanceID());
        }
        const std::string trigger = std::to_string(c.handlerTag) + " Step";
        bool ran = false;
        Receiver::s_OnStep = [&] {
            if (!ran && Receiver::s_Calls.back() == trigger)
            {
                ran = true;
                c.handler(members);
            }
        };
        TestLogCapture log;
        // The first frame crosses 0.1 once for each member walked.
        EXPECT_EQ(c.first, Frame(0.25));
        EXPECT_TRUE(ran);
        Receiver::s_OnStep = nullptr;
        // A whole cycle later: 0.1 once more for each member still walked.
        EXPECT_EQ(c.second, Frame(1.0));
        EXPECT_EQ(c.errors, log.Count());
        for (int32_t id : ids)
            if (Object* alive = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(alive);
    }
}
// The walk fetches the members ahead (their states, targets and the targets' hierarchies) before
// they update: a target destroyed since the member last checked its targets is never read.
TEST_F(AnimationManagerWalkTests, TargetsOfMembersAheadDestroyed)
{
    AnimationClip* clip = &MakeLoopingClip("Arm");
    dynamic_array<PPtr<AnimationClip>> list(kMemTempAlloc);
    list.push_back(PPtr<AnimationClip>(clip));
    std::vector<int32_t> roots;
    std::vector<Transform*> arms;
    for (int i = 0; i < 4; ++i)
    {
        GameObject* root = CreateObjectFromCode<GameObject>();
        roots.push_back(root->GetInstanceID());
        GameObjectUtility::AddComponent(*root, Transform::GetTypeStatic());
        GameObject* arm = CreateObjectFromCode<GameObject>();
        arm->SetName("Arm");
        arms.push_back(static_cast<Transform*>(GameObjectUtility::AddComponent(*arm, Transform::GetTypeStatic())));
        arms.back()->SetParent(root->GetTransformPtr(), false);
        auto& animation = *static_cast<Animation*>(GameObjectUtility::AddComponent(*root, Animation::GetTypeStatic()));
        animation.SetClips(list);
        root->Activate();
        arm->Activate();
        animation.Play("Walk", Animation::kStopSameLayer);
    }
    // The keys' flat tangents: x = 3t^2 - 2t^3.
    Frame(0.25);
    EXPECT_FLOAT_EQ(0.15625f, arms[1]->GetLocalPosition().x);
    // Between frames: the second member's arm; the next frame its own update drops the binding.
    GameObjectUtility::DestroyObjectFully(&arms[1]->GetGameObject());
    Frame(0.25);
    EXPECT_FLOAT_EQ(0.5f, arms[0]->GetLocalPosition().x);
    EXPECT_FLOAT_EQ(0.5f, arms[2]->GetLocalPosition().x);
    // Two members' arms at once: each is ahead of a member still holding its binding.
    GameObjectUtility::DestroyObjectFully(&arms[2]->GetGameObject());
    GameObjectUtility::DestroyObjectFully(&arms[3]->GetGameObject());
    Frame(0.25);
    EXPECT_FLOAT_EQ(0.84375f, arms[0]->GetLocalPosition().x);
    for (int32_t id : roots)
        if (Object* alive = Object::IDToPointer(id))
            GameObjectUtility::DestroyObjectFully(alive);
}
} // namespace
