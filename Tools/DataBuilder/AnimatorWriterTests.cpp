// The Animator writer: modes the component does not know are refused with the reason and nothing
// is added; a scene written with an animator over a controller of two clips loads through the
// player's preload into an animator with its graph, controller playable and parameters.
#include "Tools/DataBuilder/AnimatorWriter.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/AnimationClipWriter.h"
#include "Tools/DataBuilder/AnimatorControllerWriter.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace orvane;

TEST(AnimatorWriterTests, UnknownModesNameWhyAndAddNothing)
{
    // One game object serves all cases, so a component left behind by any of them would be found
    // at the end.
    GameObject& gameObject = GameObjectUtility::CreateGameObject("Sprite", true, "Transform", nullptr);
    // The cases try both sides of the culling range, 3 above and -1 below. The last keeps culling
    // at a valid 0, because the update mode is checked only after culling has passed.
    const struct
    {
        int32_t culling;
        int32_t update;
        const char* why;
    } cases[] = {
        { 3, 0, "the culling mode 3 is not 0, 1 or 2" },
        { -1, 0, "the culling mode -1 is not 0, 1 or 2" },
        { 0, 5, "the update mode 5 is not 0, 1 or 2" },
    };
    for (const auto& c : cases)
    {
        AnimatorSettings settings;
        settings.cullingMode = c.culling;
        settings.updateMode = c.update;
        EXPECT_EQ(c.why, std::string(CheckAnimatorSettings(settings).c_str()));
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddAnimator(gameObject, settings));
        // The assertion stops the test before Messages()[0] is read from an empty list.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The animator of 'Sprite' is not written: ") + c.why, log.Messages()[0]);
    }
    EXPECT_EQ(nullptr, gameObject.FindComponentByTypeIndex(Animator::GetTypeStatic()));
    GameObjectUtility::DestroyObjectFully(&gameObject);
}

// Reads a written level back and wakes it. The instance IDs in m_Loaded link the steps: LoadScene
// fills them, the test searches them, and TearDown destroys what they still lead to.
class AnimatorWriterFileTests : public PersistentFileTest
{
protected:
    void TearDown() override
    {
        // Objects are looked up again by ID at each step, because destroying the game object also
        // takes its components; their IDs then give null and are skipped. This must happen before
        // the base class tears down its own state.
        for (int32_t id : m_Loaded)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
        PersistentFileTest::TearDown();
    }
    // As a scene load does: the objects read as scene objects, then the root woken.
    void LoadScene(size_t count, size_t root)
    {
        // The loader writes the IDs through a raw pointer, so the vector must have its full size
        // beforehand.
        m_Loaded.assign(count, 0);
        const std::string path = (m_Scratch / "level0").c_str();
        // The file is read on a second thread. Joining it at once keeps the locals captured by
        // reference alive, and it ensures that reading has finished before the objects are
        // integrated on the test's thread.
        std::thread loader([&] { m_Manager.LoadFileCompletely(path.c_str(), nullptr, m_Loaded.data(), -1, PathNamePersistentManager::kLoadReserveInstanceIDs, 0); });
        loader.join();
        m_Manager.IntegrateAllQueuedObjects();
        // The root is a position in m_Loaded, which has to be that of the game object; the cast
        // fails for any other object.
        auto* gameObject = dynamic_cast<GameObject*>(Object::IDToPointer(m_Loaded[root]));
        ASSERT_NE(nullptr, gameObject);
        // The cached active state is dropped first, so that activation works it out anew for the
        // loaded object.
        gameObject->ResetActiveCache();
        gameObject->ActivateAwakeRecursively(0);
    }

    std::vector<int32_t> m_Loaded;
};

TEST_F(AnimatorWriterFileTests, AWrittenAnimatorLoadsWithItsGraphControllerPlayableAndParameters)
{
    std::string error;
    AnimationClipDef clipDef;
    clipDef.name = "Idle";
    AnimationClip* idle = AddAnimationClip(clipDef, &error);
    clipDef.name = "Run";
    AnimationClip* run = AddAnimationClip(clipDef, &error);
    ASSERT_NE(nullptr, run) << error;
    AnimatorControllerDef def;
    def.name = "Hero";
    def.controller.parameters = { { "Speed", kFloatType, 0.5f }, { "Jump", kTriggerType } };
    ControllerDescription::BlendNode blend;
    blend.parameter = "Speed";
    // The indices refer to the node list below, where blend is 0, first is 1 and second is 2. The
    // thresholds pair up with them: "Speed" 0 for the first clip, 1 for the second.
    blend.children = { 1, 2 };
    blend.thresholds = { 0, 1 };
    ControllerDescription::BlendNode first, second;
    first.clipIndex = 0;
    second.clipIndex = 1;
    ControllerDescription::State move;
    move.name = "Move";
    move.blendTrees = { { { blend, first, second } } };
    move.blendTreePerLayer = { 0 };
    ControllerDescription::StateMachine machine;
    machine.name = "Base";
    machine.states = { move };
    def.controller.stateMachines = { machine };
    def.controller.layers = { ControllerDescription::Layer{} };
    // The order gives the clip indices used by the two leaves: idle is 0 and run is 1.
    def.clipInstanceIDs = { idle->GetInstanceID(), run->GetInstanceID() };
    AnimatorController* controller = AddAnimatorController(def, &error);
    ASSERT_NE(nullptr, controller) << error;

    GameObject& hero = GameObjectUtility::CreateGameObject("Walker", true, "Transform", nullptr);
    AnimatorSettings settings;
    settings.controller = controller;
    // The three values set here differ from the defaults of AnimatorSettings, so finding them
    // after loading proves that they were stored. The transform hierarchy flag is left at its
    // default of true and is checked as well.
    settings.cullingMode = 1;
    settings.applyRootMotion = true;
    settings.keepAnimatorControllerStateOnDisable = true;
    Animator* written = AddAnimator(hero, settings);
    ASSERT_NE(nullptr, written);
    {
        DataFolderWriter writer(m_Scratch.Path().c_str());
        // The game object is added first because the test loads it as root 0. Its transform and
        // animator are separate objects and have to be added by themselves.
        for (Object* object : std::vector<Object*>{ &hero, hero.GetTransformPtr(), written, controller, idle, run })
            writer.Add(*object, "level0");
        ASSERT_TRUE(writer.Write());
    }
    // This also destroys the transform and the animator, which is why the loop below names only
    // the controller and the clips.
    GameObjectUtility::DestroyObjectFully(&hero);
    for (Object* object : std::vector<Object*>{ controller, idle, run })
        Object::DestroyObject(object);

    TestLogCapture log;
    // Six objects were written, and the game object is at position 0.
    LoadScene(6, 0);
    ExpectNothingLogged(log);
    Animator* animator = nullptr;
    for (int32_t id : m_Loaded)
        if (auto* loaded = dynamic_cast<Animator*>(Object::IDToPointer(id)))
            animator = loaded;
    ASSERT_NE(nullptr, animator);
    EXPECT_EQ(1, animator->GetCullingMode());
    EXPECT_TRUE(animator->GetApplyRootMotion());
    EXPECT_TRUE(animator->GetKeepAnimatorControllerStateOnDisable());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    // The writer sets no avatar, and the animator must still get its graph and bindings without
    // one.
    EXPECT_EQ(nullptr, animator->GetAvatar().Get());
    PlayableGraph* graph = animator->GetGraph();
    ASSERT_NE(nullptr, graph);
    // The graph is named after the game object, "Walker", and not after the controller, "Hero".
    EXPECT_EQ("Walker.Animator", std::string(graph->GetName().c_str()));
    EXPECT_TRUE(graph->IsPlaying());
    EXPECT_EQ(3, graph->GetUpdateStage());
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_NE(nullptr, playable);
    EXPECT_EQ(1, playable->GetLayerCount());
    const dynamic_array<AnimatorControllerParameter> parameters = playable->GetParameters();
    // Parameters come back in the order of the description, so "Speed" is 0 and "Jump" is 1.
    ASSERT_EQ(2u, parameters.size());
    EXPECT_EQ("Speed", parameters[0].name);
    EXPECT_EQ(int32_t(kFloatType), parameters[0].type);
    EXPECT_EQ(0.5f, parameters[0].defaultFloat);
    EXPECT_EQ("Jump", parameters[1].name);
    EXPECT_EQ(int32_t(kTriggerType), parameters[1].type);
    // "Jump" was described without a default, so it must come back unset.
    EXPECT_FALSE(parameters[1].defaultBool);
    // Bound at load: both clips gathered through the controller playable.
    EXPECT_TRUE(animator->IsInitialized());
    EXPECT_EQ(2u, animator->GetGatheredClips().size());
}
} // namespace
