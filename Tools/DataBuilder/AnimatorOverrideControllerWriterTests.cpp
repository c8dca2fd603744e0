// The override controller writer: refused definitions, and an override written into a data folder
// with its base and clips that loads playing its replacement in the base's states.
#include "Tools/DataBuilder/AnimatorOverrideControllerWriter.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/AnimationClipWriter.h"
#include "Tools/DataBuilder/AnimatorControllerWriter.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One state, "Loop", playing clip 0.
AnimatorControllerDef OneStateController(int32_t clip)
{
    // The smallest controller that plays something: one layer, one machine and one state whose
    // tree is a single leaf. With one clip in the list, any change in the number of clips after
    // overriding is easy to see.
    AnimatorControllerDef def;
    def.name = "Walker";
    orvane::ControllerDescription::BlendNode leaf;
    leaf.clipIndex = 0;
    orvane::ControllerDescription::State loop;
    loop.name = "Loop";
    loop.blendTrees = { { { leaf } } };
    // The only layer plays tree 0 of this state.
    loop.blendTreePerLayer = { 0 };
    orvane::ControllerDescription::StateMachine machine;
    machine.name = "Base";
    machine.states = { loop };
    def.controller.stateMachines = { machine };
    def.controller.layers = { orvane::ControllerDescription::Layer{} };
    def.clipInstanceIDs = { clip };
    return def;
}
} // namespace

TEST(AnimatorOverrideControllerWriterTests, RefusedDefinitionsNameTheOverrideAndWhy)
{
    // The first case fails on its base ID of 0. The second has a base and a valid first record, so
    // it shows that later records are checked too: { 0, 5 } has a replacement but no original. The
    // other IDs belong to no created object, which does not matter because the writer refuses
    // without resolving them.
    const struct
    {
        AnimatorOverrideControllerDef def;
        const char* why;
    } cases[] = {
        { { "Mover", 0, {} }, "it names no base controller" },
        { { "Mover", 7, { { 3, 4 }, { 0, 5 } } }, "an override record names no original clip" },
    };
    for (const auto& c : cases)
    {
        std::string error;
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddAnimatorOverrideController(c.def, &error));
        EXPECT_EQ(std::string("animator override controller 'Mover': ") + c.why, error);
        // A refused definition is reported through the error string only.
        ExpectNothingLogged(log);
    }
}

using AnimatorOverrideControllerWriterFileTests = LoadedLevelTest;

TEST_F(AnimatorOverrideControllerWriterFileTests, AWrittenOverrideLoadsPlayingItsReplacementInTheBasesStates)
{
    std::string error;
    AnimationClipDef clipDef;
    clipDef.name = "Walk";
    AnimationClip* walk = AddAnimationClip(clipDef, &error);
    clipDef.name = "Slide";
    AnimationClip* slide = AddAnimationClip(clipDef, &error);
    ASSERT_NE(nullptr, slide) << error;
    // The base is built over "Walk" alone, so "Slide" can reach the clip list only through the
    // override.
    AnimatorController* base = AddAnimatorController(OneStateController(walk->GetInstanceID()), &error);
    ASSERT_NE(nullptr, base) << error;
    AnimatorOverrideController* written =
        AddAnimatorOverrideController({ "Mover", base->GetInstanceID(), { { walk->GetInstanceID(), slide->GetInstanceID() } } }, &error);
    ASSERT_NE(nullptr, written) << error;
    {
        // The writer is gone at the end of the block, before the objects it was given are
        // destroyed.
        DataFolderWriter writer(m_Scratch.Path().c_str());
        // The base and both clips are written too, because the override refers to them and the
        // references must resolve after loading.
        for (Object* object : std::vector<Object*>{ written, base, walk, slide })
            writer.Add(*object, "level0");
        ASSERT_TRUE(writer.Write());
    }
    // With the originals destroyed, the objects found after loading come from the file.
    for (Object* object : std::vector<Object*>{ written, base, walk, slide })
        Object::DestroyObject(object);

    TestLogCapture log;
    // Four objects were written: the override, its base and the two clips.
    LoadLevel0(4);
    ExpectNothingLogged(log);
    AnimatorOverrideController* over = nullptr;
    // The null check has to come first, since IsDerivedFrom is called on the object; the
    // static_cast below relies on its answer.
    for (int32_t id : m_Loaded)
        if (Object* object = Object::IDToPointer(id); object != nullptr && object->IsDerivedFrom(AnimatorOverrideController::GetTypeStatic()))
            over = static_cast<AnimatorOverrideController*>(object);
    ASSERT_NE(nullptr, over);
    EXPECT_STREQ("Mover", over->GetName());
    RuntimeAnimatorController* loadedBase = over->GetController().Get();
    ASSERT_NE(nullptr, loadedBase);
    EXPECT_STREQ("Walker", loadedBase->GetName());
    ASSERT_NE(nullptr, over->GetAsset(true));
    // The very same pointer is expected: the override uses its base's constant, states included,
    // and changes only which clips are played.
    EXPECT_EQ(loadedBase->GetAsset(true), over->GetAsset(true));
    const dynamic_array<int32_t> ids = over->GetAnimationClipIDs();
    // The replacement takes the original's place and is not appended, so the list still has one
    // entry and the base's clip index 0 now leads to "Slide".
    ASSERT_EQ(1u, ids.size());
    AnimationClip* played = PPtr<AnimationClip>(ids[0]).Get();
    ASSERT_NE(nullptr, played);
    EXPECT_STREQ("Slide", played->GetName());
    orvane::AnimationSetBindings* bindings = over->GetAnimationSetBindings();
    ASSERT_NE(nullptr, bindings);
    ASSERT_EQ(1u, bindings->m_AnimationSet->m_ClipCount);
    // The bindings must be built from the replaced list as well, or the override would report
    // "Slide" and still play "Walk".
    EXPECT_EQ(played, bindings->m_AnimationSet->m_Clips[0].m_Clip);
    // Loading linked the override to its base's users and to its override clip's.
    EXPECT_EQ(1u, loadedBase->GetUsers().GetCount());
    EXPECT_EQ(1u, over->GetClipUsers().GetCount());
}
