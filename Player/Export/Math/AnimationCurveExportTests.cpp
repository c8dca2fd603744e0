// AnimationCurve and Gradient through the script API as scripts reach them: construction,
// keys in time order, refused duplicate times and indices, wrap modes, equality by contents
// with a hash that agrees with it (a dictionary keyed by curves finds an equal one), and the
// "_trelm_self" refusal of a receiver without a native record.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/Gradient.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

// Inside the script namespace: its AnimationCurve, Gradient and Keyframe hide the engine's.
namespace TrelmEngine
{
namespace
{

Tarnix::ArrayOf<Keyframe>* Keys(std::initializer_list<Keyframe> keys)
{
    auto* array = Tarnix::ArrayOf<Keyframe>::New(static_cast<int32_t>(keys.size()));
    int32_t i = 0;
    for (const Keyframe& key : keys)
        array->Data()[i++] = key;
    return array;
}

std::vector<float> TimesOf(AnimationCurve* curve)
{
    std::vector<float> times;
    for (const Keyframe& key : *curve->GetKeys())
        times.push_back(key.m_Time);
    return times;
}
} // namespace

TEST(AnimationCurveExportTests, KeysComeBackInTimeOrderAndDuplicateTimesAreRefused)
{
    AnimationCurve* empty = AnimationCurve::New(nullptr);
    EXPECT_EQ(0, empty->GetLength());
    EXPECT_EQ(0, empty->GetKeys()->GetLength());

    AnimationCurve* curve = AnimationCurve::New(Keys({Keyframe::Make(2, 20), Keyframe::Make(0, 0), Keyframe::Make(1, 10)}));
    EXPECT_EQ((std::vector<float>{0, 1, 2}), TimesOf(curve));
    EXPECT_EQ(1, curve->AddKey(Keyframe::Make(0.5f, 5))) << "the new key's index";
    EXPECT_EQ(-1, curve->AddKey(Keyframe::Make(1, 99))) << "a key at that time exists";
    EXPECT_EQ(4, curve->GetLength());
    EXPECT_EQ(10.0f, curve->GetKey(2).m_Value) << "the existing key is unchanged";
    EXPECT_EQ((std::vector<float>{0, 0.5f, 1, 2}), TimesOf(curve));

    // A script-made key keeps weight 0 and its tangents through the native copy.
    const Keyframe sloped = Keyframe::Make(3, 1, 0.25f, -0.5f);
    EXPECT_EQ(4, curve->AddKey(sloped));
    const Keyframe back = curve->GetKey(4);
    EXPECT_EQ(-0.5f, back.m_OutTangent);
    EXPECT_EQ(0.0f, back.m_InWeight);
    EXPECT_EQ(0, back.m_WeightedMode);

    // Times that are not finite: dropped by the constructor, refused by AddKey, order kept.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(-1, curve->AddKey(Keyframe::Make(nan, 1)));
    EXPECT_EQ(-1, curve->AddKey(Keyframe::Make(-infinity, 1)));
    EXPECT_EQ(5, curve->GetLength());
    AnimationCurve* filtered = AnimationCurve::New(Keys({Keyframe::Make(nan, 0), Keyframe::Make(1, 0), Keyframe::Make(infinity, 0), Keyframe::Make(0, 0)}));
    EXPECT_EQ((std::vector<float>{0, 1}), TimesOf(filtered));

    for (int32_t bad : {-1, 5})
    {
        EXPECT_EQ("System.IndexOutOfRangeException: GetKey", ExportTest::RaisedBy([&] { curve->GetKey(bad); }));
    }
}

TEST(AnimationCurveExportTests, EvaluatesLinearKeysAndWrapsModes)
{
    // Linear keys: slopes equal to the segment's gradient give the straight line (a Hermite
    // segment with tangents equal to the secant is the line, any textbook definition).
    AnimationCurve* curve = AnimationCurve::New(Keys({Keyframe::Make(0, 0, 10, 10), Keyframe::Make(1, 10, 10, 10)}));
    EXPECT_FLOAT_EQ(2.5f, curve->Evaluate(0.25f));
    EXPECT_FLOAT_EQ(10.0f, curve->Evaluate(5.0f)) << "a new curve clamps after the last key";
    EXPECT_EQ(WrapMode::ClampForever, curve->GetPostWrapMode()) << "a new curve's clamp reads back as ClampForever";
    curve->SetPostWrapMode(WrapMode::Loop);
    EXPECT_EQ(WrapMode::Loop, curve->GetPostWrapMode());
    EXPECT_FLOAT_EQ(2.5f, curve->Evaluate(1.25f));
    curve->SetPreWrapMode(WrapMode::PingPong);
    EXPECT_EQ(WrapMode::PingPong, curve->GetPreWrapMode());
    EXPECT_FLOAT_EQ(2.5f, curve->Evaluate(-0.25f));
    curve->SetPreWrapMode(WrapMode::Once);
    EXPECT_EQ(WrapMode::ClampForever, curve->GetPreWrapMode()) << "Once is stored as clamp";
}

TEST(AnimationCurveExportTests, EqualCurvesHashEqualAndADictionaryFindsThem)
{
    auto make = [](float lastValue) { return AnimationCurve::New(Keys({Keyframe::Make(0, 0), Keyframe::Make(1, lastValue)})); };
    AnimationCurve* a = make(1);
    AnimationCurve* b = make(1);
    AnimationCurve* other = make(2);
    EXPECT_TRUE(a->Equals(b));
    EXPECT_TRUE(a->Equals(static_cast<Tarnix::Object*>(b)));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode()) << "equal curves hash equal";
    EXPECT_FALSE(a->Equals(other));
    EXPECT_NE(a->GetHashCode(), other->GetHashCode());
    b->SetPostWrapMode(WrapMode::Loop);
    EXPECT_FALSE(a->Equals(b)) << "the wrap modes count";
    b->SetPostWrapMode(WrapMode::ClampForever);
    EXPECT_TRUE(a->Equals(b));
    EXPECT_FALSE(a->Equals(static_cast<Tarnix::Object*>(nullptr)));
    EXPECT_FALSE(a->Equals(static_cast<Tarnix::Object*>(Gradient::New()))) << "another class";

    auto* byCurve = Tarnix::Dictionary<Tarnix::Object*, int32_t>::New();
    byCurve->Add(a, 7);
    int32_t found = 0;
    EXPECT_TRUE(byCurve->TryGetValue(b, found)) << "an equal curve finds the entry";
    EXPECT_EQ(7, found);
    EXPECT_FALSE(byCurve->TryGetValue(other, found));
}

TEST(AnimationCurveExportTests, AReceiverWithoutACurveIsRefused)
{
    auto* orphan = static_cast<AnimationCurve*>(AnimationCurve::StaticClass()->NewObject());
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { orphan->GetLength(); }));
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { orphan->Evaluate(0); }));
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { orphan->AddKey(Keyframe::Make(0, 0)); }));
    AnimationCurve* curve = AnimationCurve::New(nullptr);
    EXPECT_TRUE(curve->Equals(curve));
    curve->Finalize();
    EXPECT_EQ(nullptr, curve->m_Ptr);
    curve->Finalize(); // nothing left to free
}

TEST(GradientExportTests, NewGradientKeysEqualityAndHash)
{
    Gradient* a = Gradient::New();
    Tarnix::ArrayOf<TrelmEngine::GradientColorKey>* keys = a->GetColorKeys();
    ASSERT_EQ(2, keys->GetLength());
    EXPECT_EQ(0.0f, keys->Data()[0].time);
    EXPECT_EQ(1.0f, keys->Data()[1].time);
    EXPECT_EQ(1.0f, keys->Data()[1].color.r);
    EXPECT_EQ(1.0f, keys->Data()[1].color.a);

    Gradient* b = Gradient::New();
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    static_cast<::Gradient*>(b->m_Ptr)->keys[1].g = 0.5f;
    EXPECT_FALSE(a->Equals(b));
    EXPECT_NE(a->GetHashCode(), b->GetHashCode());
    static_cast<::Gradient*>(b->m_Ptr)->keys[1].g = 1.0f;
    static_cast<::Gradient*>(b->m_Ptr)->keys[1].a = 0.5f; // an alpha key: Equals sees it, the hash need not
    EXPECT_FALSE(a->Equals(b));

    auto* orphan = static_cast<Gradient*>(Gradient::StaticClass()->NewObject());
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { orphan->GetColorKeys(); }));
    a->Finalize();
    EXPECT_EQ(nullptr, a->m_Ptr);
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { a->Cleanup(); })) << "a second cleanup frees nothing";
    a->Finalize(); // nothing to free, nothing raised
    orphan->Finalize();
}
} // namespace TrelmEngine
