// The clip writer: refused descriptions, and a clip written into a data folder that the
// persistent manager loads with the same keys, events and range.
#include "Tools/DataBuilder/AnimationClipWriter.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// A description the writer accepts, shared by the refusal cases and the load test. The refusal
// cases reach into it by index (0 position, 1 rotation, 2 float, 3 object references), so the
// order of the curves matters.
AnimationClipDef WalkClip()
{
    AnimationClipDef def;
    def.name = "Walk";
    def.sampleRate = 30.0f;
    def.wrapMode = 2;
    // A legacy clip skips the part of AddAnimationClip that sets the time span and builds runtime
    // data, so the load test sees curves and events alone.
    def.legacy = true;
    AnimationClipCurveDef position;
    position.kind = AnimationClipCurveDef::kPosition;
    position.path = "Hips";
    // The second key has different slopes on its two sides, 0.1 in and 0.2 out, so a mix-up of the
    // two would show.
    position.keys = { { 0.0f, { 0, 1, 0 } }, { 1.5f, { 0, 1.2f, 2 }, { 0.1f, 0, 0 }, { 0.2f, 0, 0 } } };
    AnimationClipCurveDef rotation;
    rotation.kind = AnimationClipCurveDef::kRotation;
    rotation.path = "Hips/Spine";
    rotation.keys = { { 0.25f, { 0, 0, 0, 1 } }, { 1.0f, { 0, 0.6f, 0, 0.8f } } };
    AnimationClipCurveDef value;
    value.kind = AnimationClipCurveDef::kFloat;
    value.path = "Hips";
    value.attribute = "m_IsActive";
    value.classID = GameObject::GetTypeStatic()->classID;
    value.keys = { { 0.0f, { 1 } }, { 0.5f, { 0 } } };
    AnimationClipCurveDef frames;
    // Neither path nor class ID is set, which the writer accepts; for this kind only the attribute
    // is required.
    frames.kind = AnimationClipCurveDef::kObjectReference;
    frames.attribute = "m_Sprite";
    frames.references = { { 0.0f, 0 }, { 1.5f, 0 } };
    def.curves = { position, rotation, value, frames };
    AnimationClipEventDef step;
    step.time = 0.75f;
    step.functionName = "Step";
    step.data = "left";
    step.intParameter = 3;
    def.events = { step };
    return def;
}
} // namespace

TEST(AnimationClipWriterTests, RefusedDescriptionsNameTheClipAndWhy)
{
    // Each case breaks one thing in the valid clip. Setting the second position key to 0 repeats
    // the first key's time, which shows that equal times are refused. Clearing the attribute of
    // the curve without a path leaves the quoted name empty.
    const struct
    {
        void (*change)(AnimationClipDef&);
        const char* why;
    } cases[] = {
        { [](AnimationClipDef& d) { d.sampleRate = 0; }, "its sample rate is not a finite number above 0" },
        { [](AnimationClipDef& d) { d.curves[0].keys[1].time = 0; }, "its curve 'Hips' has keys whose times are not finite and ascending" },
        { [](AnimationClipDef& d) { d.curves[1].keys[0].time = NAN; }, "its curve 'Hips/Spine' has keys whose times are not finite and ascending" },
        { [](AnimationClipDef& d) { d.curves[3].attribute.clear(); }, "its curve '' names no attribute" },
        { [](AnimationClipDef& d) { d.curves[2].classID = 987654; }, "its curve 'Hips.m_IsActive' names the class ID 987654, which no class has" },
        { [](AnimationClipDef& d) { d.events[0].time = INFINITY; }, "its event 'Step' has a time that is not finite" },
    };
    for (const auto& c : cases)
    {
        // Made anew for each case, so one case's damage does not reach the next.
        AnimationClipDef def = WalkClip();
        c.change(def);
        std::string error;
        EXPECT_EQ(nullptr, AddAnimationClip(def, &error));
        // Compares the full message, so the wording in Refusal and these cases have to change
        // together.
        EXPECT_EQ(std::string("animation clip 'Walk': ") + c.why, error);
    }
}

// Adds nothing to its base, which supplies the scratch folder and the manager; it only gives these
// tests a suite name of their own.
class AnimationClipWriterFileTests : public PersistentFileTest
{
};

// Keeps the written clip alive to the end, because the loaded curves and range are compared with
// it directly.
TEST_F(AnimationClipWriterFileTests, AWrittenClipLoadsWithItsKeysEventsAndRange)
{
    std::string error;
    AnimationClip* written = AddAnimationClip(WalkClip(), &error);
    ASSERT_NE(nullptr, written) << error;
    SerializedFileWriter writer(m_Scratch.Path().c_str());
    writer.AddObject(*written);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    m_Scratch.Write("level0", std::string(bytes.begin(), bytes.end()));

    TestLogCapture log;
    int32_t id = 0;
    const std::string level = (m_Scratch / "level0").c_str();
    m_Manager.LoadFileCompletely(level.c_str(), nullptr, &id, -1, 0, 0);
    // The load call fills in the ID, but the object is looked up only after the queued objects
    // have been integrated.
    m_Manager.IntegrateAllQueuedObjects();
    // The cast gives null both when no object has the ID and when the object is of another type,
    // so the assertion below covers both.
    AnimationClip* clip = dynamic_cast<AnimationClip*>(Object::IDToPointer(id));
    ASSERT_NE(nullptr, clip);
    ExpectNothingLogged(log);

    EXPECT_STREQ("Walk", clip->GetName());
    EXPECT_EQ(30.0f, clip->GetSampleRate());
    EXPECT_EQ(2, clip->GetWrapMode());
    EXPECT_TRUE(clip->IsLegacy());
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    // Compares the whole curve entry with the one in memory, where the name, wrap mode and event
    // fields are checked against literal values.
    EXPECT_TRUE(clip->GetPositionCurves()[0] == written->GetPositionCurves()[0]);
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_TRUE(clip->GetRotationCurves()[0] == written->GetRotationCurves()[0]);
    ASSERT_EQ(1u, clip->GetFloatCurves().size());
    EXPECT_TRUE(clip->GetFloatCurves()[0] == written->GetFloatCurves()[0]);
    ASSERT_EQ(1u, clip->GetPPtrCurves().size());
    EXPECT_TRUE(clip->GetPPtrCurves()[0] == written->GetPPtrCurves()[0]);
    ASSERT_EQ(1u, clip->GetEvents().size());
    EXPECT_EQ("Step", clip->GetEvents()[0].functionName);
    EXPECT_EQ("left", clip->GetEvents()[0].data);
    EXPECT_EQ(3, clip->GetEvents()[0].intParameter);
    // The object frames' last one lasts a sample: 1.5 + 1/30.
    EXPECT_EQ(written->GetRange(), clip->GetRange());
    // The last position key is at 1.5 as well, so the extra 1/30 s can only come from the
    // object-reference curve.
    EXPECT_FLOAT_EQ(1.5f + 1.0f / 30.0f, clip->GetRange().second);
    Object::DestroyObject(written);
    Object::DestroyObject(clip);
}

// An animator clip carries its runtime data, so the player plays it: from its first key to its
// last (not the default second), looping when asked.
TEST_F(AnimationClipWriterFileTests, AWrittenAnimatorClipLoadsWithItsRuntimeDataOverItsKeys)
{
    // Both values are tried, so a flag that was dropped or stuck would fail in one of the rounds.
    for (const bool loop : { false, true })
    {
        AnimationClipDef def;
        def.name = "Bob";
        def.loopTime = loop;
        AnimationClipCurveDef position;
        position.kind = AnimationClipCurveDef::kPosition;
        position.path = "Body";
        // Half a second differs from the default second, so a stop time that was never set from
        // the keys would be noticed.
        position.keys = { { 0.0f, { 0, 1, 0 } }, { 0.5f, { 0, 2, 0 } } };
        def.curves = { position };
        std::string error;
        AnimationClip* written = AddAnimationClip(def, &error);
        ASSERT_NE(nullptr, written) << error;
        SerializedFileWriter writer(m_Scratch.Path().c_str());
        writer.AddObject(*written);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(writer.Write(bytes));
        // Both rounds write to the same file name, so the second replaces the first round's file
        // before loading.
        m_Scratch.Write("level0", std::string(bytes.begin(), bytes.end()));
        // Destroyed before the load, since the checks below use literal values and need nothing
        // from the original.
        Object::DestroyObject(written);

        TestLogCapture log;
        int32_t id = 0;
        const std::string level = (m_Scratch / "level0").c_str();
        m_Manager.LoadFileCompletely(level.c_str(), nullptr, &id, -1, 0, 0);
        m_Manager.IntegrateAllQueuedObjects();
        AnimationClip* clip = dynamic_cast<AnimationClip*>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, clip);
        ExpectNothingLogged(log);
        // The test does not call EnsureMuscleClip on the loaded clip, so the constant has to be
        // there from loading alone.
        const orvane::ClipMuscleConstant* constant = clip->GetRuntimeAsset();
        ASSERT_NE(nullptr, constant) << loop;
        EXPECT_EQ(0.0f, constant->m_StartTime);
        EXPECT_EQ(0.5f, constant->m_StopTime);
        EXPECT_EQ(loop, constant->m_LoopTime);
        EXPECT_EQ(0.5f, clip->GetDuration());
        // Each round destroys its clip, so the second does not begin with the first one's object
        // still alive.
        Object::DestroyObject(clip);
    }
}
