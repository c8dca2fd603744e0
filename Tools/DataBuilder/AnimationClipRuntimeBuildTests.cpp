// A clip of every curve kind written by the clip writer, loaded from a data folder and built from
// its curves on first use: sampled at 50 times, its streamed curves follow the curves' own
// evaluation, its dense ones the frames between, its constants exactly, its object-reference curve
// steps through the clip's object list, and the value array the samples move into holds the same.

#include "Tools/DataBuilder/AnimationClipWriter.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ClipSampling.h"
#include "Modules/Animation/orvane/ClipValues.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/ValueArrayBlend.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace orvane;

// Gives the key one slope for both sides, so the curve passes through it without a corner. Leaving
// the slope out makes it zero, a flat key.
AnimationClipKeyDef KeyDef(float time, std::array<float, 4> value, std::array<float, 4> slope = {})
{
    AnimationClipKeyDef key;
    key.time = time;
    key.value = value;
    key.inSlope = key.outSlope = slope;
    return key;
}

// Leaves the attribute empty and the class ID at -1, which suits the transform kinds. A float
// curve must have its attribute filled in afterwards, or AddAnimationClip refuses the clip.
AnimationClipCurveDef CurveDef(AnimationClipCurveDef::Kind kind, const char* path, std::vector<AnimationClipKeyDef> keys)
{
    AnimationClipCurveDef curve;
    curve.kind = kind;
    curve.path = path;
    curve.keys = std::move(keys);
    return curve;
}

// At 30 Hz without high quality: position and scale over 2 s are streamed (their frames would
// outweigh their keys), the rotation and the float with keys a frame apart are dense, the Euler
// curve of one flat key is constant; object references are always streamed.
AnimationClipDef EveryKindClip(int32_t frameA, int32_t frameB)
{
    AnimationClipDef def;
    def.name = "EveryKind";
    def.sampleRate = 30.0f;
    def.highQualityCurve = false;
    def.curves.push_back(CurveDef(AnimationClipCurveDef::kPosition, "Hips", { KeyDef(0, { 0, 1, 0 }, { 1, 0, 0.5f }), KeyDef(2, { 2, 1, 3 }, { 0, 0, 2 }) }));
    std::vector<AnimationClipKeyDef> turn;
    for (int i = 0; i <= 60; ++i)
    {
        // The quaternion (0, sin a, 0, cos a) turns by 2a about y, so a = 0.4t is a turn of 0.8
        // radians a second. The slopes passed below are the exact derivatives of sin(0.4t) and
        // cos(0.4t), and the 61 keys cover 0 to 2 s at one per frame.
        const float t = i / 30.0f, a = 0.4f * t;
        turn.push_back(KeyDef(t, { 0, std::sin(a), 0, std::cos(a) }, { 0, 0.4f * std::cos(a), 0, -0.4f * std::sin(a) }));
    }
    def.curves.push_back(CurveDef(AnimationClipCurveDef::kRotation, "Hips/Spine", turn));
    def.curves.push_back(CurveDef(AnimationClipCurveDef::kEuler, "Hips/Spine/Chest", { KeyDef(0, { 10, 20, 30 }) }));
    def.curves.push_back(CurveDef(AnimationClipCurveDef::kScale, "Hips", { KeyDef(0, { 1, 1, 1 }, { 0.5f, 0, 0 }), KeyDef(2, { 2, 1, 1 }, { 0.5f, 0, 0 }) }));
    std::vector<AnimationClipKeyDef> active;
    // The value climbs from 0 to 6 and drops back to 0 every seven frames, so a sample taken from
    // a neighbouring frame gives a different number.
    for (int i = 0; i <= 60; ++i)
        active.push_back(KeyDef(i / 30.0f, { float(i % 7) }));
    AnimationClipCurveDef value = CurveDef(AnimationClipCurveDef::kFloat, "Hips", active);
    value.attribute = "m_IsActive";
    value.classID = GameObject::GetTypeStatic()->classID;
    def.curves.push_back(value);
    AnimationClipCurveDef frames;
    frames.kind = AnimationClipCurveDef::kObjectReference;
    frames.path = "Hips";
    frames.attribute = "m_Sprite";
    frames.classID = GameObject::GetTypeStatic()->classID;
    // frameA is named by two keys on purpose: the test expects one object list entry per key, not
    // one per distinct object.
    frames.references = { { 0.0f, frameA }, { 0.5f, frameB }, { 1.0f, frameA } };
    def.curves.push_back(frames);
    return def;
}

float Lerp(float a, float b, float f) { return a + f * (b - a); }

using AnimationClipRuntimeBuildEndToEndTests = LoadedLevelTest;

TEST_F(AnimationClipRuntimeBuildEndToEndTests, ALoadedClipBuildsItsConstantOnFirstUseAndSamplesAsItsCurves)
{
    std::string error;
    AnimationClipDef frameDef;
    frameDef.name = "FrameA";
    // The two clips without curves serve merely as objects to refer to; the object-reference curve
    // needs nothing of them but their instance IDs.
    AnimationClip* frameA = AddAnimationClip(frameDef, &error);
    frameDef.name = "FrameB";
    AnimationClip* frameB = AddAnimationClip(frameDef, &error);
    AnimationClip* written = AddAnimationClip(EveryKindClip(frameA->GetInstanceID(), frameB->GetInstanceID()), &error);
    ASSERT_NE(nullptr, written) << error;
    {
        DataFolderWriter writer(m_Scratch.Path().c_str());
        for (Object* object : std::vector<Object*>{ written, frameA, frameB })
            writer.Add(*object, "level0");
        ASSERT_TRUE(writer.Write());
    }
    // With the originals gone before the load, what is checked below comes from the file. The
    // writer's scope has already ended, so it no longer holds pointers to them.
    for (Object* object : std::vector<Object*>{ written, frameA, frameB })
        Object::DestroyObject(object);

    TestLogCapture log;
    LoadLevel0(3);
    AnimationClip* clip = nullptr;
    int32_t loadedA = 0, loadedB = 0;
    // The loaded objects are told apart by name, and the IDs they have now are kept. The
    // references of the loaded clip are later compared with these IDs, not with those of the
    // destroyed originals.
    for (int32_t id : m_Loaded)
    {
        AnimationClip* loaded = dynamic_cast<AnimationClip*>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, loaded);
        const std::string name = loaded->GetName();
        if (name == "EveryKind")
            clip = loaded;
        if (name == "FrameA")
            loadedA = id;
        if (name == "FrameB")
            loadedB = id;
    }
    ASSERT_NE(nullptr, clip);
    // The file holds the constant the writer built, as game data does. Its data goes as after a
    // change, and the first use builds it again.
    EXPECT_TRUE(clip->HasRuntimeAsset());
    clip->CleanupRuntimeData();
    clip->EnsureMuscleClip();
    // The capture began before the load, so this covers both the loading and the rebuilding.
    ExpectNothingLogged(log);
    ASSERT_TRUE(clip->HasRuntimeAsset());
    const ClipMuscleConstant& constant = *clip->GetRuntimeAsset();
    const Clip& stores = *constant.m_Clip.Get();
    // The counts are in single floats, not curves: 3 + 3 + 1 streamed, 4 + 1 dense and 3 constant.
    // Sampled values come in that order, 15 in all, so v[0..2] is position, v[3..5] scale, v[6]
    // the object reference, v[7..10] rotation, v[11] the float and v[12..14] Euler.
    ASSERT_EQ(7u, stores.m_StreamedClip.curveCount); // position, scale, object reference
    ASSERT_EQ(5u, stores.m_DenseClip.m_CurveCount);  // rotation, float
    ASSERT_EQ(3u, stores.m_ConstantClip.dataSize);   // Euler

    // One binding per curve, in the constant's curve order.
    const dynamic_array<GenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    ASSERT_EQ(6u, bindings.size());
    const uint32_t transform = uint32_t(Transform::GetTypeStatic()->classID);
    const uint32_t gameObject = uint32_t(GameObject::GetTypeStatic()->classID);
    const uint32_t types[] = { transform, transform, gameObject, transform, gameObject, transform };
    // Follows the same order as the types: position 1, scale 3, rotation 2, Euler 4. A 0 marks the
    // two GameObject curves, whose attribute is not compared in the loop.
    const uint32_t attributes[] = { 1, 3, 0, 2, 0, 4 };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(types[i], uint32_t(bindings[i].typeID)) << i;
        if (attributes[i] != 0)
            EXPECT_EQ(attributes[i], bindings[i].attribute) << i;
    }
    EXPECT_EQ(1, bindings[2].isPPtrCurve);
    const dynamic_array<PPtr<Object>>& mapping = clip->GetBindingConstant().pptrCurveMapping;
    // Three keys give three entries, with A listed twice. An entry's place is its key's index,
    // which is the number the streamed curve yields.
    ASSERT_EQ(3u, mapping.size());
    EXPECT_EQ(loadedA, mapping[0].GetInstanceID());
    EXPECT_EQ(loadedB, mapping[1].GetInstanceID());
    EXPECT_EQ(loadedA, mapping[2].GetInstanceID());

    memory::HeapAllocator heap(kMemTempAlloc);
    ClipMemory* clipMemory = CreateClipMemory(stores, heap);
    ClipOutput* output = CreateClipOutput(stores, heap);
    AnimationClip* const clips[] = { clip };
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, 1, heap);
    ASSERT_NE(nullptr, set);
    // slots and maps are both reached through set, and the arrays are laid out from slots, so set
    // has to outlive the arrays and the sampling loop.
    const ValueArrayConstant& slots = *set->m_AnimationSet->m_Constant;
    ValueArray* defaults = CreateValueArray(slots, heap);
    ValueArray* values = CreateValueArray(slots, heap);
    ValueArrayMask* mask = CreateValueArrayMask(slots, heap);
    const AnimationSetClip& maps = set->m_AnimationSet->m_Clips[0];

    const AnimationCurveVec3& position = clip->GetPositionCurves()[0].curve;
    const AnimationCurveVec3& scale = clip->GetScaleCurves()[0].curve;
    const AnimationCurveQuat& rotation = clip->GetRotationCurves()[0].curve;
    const AnimationCurve& flag = clip->GetFloatCurves()[0].curve;
    const DenseClip& dense = stores.m_DenseClip;
    // The step of 0.041 s is no multiple of a 1/30 s frame, so samples after the first mostly fall
    // between frames. The last, at 2.009 s, lies just past the final keys and tests the end of the
    // clip too.
    for (int i = 0; i < 50; ++i)
    {
        const float t = i * 0.041f;
        EvaluateClip(stores, t, *clipMemory, *output);
        const float* v = output->m_Values;
        const Vector3f p = position.Evaluate(t), s = scale.Evaluate(t);
        EXPECT_NEAR(p.x, v[0], 1e-5f) << t;
        EXPECT_NEAR(p.y, v[1], 1e-5f) << t;
        EXPECT_NEAR(p.z, v[2], 1e-5f) << t;
        EXPECT_NEAR(s.x, v[3], 1e-5f) << t;
        // The value is a key index held until the next key, never a mix of two: 0.492 s still
        // gives 0 and the next sample, 0.533 s, gives 1.
        EXPECT_EQ(t < 0.5f ? 0.0f : (t < 1.0f ? 1.0f : 2.0f), v[6]) << t;
        // Dense curves: the frames around t, interpolated.
        const float frame = (t - dense.m_BeginTime) * dense.m_SampleRate;
        // With a begin time of 0 and 30 Hz, t = 0.041 is frame 1.23, so f0 = 1, f1 = 2 and r =
        // 0.23. Past the end both indices are held at the last frame, and r then mixes two equal
        // values.
        const int32_t f0 = std::min(int32_t(frame), dense.m_FrameCount - 1), f1 = std::min(f0 + 1, dense.m_FrameCount - 1);
        const float r = frame - float(int32_t(frame));
        // The curves are evaluated at the frame times instead of at t, because the dense store
        // knows nothing of the curve's shape between two frames.
        const float t0 = dense.m_BeginTime + f0 / dense.m_SampleRate, t1 = dense.m_BeginTime + f1 / dense.m_SampleRate;
        const Quaternionf q0 = rotation.Evaluate(t0), q1 = rotation.Evaluate(t1);
        // The four rotation components are mixed separately and not normalised at this stage. x
        // and z are left out because the written keys hold 0 there.
        EXPECT_NEAR(Lerp(q0.y, q1.y, r), v[8], 1e-6f) << t;
        EXPECT_NEAR(Lerp(q0.w, q1.w, r), v[10], 1e-6f) << t;
        EXPECT_NEAR(Lerp(flag.Evaluate(t0), flag.Evaluate(t1), r), v[11], 1e-6f) << t;
        EXPECT_EQ(10.0f, v[12]);
        EXPECT_EQ(20.0f, v[13]);
        EXPECT_EQ(30.0f, v[14]);

        ValuesFromClip(*defaults, v, maps, sizeof(PPtr<Object>), *values, *mask, false, nullptr);
        ASSERT_EQ(1u, values->m_PositionCount);
        EXPECT_EQ(v[0], values->m_PositionValues[0].x);
        EXPECT_EQ(v[5], values->m_ScaleValues[0].z);
        // The value array holds a unit quaternion while v holds the raw mix, so the expected value
        // is normalised first. The comparison is exact and accepts any quaternion slot, so the
        // test does not depend on slot order.
        const float4 unit = QuaternionNormalize(float4{ v[7], v[8], v[9], v[10] });
        bool found = false;
        for (uint32_t k = 0; k < values->m_QuaternionCount; ++k)
            found |= values->m_QuaternionValues[k] == unit;
        EXPECT_TRUE(found) << t;
        // Object references follow the integer slots.
        ASSERT_LE(1u, values->m_IntCount);
        // Here the index has become an object: v[6] = 1 stands for mapping[1], so the slot holds
        // the instance ID of the loaded FrameB.
        EXPECT_EQ(t >= 0.5f && t < 1.0f ? loadedB : loadedA, values->m_IntValues[values->m_IntCount - 1]) << t;
    }
    // Released in the reverse order of creation and with the heap that made them.
    DestroyValueArrayMask(mask, heap);
    DestroyValueArray(values, heap);
    DestroyValueArray(defaults, heap);
    DestroyAnimationSetBindings(set, heap);
    DestroyClipOutput(output, heap);
    DestroyClipMemory(clipMemory, heap);
}
} // namespace
