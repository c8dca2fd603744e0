// The legacy Animation component: blending by layer and weight (exact single states, shared
// layers, the cascade, a layer hiding the one below only where it animates, opposite
// quaternions, additive states, the general path beyond 32 states), bound targets destroyed
// between frames, play requests (missing names, modes, queued clones behind ending and looping
// states, the default clip), culling by renderers, the manager's walk and the network records.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationBindingTestTypes.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The length places the second key, and so decides how long a clip with just this curve lasts.
AnimationCurveVec3 ConstantVector(const Vector3f& value, float length = 1.0f)
{
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeTpl<Vector3f>(0.0f, value));
    curve.AddKey(KeyframeTpl<Vector3f>(length, value));
    return curve;
}

AnimationCurveVec3 LinearVector(const Vector3f& from, const Vector3f& to)
{
    AnimationCurveVec3 curve;
    KeyframeTpl<Vector3f> a(0.0f, from);
    KeyframeTpl<Vector3f> b(1.0f, to);
    // The keys are one second apart, so a slope equal to the difference makes the curve a straight
    // line. At time t it gives from + t * (to - from), which the expected positions in the tests
    // rely on.
    a.outSlope = b.inSlope = to - from;
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

AnimationCurveQuat ConstantRotation(const Quaternionf& q)
{
    AnimationCurveQuat curve;
    curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, q));
    curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, q));
    return curve;
}

void ExpectVector(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Builds a root with the Animation component and one child below it, on a clock that moves just
// when a test moves it. Tests either set states up by hand through Playing and call Sample, or go
// through Play and UpdateAnimation.
class AnimationTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the component is made, so the component does not start on another time
        // source.
        SetTimeSource(&m_Clock);
        m_Root = &MakeObject("Root", nullptr);
        m_Child = &MakeObject("Child", m_Root->GetTransformPtr());
        m_Animation = static_cast<Animation*>(GameObjectUtility::AddComponent(*m_Root, Animation::GetTypeStatic()));
    }
    void TearDown() override
    {
        // Destroying the root takes the child and the component with it, before the clips its
        // states refer to. A clip that a test has already destroyed is no longer found by its ID
        // and is skipped.
        GameObjectUtility::DestroyObjectFully(m_Root);
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyObject(object);
        // The clock is a member of the fixture, so the global pointer to it must be dropped before
        // the fixture goes.
        SetTimeSource(nullptr);
    }

    GameObject& MakeObject(const char* name, Transform* parent)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        // The transform has to be there before a parent can be set on it, and activation waits
        // until the object is complete.
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        if (parent != nullptr)
            gameObject->GetTransformPtr()->SetParent(parent);
        gameObject->Activate();
        return *gameObject;
    }

    AnimationClip& MakeClip(const char* name, int32_t wrapMode = AnimationState::kWrapLoop)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Made.push_back(clip->GetInstanceID());
        clip->SetName(name);
        // A clip that is not legacy gets no state, and Playing would then have nothing to find.
        clip->SetLegacy(true);
        clip->SetWrapMode(wrapMode);
        return *clip;
    }

    // The clips as the component's list (the states are made from it).
    void UseClips(std::initializer_list<AnimationClip*> clips)
    {
        dynamic_array<PPtr<AnimationClip>> list(kMemTempAlloc);
        for (AnimationClip* clip : clips)
            list.push_back(PPtr<AnimationClip>(clip));
        m_Animation->SetClips(list);
        // The states are made now, so that Playing can use the result of GetState without a check.
        m_Animation->EnsureStates();
    }

    // Writes the state's fields directly instead of calling Play, so no other state is stopped and
    // any mix of weights and layers can be built. The name must belong to a clip given to
    // UseClips. A second call for the same name also puts layer and blend mode back to 0 unless
    // they are passed.
    AnimationState& Playing(const char* name, float weight, int32_t layer = 0, int32_t blendMode = 0)
    {
        AnimationState& state = *m_Animation->GetState(name);
        state.SetEnabled(true);
        state.m_Weight = weight;
        state.m_Layer = layer;
        state.m_BlendMode = blendMode;
        return state;
    }

    Vector3f RootPosition() { return m_Root->GetTransformPtr()->GetLocalPosition(); }

    ManualClock m_Clock;
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    Animation* m_Animation = nullptr;
    std::vector<int32_t> m_Made;
};

// A sprite renderer's colour channels blend as any float and reach the renderer through its
// colour setter; a channel no state animates keeps its value.
TEST_F(AnimationTests, SpriteColourChannelsBlendIntoTheRenderer)
{
    SpriteRenderer& sprite = *static_cast<SpriteRenderer*>(GameObjectUtility::AddComponent(*m_Child, SpriteRenderer::GetTypeStatic()));
    sprite.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    auto constant = [](float value) {
        AnimationCurve curve;
        curve.AddKey(KeyframeTpl<float>(0.0f, value));
        curve.AddKey(KeyframeTpl<float>(1.0f, value));
        return curve;
    };
    AnimationClip& a = MakeClip("A");
    a.AddFloatCurve(constant(1.0f), "Child", SpriteRenderer::GetTypeStatic(), "m_Color.r", 0);
    // Alpha is animated by A alone, while both clips animate red.
    a.AddFloatCurve(constant(0.5f), "Child", SpriteRenderer::GetTypeStatic(), "m_Color.a", 0);
    AnimationClip& b = MakeClip("B");
    b.AddFloatCurve(constant(0.0f), "Child", SpriteRenderer::GetTypeStatic(), "m_Color.r", 0);
    UseClips({&a, &b});
    Playing("A", 1.0f);
    Playing("B", 1.0f);
    m_Animation->Sample();
    EXPECT_EQ(kBindSpriteRendererColor, m_Animation->GetBoundCurves()[0].bindType);
    const ColorRGBAf colour = sprite.GetColor();
    // Both states drive red at equal weight: (1 * 1 + 1 * 0) / 2 = 0.5.
    EXPECT_NEAR(0.5f, colour.r, 1e-6f);
    // No curve drives green and blue. The exact comparison shows that they pass through the colour
    // setter unchanged.
    EXPECT_EQ(0.2f, colour.g);
    EXPECT_EQ(0.3f, colour.b);
    // A's 0.5 arrives whole and is not halved to 0.25: the weights are shared among the states
    // that animate this channel, and B does not.
    EXPECT_NEAR(0.5f, colour.a, 1e-6f);
}

TEST_F(AnimationTests, WeightsCascadeByLayer)
{
    AnimationClip& a = MakeClip("A");
    a.AddPositionCurve(ConstantVector(Vector3f(2.0f, 0.0f, 0.0f)), "");
    // Just A has a scale curve, which the last check of this test needs.
    a.AddScaleCurve(ConstantVector(Vector3f(3.0f, 3.0f, 3.0f)), "");
    AnimationClip& b = MakeClip("B");
    b.AddPositionCurve(ConstantVector(Vector3f(12.0f, 0.0f, 0.0f)), "");
    UseClips({&a, &b});

    // One state of weight 1: exactly its values.
    Playing("A", 1.0f);
    m_Animation->Sample();
    // Compared exactly: a lone state of full weight must come through without any rounding from
    // the blend.
    EXPECT_EQ(Vector3f(2.0f, 0.0f, 0.0f), RootPosition());

    // Two of one layer at 1 and 1 share equally.
    Playing("B", 1.0f);
    m_Animation->Sample();
    // (2 + 12) / 2 = 7.
    ExpectVector(Vector3f(7.0f, 0.0f, 0.0f), RootPosition());

    // A layer above at 0.3 takes 0.3 and leaves 0.7.
    Playing("B", 0.3f, 1);
    m_Animation->Sample();
    // 0.7 * 2 + 0.3 * 12 = 5.
    ExpectVector(Vector3f(0.7f * 2.0f + 0.3f * 12.0f, 0.0f, 0.0f), RootPosition(), 1e-5f);

    // At weight 1 it hides the layer below where it animates, and only there.
    Playing("B", 1.0f, 1);
    m_Animation->Sample();
    ExpectVector(Vector3f(12.0f, 0.0f, 0.0f), RootPosition());
    // B has no scale curve, so its full weight takes nothing away from A's scale.
    EXPECT_EQ(Vector3f(3.0f, 3.0f, 3.0f), m_Root->GetTransformPtr()->GetLocalScale());
}

// q and -q are the same rotation, 45 degrees about y. Added as they stand at equal weights they
// would cancel to zero, so one of them has to change sign before the sum.
TEST_F(AnimationTests, OppositeQuaternionsBlendWithoutCancelling)
{
    const Quaternionf q = Normalize(Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f));
    AnimationClip& a = MakeClip("A");
    a.AddRotationCurve(ConstantRotation(q), "Child");
    AnimationClip& b = MakeClip("B");
    b.AddRotationCurve(ConstantRotation(-q), "Child");
    UseClips({&a, &b});
    Playing("A", 1.0f);
    Playing("B", 1.0f);
    m_Animation->Sample();
    const Quaternionf result = m_Child->GetTransformPtr()->GetLocalRotation();
    // The absolute value accepts either sign, since both stand for the same rotation.
    EXPECT_NEAR(1.0f, std::fabs(Dot(result, q)), 1e-5f);
}

TEST_F(AnimationTests, AdditiveStatesAddTheirWeightedDeltas)
{
    // This is the position the additive state builds on, set before the first sample.
    m_Root->GetTransformPtr()->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    AnimationClip& additive = MakeClip("Add");
    additive.AddPositionCurve(LinearVector(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f)), "");
    UseClips({&additive});
    // Blend mode 1 makes the state additive: it contributes its difference from the first key, not
    // the value itself.
    AnimationState& state = Playing("Add", 0.5f, 0, 1);
    // At its first key it adds nothing.
    m_Animation->Sample();
    ExpectVector(Vector3f(5.0f, 0.0f, 0.0f), RootPosition());
    state.SetTime(0.5f);
    m_Animation->Sample();
    // At 0.5 the curve is at 2, which is 1 above its first key. Weight 0.5 makes that 0.5, added
    // to the base of 5.
    ExpectVector(Vector3f(5.5f, 0.0f, 0.0f), RootPosition());
}

TEST_F(AnimationTests, MoreThanThirtyTwoStatesBlendThroughTheSameCascade)
{
    std::vector<AnimationClip*> clips;
    for (int i = 0; i < 33; ++i)
    {
        // Counting from 100 keeps the names at three digits, so their order as text follows i.
        AnimationClip& clip = MakeClip(("S" + std::to_string(100 + i)).c_str());
        clip.AddPositionCurve(ConstantVector(Vector3f(float(i), 0.0f, 0.0f)), "");
        clips.push_back(&clip);
    }
    // UseClips takes an initializer list, which cannot be made from a vector, so its steps are
    // repeated here.
    dynamic_array<PPtr<AnimationClip>> list(kMemTempAlloc);
    for (AnimationClip* clip : clips)
        list.push_back(PPtr<AnimationClip>(clip));
    m_Animation->SetClips(list);
    m_Animation->EnsureStates();
    float sum = 0.0f;
    for (int i = 0; i < 32; ++i)
    {
        Playing(("S" + std::to_string(100 + i)).c_str(), 1.0f);
        sum += float(i);
    }
    Playing("S132", 0.5f, 1);
    m_Animation->Sample();
    // The list of active states is not filled beyond 32 states. The 0, with 33 states enabled,
    // shows that the general path did the work.
    EXPECT_EQ(0, m_Animation->GetActiveStateCount());
    // Layer 0 averages 0 to 31: 496 / 32 = 15.5. Layer 1 takes half with its 32 and leaves half:
    // 16 + 7.75 = 23.75.
    ExpectVector(Vector3f(0.5f * 32.0f + 0.5f * sum / 32.0f, 0.0f, 0.0f), RootPosition(), 1e-4f);
}

TEST_F(AnimationTests, ATargetDestroyedBetweenFramesIsRebuiltNotWritten)
{
    AnimationClip& clip = MakeClip("Move");
    clip.AddPositionCurve(ConstantVector(Vector3f(1.0f, 2.0f, 3.0f)), "Child");
    UseClips({&clip});
    Playing("Move", 1.0f);
    m_Animation->Sample();
    ASSERT_EQ(1u, m_Animation->GetBoundCurves().size());
    EXPECT_EQ(kBindTransformPosition, m_Animation->GetBoundCurves()[0].bindType);
    GameObjectUtility::DestroyObjectFully(m_Child);
    // The object is gone, so the fixture's pointer to it is dropped as well.
    m_Child = nullptr;
    m_Animation->Sample();
    // The curve keeps its place in the list but is bound to nothing, so the sample has no
    // destroyed transform to write to.
    ASSERT_EQ(1u, m_Animation->GetBoundCurves().size());
    EXPECT_EQ(kUnbound, m_Animation->GetBoundCurves()[0].bindType);
}

// What the component writes reaches a change system through its hierarchy's queue, frame after
// frame: raised while the pose moves (also after a gather took the bits), nothing for the same
// pose; a root's and a child's writes both arrive.
TEST_F(AnimationTests, TransformWritesReachTheChangeSystemsWhileThePoseMoves)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    int32_t bit = dispatch.RegisterSystem("AnimationTestMoves", TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeScale);
    // The calls below need a valid bit; a negative result would mean that none was given out.
    ASSERT_GE(bit, 0);
    Transform& root = *m_Root->GetTransformPtr();
    Transform& child = *m_Child->GetTransformPtr();
    // Interest is set for single transforms, by their index in the hierarchy, so root and child
    // both need it.
    for (Transform* transform : { &root, &child })
        dispatch.SetSystemInterested(*transform->GetHierarchy(), transform->GetTransformAccess().index, bit, true);
    AnimationClip& clip = MakeClip("Move");
    clip.AddPositionCurve(LinearVector(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), "Child");
    // The clip moves the child and scales the root. A new pose therefore touches both, which gives
    // the 2 in the frames below.
    clip.AddScaleCurve(LinearVector(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(3.0f, 3.0f, 3.0f)), "");
    UseClips({&clip});
    AnimationState& state = Playing("Move", 1.0f);
    struct Frame
    {
        float time;
        size_t raised; // root and child, or neither
    };
    // The first 0.25 is a change from the pose the objects were made with. The second 0.25 and the
    // second 0.75 repeat the pose before them and raise nothing.
    const Frame frames[] = { { 0.25f, 2 }, { 0.25f, 0 }, { 0.5f, 2 }, { 0.75f, 2 }, { 0.75f, 0 } };
    TransformChangeDispatch::AccessArray pairs;
    int index = 0;
    for (const Frame& frame : frames)
    {
        state.SetTime(frame.time);
        m_Animation->Sample();
        // Gathering also takes the bits, so each frame reports just its own changes.
        EXPECT_EQ(dispatch.GatherChanged(bit, pairs), frame.raised) << index;
        ++index;
    }
    ExpectVector(Vector3f(0.75f, 0.0f, 0.0f), child.GetLocalPosition(), 1e-5f);
    // The dispatcher is shared, so the bit is given back for others to use.
    dispatch.UnregisterSystem(&bit);
}

TEST_F(AnimationTests, ComponentFieldsAreWrittenAndTheirOwnerAwokenOnce)
{
    AnimatedFields& fields = *static_cast<AnimatedFields*>(GameObjectUtility::AddComponent(*m_Child, AnimatedFields::GetTypeStatic()));
    AnimationClip& clip = MakeClip("Fields");
    AnimationCurve speed;
    speed.AddKey(Keyframe(0.0f, 4.0f));
    speed.AddKey(Keyframe(1.0f, 4.0f));
    clip.AddFloatCurve(speed, "Child", AnimatedFields::GetTypeStatic(), "m_Speed", 0);
    AnimationCurve count;
    // An integer field rounds the blended value: 2.6 becomes 3, where cutting off the fraction
    // would give 2.
    count.AddKey(Keyframe(0.0f, 2.6f));
    count.AddKey(Keyframe(1.0f, 2.6f));
    clip.AddFloatCurve(count, "Child", AnimatedFields::GetTypeStatic(), "m_Count", 0);
    UseClips({&clip});
    Playing("Fields", 1.0f);
    // Cleared right before the sample, so that what is checked below comes from the sample and not
    // from adding the component.
    fields.awakeModes = 0;
    m_Animation->Sample();
    EXPECT_EQ(4.0f, fields.speed);
    EXPECT_EQ(3, fields.count);
    // Two fields of the same component were written, yet their owner hears of it once, not per
    // field.
    EXPECT_EQ(1, fields.awakeModes);
}

TEST_F(AnimationTests, PlayOfAMissingNameReportsAndFails)
{
    AnimationClip& clip = MakeClip("Walk");
    UseClips({&clip});
    TestLogCapture log;
    EXPECT_FALSE(m_Animation->Play("Run", Animation::kStopSameLayer));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("The animation state Run could not be played because it couldn't be found!\nPlease attach an animation clip with the name 'Run' or call this function only for existing animations.",
              log.Messages()[0]);
    // The failed request started nothing, and the next call shows that it does not stand in the
    // way of a valid one.
    EXPECT_FALSE(m_Animation->IsPlayingAny());
    EXPECT_TRUE(m_Animation->Play("Walk", Animation::kStopSameLayer));
    EXPECT_TRUE(m_Animation->IsPlaying("Walk"));
}

TEST_F(AnimationTests, PlayStopsTheSameLayerOrEveryLayer)
{
    AnimationClip& a = MakeClip("A");
    AnimationClip& b = MakeClip("B");
    AnimationClip& c = MakeClip("C");
    UseClips({&a, &b, &c});
    // C alone sits on layer 1. Playing B then stops A, its neighbour on layer 0, and leaves C
    // running; kStopAll is what reaches across layers.
    m_Animation->GetState("C")->m_Layer = 1;
    m_Animation->Play("A", Animation::kStopSameLayer);
    m_Animation->Play("C", Animation::kStopSameLayer);
    m_Animation->Play("B", Animation::kStopSameLayer);
    EXPECT_FALSE(m_Animation->IsPlaying("A"));
    // Stopping takes away the weight as well as the enabled flag.
    EXPECT_EQ(0.0f, m_Animation->GetState("A")->m_Weight);
    EXPECT_TRUE(m_Animation->IsPlaying("B"));
    EXPECT_TRUE(m_Animation->IsPlaying("C"));
    m_Animation->Play("A", Animation::kStopAll);
    EXPECT_FALSE(m_Animation->IsPlaying("C"));
    EXPECT_FALSE(m_Animation->IsPlaying("B"));
}

TEST_F(AnimationTests, AQueuedCloneStartsWhenTheLayerEndsAndGoesWhenItStops)
{
    AnimationClip& first = MakeClip("First", AnimationState::kWrapOnce);
    // The lengths fix the ends: First runs to 0.8, and Second's clone, started by the update at
    // 0.9, lasts 0.5 and is over before the update at 1.5.
    first.AddPositionCurve(ConstantVector(Vector3f(1.0f, 0.0f, 0.0f), 0.8f), "");
    AnimationClip& second = MakeClip("Second", AnimationState::kWrapOnce);
    second.AddPositionCurve(ConstantVector(Vector3f(2.0f, 0.0f, 0.0f), 0.5f), "");
    UseClips({&first, &second});
    m_Animation->Play("First", Animation::kStopSameLayer);
    EXPECT_TRUE(m_Animation->Play("Second", Animation::kQueue));
    // The two listed states and the clone, which is appended behind them.
    ASSERT_EQ(3u, m_Animation->GetStates().size());
    // This pointer is good just while the clone is in the list, so the checks on it come before
    // the clone has stopped.
    const AnimationState* clone = m_Animation->GetStates()[2];
    EXPECT_EQ("Second - Queued Clone", std::string(clone->m_Name.c_str()));
    EXPECT_FALSE(clone->IsEnabled());
    EXPECT_FALSE(m_Animation->IsPlaying("Second"));

    // 0.5 is short of First's end at 0.8, so the clone goes on waiting.
    m_Animation->UpdateAnimation(0.5);
    EXPECT_FALSE(clone->IsEnabled());
    // First ends in this update: the clone starts, First is sampled once more at its end.
    m_Animation->UpdateAnimation(0.9);
    EXPECT_FALSE(m_Animation->IsPlaying("First"));
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_TRUE(m_Animation->IsPlaying("Second"));
    // IsPlaying is true for "Second" because of the clone. The listed state of that name stays
    // disabled, so it cannot be used to follow a queued play.
    EXPECT_FALSE(m_Animation->GetState("Second")->IsEnabled());
    // The two states' weights in that sample: First at 0.0001001 against the clone's 1.
    ExpectVector(Vector3f((0.0001001f * 1.0f + 1.0f * 2.0f) / 1.0001001f, 0.0f, 0.0f), RootPosition(), 1e-6f);

    m_Animation->UpdateAnimation(1.5);
    EXPECT_FALSE(m_Animation->IsPlaying("Second"));
    // After one more update the stopped clone has left the list, and the two listed states remain.
    m_Animation->UpdateAnimation(1.6);
    EXPECT_EQ(2u, m_Animation->GetStates().size());
}

// A queued clone waits for its layer to end, and a loop has no end. Nineteen updates, from 0.5 to
// 9.5, leave it waiting.
TEST_F(AnimationTests, AQueuedCloneNeverStartsBehindALoopingState)
{
    AnimationClip& loop = MakeClip("Loop", AnimationState::kWrapLoop);
    AnimationClip& next = MakeClip("Next", AnimationState::kWrapOnce);
    UseClips({&loop, &next});
    m_Animation->Play("Loop", Animation::kStopSameLayer);
    m_Animation->Play("Next", Animation::kQueue);
    for (double t = 0.5; t < 10.0; t += 0.5)
        m_Animation->UpdateAnimation(t);
    EXPECT_FALSE(m_Animation->IsPlaying("Next"));
    // Stopping the loop by hand empties the layer, and the next update starts the clone.
    m_Animation->GetState("Loop")->Stop();
    m_Animation->UpdateAnimation(10.5);
    EXPECT_TRUE(m_Animation->IsPlaying("Next"));
}

TEST_F(AnimationTests, PlayDefaultNeedsTheDefaultClipInTheList)
{
    AnimationClip& listed = MakeClip("Listed");
    AnimationClip& other = MakeClip("Other");
    UseClips({&listed});
    // No default clip has been set yet.
    EXPECT_FALSE(m_Animation->PlayDefault(Animation::kStopAll));
    // Setting the default clip does not add it to the list, and states are made from the list, so
    // there is nothing to play for this clip.
    m_Animation->SetClip(PPtr<AnimationClip>(&other));
    TestLogCapture log;
    EXPECT_FALSE(m_Animation->PlayDefault(Animation::kStopAll));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Default clip could not be found in attached animations list.", log.Messages()[0]);
    m_Animation->SetClip(PPtr<AnimationClip>(&listed));
    EXPECT_TRUE(m_Animation->PlayDefault(Animation::kStopAll));
    EXPECT_TRUE(m_Animation->IsPlaying("Listed"));
}

TEST_F(AnimationTests, ANonLegacyClipGetsNoStateAndAWarning)
{
    AnimationClip& legacy = MakeClip("Legacy");
    AnimationClip& modern = MakeClip("Modern");
    modern.SetLegacy(false);
    // The capture starts before UseClips, because the warning comes while the clips are taken in
    // and their states made.
    TestLogCapture log;
    UseClips({&modern, &legacy});
    // Two clips but one state: an index into the states need not be an index into the clip list.
    EXPECT_EQ(1, m_Animation->GetStateCount());
    ASSERT_EQ(1u, log.Count());
    // Looks for a part of the text, as the message is longer than that.
    EXPECT_NE(std::string::npos, log.Messages()[0].find("The AnimationClip 'Modern' used by the Animation component"));
}

TEST_F(AnimationTests, CullingByRenderersWithoutAnyNeverJoinsTheManager)
{
    AnimationClip& clip = MakeClip("Walk");
    m_Animation->SetCullingType(Animation::kBasedOnRenderers);
    UseClips({&clip});
    m_Animation->Play("Walk", Animation::kStopSameLayer);
    // Without a renderer nothing counts as visible, so the component stays out of the manager even
    // though Play has enabled a state.
    EXPECT_FALSE(m_Animation->GetManagerNode().IsInList());
    // The change of culling type puts the component into the manager at once, with the state
    // already playing and no second Play.
    m_Animation->SetCullingType(Animation::kAlwaysAnimate);
    EXPECT_TRUE(m_Animation->GetManagerNode().IsInList());
}

TEST_F(AnimationTests, ARendererBecomingVisibleRejoinsAndCatchesUpInOneUpdate)
{
    AnimationClip& clip = MakeClip("Walk");
    clip.AddPositionCurve(LinearVector(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), "");
    // The renderer is on the child, so the component takes renderers below its own object into
    // account.
    Renderer& renderer = *static_cast<Renderer*>(GameObjectUtility::AddComponent(*m_Child, SpriteRenderer::GetTypeStatic()));
    m_Animation->SetCullingType(Animation::kBasedOnRenderers);
    UseClips({&clip});
    m_Animation->Play("Walk", Animation::kStopSameLayer);
    EXPECT_FALSE(m_Animation->GetManagerNode().IsInList());
    // Time moves on while the component is outside the manager, so nothing advances the state yet.
    m_Clock.BeginFrame(0.5);
    renderer.RendererBecameVisible();
    EXPECT_TRUE(m_Animation->GetManagerNode().IsInList());
    // No manager update is called here: becoming visible advanced the state from 0 to 0.5 and
    // wrote the pose by itself.
    EXPECT_NEAR(0.5, m_Animation->GetState("Walk")->m_Time, 1e-9);
    // The curve runs from 0 to 1 over one second, so x equals the time, 0.5.
    ExpectVector(Vector3f(0.5f, 0.0f, 0.0f), RootPosition(), 1e-5f);
    // Invisible again (no renderer in a scene): it leaves the manager.
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(m_Animation->GetManagerNode().IsInList());
}

TEST_F(AnimationTests, NetworkRecordsWrittenBackLeaveTheStatesAsTheyWere)
{
    AnimationClip& a = MakeClip("A");
    AnimationClip& b = MakeClip("B");
    UseClips({&a, &b});
    Playing("A", 0.3f).SetTime(0.123456789f);
    IAnimationStateNetworkProvider& provider = *GetIAnimationStateNetworkProvider();
    ASSERT_EQ(2, provider.GetStateCount(*m_Animation));
    // Room for three, so that the refused call at the end stays inside the array.
    AnimationStateRecord records[3] = {};
    provider.GetStates(*m_Animation, records, 2);
    EXPECT_EQ(1, records[0].enabled);
    EXPECT_EQ(0, records[1].enabled);
    // Changed so that the 0.3 expected below can come just from the record.
    m_Animation->GetState("A")->m_Weight = 0.9f;
    provider.SetStates(*m_Animation, records, 2);
    // An exact comparison holds, because the weight is copied as bits.
    EXPECT_EQ(0.3f, m_Animation->GetState("A")->m_Weight);
    // SetTime was given a float, so the time held as a double is exactly a float value and the
    // narrower field of the record loses nothing.
    EXPECT_EQ(double(0.123456789f), m_Animation->GetState("A")->m_Time);
    EXPECT_FALSE(m_Animation->GetState("B")->IsEnabled());
    // More records than states: refused.
    records[0].enabled = 0;
    provider.SetStates(*m_Animation, records, 3);
    // A would be disabled now had the first two records been applied. A count that is too large
    // refuses the whole call instead of being cut to the two states.
    EXPECT_TRUE(m_Animation->GetState("A")->IsEnabled());
}

// Updates every member once in list order (members leaving and joining during the walk are in
// AnimationManagerWalkTests, through script event handlers).
TEST_F(AnimationTests, TheManagerWalksEachMemberOnceInOrder)
{
    AnimationClip& clip = MakeClip("Walk");
    std::vector<Animation*> members;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 3; ++i)
    {
        GameObject& object = MakeObject(("M" + std::to_string(i)).c_str(), nullptr);
        objects.push_back(&object);
        Animation& animation = *static_cast<Animation*>(GameObjectUtility::AddComponent(object, Animation::GetTypeStatic()));
        dynamic_array<PPtr<AnimationClip>> list(kMemTempAlloc);
        list.push_back(PPtr<AnimationClip>(&clip));
        animation.SetClips(list);
        animation.Play("Walk", Animation::kStopSameLayer);
        members.push_back(&animation);
    }
    const List<Animation>& list = AnimationManager::Get().GetList(false);
    std::vector<Animation*> order;
    // The manager is shared and may hold other components, so the walk keeps just the three made
    // here. The result must match the order in which they began to play.
    for (ListNode<Animation>* node = list.first(); node != list.end(); node = node->GetNext())
        if (std::find(members.begin(), members.end(), node->GetOwner()) != members.end())
            order.push_back(node->GetOwner());
    EXPECT_EQ(members, order);
    m_Clock.BeginFrame(0.25);
    AnimationManager::Get().Update();
    for (Animation* animation : members)
        EXPECT_NEAR(0.25, animation->GetState("Walk")->m_Time, 1e-9);
    // These objects have no parent, so destroying the root in TearDown does not reach them, and
    // m_Made holds clips alone.
    for (GameObject* object : objects)
        GameObjectUtility::DestroyObjectFully(object);
}
// The time source's step chooses the list, whichever of the two loop hooks runs; every member of
// a walk gets the one time read before it.
TEST_F(AnimationTests, TheStepChoosesTheListWhicheverHookRuns)
{
    AnimationClip& clip = MakeClip("Walk");
    std::vector<GameObject*> objects;
    // The first index is the animate-physics setting: 0 for the frame list, 1 for the fixed-step
    // list.
    Animation* members[2][2] = {};
    for (int physics = 0; physics < 2; ++physics)
    {
        for (int i = 0; i < 2; ++i)
        {
            GameObject& object = MakeObject("M", nullptr);
            objects.push_back(&object);
            Animation& animation = *static_cast<Animation*>(GameObjectUtility::AddComponent(object, Animation::GetTypeStatic()));
            dynamic_array<PPtr<AnimationClip>> list(kMemTempAlloc);
            list.push_back(PPtr<AnimationClip>(&clip));
            animation.SetClips(list);
            // Set before Play, so that the component joins the list for its setting when it
            // starts.
            animation.SetAnimatePhysics(physics != 0);
            animation.Play("Walk", Animation::kStopSameLayer);
            members[physics][i] = &animation;
        }
    }
    const AnimationPlayerLoopHooks& hooks = GetAnimationPlayerLoopHooks();
    ASSERT_NE(nullptr, hooks.update);
    ASSERT_NE(nullptr, hooks.fixedUpdate);
    const auto times = [&](int physics) {
        return std::vector<double>{ members[physics][0]->GetState("Walk")->m_Time, members[physics][1]->GetState("Walk")->m_Time };
    };
    // Both hooks run once in a frame step and once in a fixed step. If a hook were tied to one
    // list, it would advance that list in both steps and the totals below would not come out.
    for (void (*hook)() : { hooks.update, hooks.fixedUpdate })
    {
        m_Clock.BeginFrame(0.25);
        hook();
        m_Clock.BeginFixedStep(0.125);
        hook();
        // Ends the fixed step before the next BeginFrame, so that the second hook meets the same
        // sequence of steps.
        m_Clock.EndFixedStep();
    }
    // Two frames of 0.25 s for the frame list, two fixed steps of 0.125 s for the other.
    EXPECT_EQ((std::vector<double>{ 0.5, 0.5 }), times(0));
    EXPECT_EQ((std::vector<double>{ 0.25, 0.25 }), times(1));
    for (GameObject* object : objects)
        GameObjectUtility::DestroyObjectFully(object);
}

// A script's enumeration field is discrete: over more than 32 states (the general path) it takes
// the heaviest state's value, the first of equal weights.
class AnimationScriptTests : public MonoTest::Fixture
{
};

TEST_F(AnimationScriptTests, ADiscreteFieldTakesTheHeaviestStateBeyondThirtyTwo)
{
    using AnimationBindingTest::AnimatedScript;
    GameObject& root = *CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(root, Transform::GetTypeStatic());
    auto& behaviour = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(root, MonoBehaviour::GetTypeStatic()));
    {
        TestLogCapture log;
        behaviour.m_Ref.SetScriptClass(behaviour, AnimatedScript::StaticClass(), nullptr);
    }
    root.Activate();
    MonoScript* script = CreateMonoScriptForClass(AnimatedScript::StaticClass());
    Animation& animation = *static_cast<Animation*>(GameObjectUtility::AddComponent(root, Animation::GetTypeStatic()));
    std::vector<AnimationClip*> clips;
    dynamic_array<PPtr<AnimationClip>> list(kMemTempAlloc);
    // 34 states, two more than the 32 up to which the other path is used.
    for (int i = 0; i < 34; ++i)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(("S" + std::to_string(100 + i)).c_str());
        clip->SetLegacy(true);
        AnimationCurve mood;
        // Clip 7 alone carries 1, which is Angry; the others carry 0, Calm. The enumeration value
        // travels as a float on the curve.
        mood.AddKey(Keyframe(0.0f, i == 7 ? 1.0f : 0.0f));
        mood.AddKey(Keyframe(1.0f, i == 7 ? 1.0f : 0.0f));
        // All script components share the type MonoBehaviour, so the instance ID of the script
        // says which class the field "mood" belongs to.
        clip->AddFloatCurve(mood, "", MonoBehaviour::GetTypeStatic(), "mood", script->GetInstanceID());
        // This fixture keeps no list of made objects, so the test remembers the clips and destroys
        // them itself.
        clips.push_back(clip);
        list.push_back(PPtr<AnimationClip>(clip));
    }
    animation.SetClips(list);
    animation.EnsureStates();
    // Every state Calm at 0.5 but S105 (Calm) and S107 (Angry) at 0.9; the list runs by name
    // descending, so S107 is the first of the two heaviest. A weighted sum would round to Calm.
    for (int i = 0; i < 34; ++i)
    {
        AnimationState& state = *animation.GetState(("S" + std::to_string(100 + i)).c_str());
        state.SetEnabled(true);
        // The weights add up to 32 * 0.5 + 2 * 0.9 = 17.8, so a weighted average would give 0.9 /
        // 17.8, about 0.05, and round to 0.
        state.m_Weight = i == 5 || i == 7 ? 0.9f : 0.5f;
    }
    animation.Sample();
    ASSERT_EQ(kBindEnum, animation.GetBoundCurves()[0].bindType);
    // As with the 33 position states, 0 shows that the general path was taken.
    EXPECT_EQ(0, animation.GetActiveStateCount());
    auto& instance = *static_cast<AnimatedScript*>(behaviour.GetLiveInstance());
    EXPECT_EQ(AnimationBindingTest::Mood::Angry, instance.mood);
    // The object with the component goes first, then the clips and the script that its states and
    // curves refer to.
    GameObjectUtility::DestroyObjectFully(&root);
    for (AnimationClip* clip : clips)
        Object::DestroyObject(clip);
    Object::DestroyObject(script);
}
} // namespace
