// The controller writer: refused descriptions, and a controller over two clips written into a
// data folder that loads valid, with its layers, names and clips.
#include "Tools/DataBuilder/AnimatorControllerWriter.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorController.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/AnimationClipWriter.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace orvane;
using Description = ControllerDescription;

// "Idle" plays clip 0; "Move" blends clips 0 and 1 by "Speed" and is entered when it passes 0.1.
AnimatorControllerDef Locomotion(int32_t idle, int32_t run)
{
    AnimatorControllerDef def;
    def.name = "Hero";
    // "Speed" starts at 0.5, a value the load test reads back; "Jump" is given no default.
    def.controller.parameters = { { "Speed", kFloatType, 0.5f }, { "Jump", kTriggerType } };
    Description::BlendNode leaf;
    leaf.clipIndex = 0;
    Description::State idleState;
    idleState.name = "Idle";
    idleState.tag = "Calm";
    // The braces nest as a list of trees, each with a list of nodes. This is one tree with a
    // single leaf, and blendTreePerLayer below assigns tree 0 to the only layer.
    idleState.blendTrees = { { { leaf } } };
    idleState.blendTreePerLayer = { 0 };
    Description::Transition go;
    // The destination is an index into machine.states, where "Idle" is 0 and "Move" is 1, so the
    // order of that list must not change without this number.
    go.destination = 1;
    go.conditions = { { kConditionGreater, "Speed", 0.1f } };
    idleState.transitions = { go };
    Description::BlendNode blend;
    blend.parameter = "Speed";
    // Children are indices into the tree's own node list: the blend is node 0, leaf is node 1 and
    // runLeaf is node 2. Each threshold belongs to the child at the same position, so "Speed" 0
    // stands for clip 0, 1 for clip 1, and the default 0.5 lies halfway between.
    blend.children = { 1, 2 };
    blend.thresholds = { 0, 1 };
    Description::BlendNode runLeaf = leaf;
    runLeaf.clipIndex = 1;
    Description::State move;
    move.name = "Move";
    move.blendTrees = { { { blend, leaf, runLeaf } } };
    move.blendTreePerLayer = { 0 };
    Description::StateMachine machine;
    machine.name = "Base";
    machine.states = { idleState, move };
    def.controller.stateMachines = { machine };
    def.controller.layers = { Description::Layer{} };
    // The positions must match the clipIndex values above: idle is clip 0 and run is clip 1.
    def.clipInstanceIDs = { idle, run };
    return def;
}
} // namespace

TEST(AnimatorControllerWriterTests, RefusedDescriptionsNameTheControllerAndWhy)
{
    // Each case breaks one reference in a description that is otherwise accepted. Destination 5
    // points past the two states, which makes the builder return null. Removing the last clip
    // leaves a list of one while a leaf still plays index 1, which passes the builder and is
    // caught by the data check after it.
    const struct
    {
        void (*change)(AnimatorControllerDef&);
        const char* why;
    } cases[] = {
        { [](AnimatorControllerDef& d) { d.controller.stateMachines[0].states[0].transitions[0].destination = 5; },
          "its description names a state, selector, tree or datum it does not hold" },
        { [](AnimatorControllerDef& d) { d.clipInstanceIDs.pop_back(); }, "a blend tree plays a clip beyond the controller's clip list" },
    };
    for (const auto& c : cases)
    {
        // Instance IDs of 0 are enough here, because the writer looks only at the number of clips
        // before it refuses.
        AnimatorControllerDef def = Locomotion(0, 0);
        c.change(def);
        std::string error;
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddAnimatorController(def, &error));
        EXPECT_EQ(std::string("animator controller 'Hero': ") + c.why, error);
        // The reason is returned through the error string alone; the writer logs nothing itself.
        ExpectNothingLogged(log);
    }
}

using AnimatorControllerWriterFileTests = LoadedLevelTest;

TEST_F(AnimatorControllerWriterFileTests, AWrittenControllerLoadsValidWithItsLayersNamesAndClips)
{
    std::string error;
    AnimationClipDef clipDef;
    clipDef.name = "Idle";
    AnimationClip* idle = AddAnimationClip(clipDef, &error);
    // The definition is reused with only its name changed, so the name is what tells the two clips
    // apart after loading.
    clipDef.name = "Run";
    AnimationClip* run = AddAnimationClip(clipDef, &error);
    ASSERT_NE(nullptr, run) << error;
    AnimatorController* written = AddAnimatorController(Locomotion(idle->GetInstanceID(), run->GetInstanceID()), &error);
    ASSERT_NE(nullptr, written) << error;
    ASSERT_NE(nullptr, written->GetAsset(true));
    // The size is the sum of all the builder's allocations, so it must exceed the root struct by
    // the layers, states and values that hang from it.
    EXPECT_GT(written->GetControllerSize(), sizeof(ControllerConstant));
    {
        // The block ends the writer's life before the objects it was given are destroyed.
        DataFolderWriter writer(m_Scratch.Path().c_str());
        for (Object* object : std::vector<Object*>{ written, idle, run })
            writer.Add(*object, "level0");
        ASSERT_TRUE(writer.Write());
    }
    // The originals are destroyed before loading, so what the checks below find was read from the
    // file.
    for (Object* object : std::vector<Object*>{ written, idle, run })
        Object::DestroyObject(object);

    TestLogCapture log;
    // The count is the number of objects written: the controller and two clips.
    LoadLevel0(3);
    ExpectNothingLogged(log);
    AnimatorController* controller = nullptr;
    // The controller is found by its type, so the test does not depend on where it lies among the
    // loaded objects. An ID without an object gives null, which the cast passes on.
    for (int32_t id : m_Loaded)
        if (auto* loaded = dynamic_cast<AnimatorController*>(Object::IDToPointer(id)))
            controller = loaded;
    ASSERT_NE(nullptr, controller);
    EXPECT_STREQ("Hero", controller->GetName());
    const ControllerConstant* constant = controller->GetAsset(true);
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(1u, constant->m_LayerCount);
    // The two values are the parameters "Speed" and "Jump"; the first one's default is looked up
    // in the separate array of floats.
    EXPECT_EQ(2u, constant->m_Values->m_Count);
    EXPECT_EQ(0.5f, constant->m_DefaultValues->m_FloatValues[0]);
    const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    ASSERT_EQ(2u, machine.m_StateConstantCount);
    const StateConstant& moveState = *machine.m_StateConstantArray[1];
    EXPECT_EQ("Move", controller->StringFromID(moveState.m_NameID));
    // The path is not in the description; it was joined by the writer when it gathered the names.
    EXPECT_EQ("Base.Move", controller->StringFromID(moveState.m_FullPathID));
    EXPECT_EQ("Calm", controller->StringFromID(machine.m_StateConstantArray[0]->m_TagID));
    EXPECT_EQ("Speed", controller->StringFromID(constant->m_Values->m_ValueArray[0].m_ID));
    // An ID that is not in the name table gives an empty string.
    EXPECT_EQ("", controller->StringFromID(12345));

    const dynamic_array<PPtr<AnimationClip>> clips = controller->GetAnimationClips();
    ASSERT_EQ(2u, clips.size());
    ASSERT_NE(nullptr, clips[0].Get());
    EXPECT_STREQ("Idle", clips[0]->GetName());
    EXPECT_STREQ("Run", clips[1]->GetName());
    // The list of IDs must keep the same order as the list of clips, since blend trees index into
    // it.
    EXPECT_EQ(clips[1].GetInstanceID(), controller->GetAnimationClipIDs()[1]);
    // Loading linked the controller to both clips' users.
    EXPECT_EQ(2u, controller->GetClipUsers().GetCount());
    EXPECT_TRUE(controller->IsThreadSafe());
    EXPECT_EQ(nullptr, controller->GetBehaviourRanges());
}
