// Tree wind on an injected clock: the first advance, transitions of direction and strength,
// curve sampling, the neutral block, gusts drawn from the process-wide generator (against a
// xorshift written out here), and the manager feeding states the wind interface's wind.
#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"

#include "Runtime/Interfaces/IWind.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Marsaglia's 128-bit xorshift from the words SetSeed(0) leaves: the generator's definition.
struct Xorshift128
{
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;
    float Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return float(w & 0x7FFFFFu) * 1.192093e-7f;
    }
};

SpeedTreeWindCurve Ramp(float scale)
{
    SpeedTreeWindCurve curve;
    for (int i = 0; i < SpeedTreeWindCurve::kSamples; ++i)
        curve.samples[i] = scale * float(i);
    return curve;
}

class TestWind final : public IWind
{
public:
    TestWind() { SetIWind(this); }
    ~TestWind() override { SetIWind(nullptr); }
    Vector4f ComputeWindForce(const AABB&) const override { return Vector4f(0.0f, 0.0f, 0.0f, 0.0f); }
    // The directional wind is the global one; spherical zones reach objects at positive x.
    Vector3f ComputeWindVector(const AABB& box, int32_t mode) const override
    {
        if (mode == kWindZoneDirectional)
        {
            ++globalQueries;
            return global;
        }
        return box.GetCenter().x > 0.0f ? local : Vector3f(0.0f, 0.0f, 0.0f);
    }
    const List<IWindZone>& GetWindZones() const override { return zones; }
    const IWindZone* GetWindZone(const GameObject&) const override { return nullptr; }

    Vector3f global = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f local = Vector3f(0.0f, 0.0f, 0.0f);
    mutable int globalQueries = 0;
    List<IWindZone> zones;
};
} // namespace

TEST(SpeedTreeWindTests, TheFirstAdvanceHasNoTimeStep)
{
    SpeedTreeWind wind;
    for (SpeedTreeWindCurve& speed : wind.GetParameters().speeds)
        speed = Ramp(1.0f);
    wind.SetDirectionAndStrength(Vector3f(0.0f, 1.0f, 0.0f), 1.0f);
    wind.Advance(true, 5.0);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(0.0f, wind.GetAccumulator(k)) << k;
    EXPECT_EQ(0.0f, wind.GetGlobalOffset(1));
    // The next advance moves them by its step.
    wind.Advance(true, 5.5);
    EXPECT_GT(wind.GetAccumulator(0), 0.0f);
}

TEST(SpeedTreeWindTests, CurvesSampleByEffectiveStrength)
{
    const SpeedTreeWindCurve curve = Ramp(2.0f);
    EXPECT_EQ(18.0f, curve.Sample(1.0f)) << "point 9";
    EXPECT_FLOAT_EQ(9.0f, curve.Sample(0.5f)) << "points 4 and 5 equally";
    EXPECT_EQ(0.0f, curve.Sample(-0.5f));
    EXPECT_EQ(0.0f, curve.Sample(std::nanf("")));
    EXPECT_EQ(18.0f, curve.Sample(7.0f));

    // Through the block: at full strength, once the transition has ended, the whip curve's last
    // point and the twitch throw over its sharpness.
    SpeedTreeWind wind;
    SpeedTreeWindParameters& p = wind.GetParameters();
    p.strengthResponse = 1.0f;
    p.effects[kCurveBranchWhip] = Ramp(2.0f);
    p.effects[kCurveLeaf1TwitchSharpness] = Ramp(0.5f);
    p.scalars[kScalarLeaf1TwitchThrow] = 3.0f;
    p.effects[kCurveBranchAdherence] = Ramp(1.0f);
    p.sizeScalesBranchAdherence = true;
    p.treeSize = 2.0f;
    wind.Advance(true, 0.0);
    wind.SetDirectionAndStrength(Vector3f(1.0f, 0.0f, 0.0f), 1.0f);
    wind.Advance(true, 10.0);
    const Vector4f* block = wind.GetOutput();
    EXPECT_EQ(1.0f, block[kWindVector].w);
    EXPECT_EQ(18.0f, block[kWindBranchWhip].x);
    EXPECT_FLOAT_EQ(10.0f * 3.0f / 4.5f, block[kWindLeaf1Twitch].y);
    EXPECT_EQ(0.0f, block[kWindLeaf2Twitch].y) << "a zero sharpness throws nothing";
    EXPECT_EQ(18.0f, block[kWindBranchAdherences].y) << "scaled by the tree's size";
}

TEST(SpeedTreeWindTests, TurnsTakeTheDirectionResponseByHowFarTheyGo)
{
    SpeedTreeWind wind;
    wind.GetParameters().directionResponse = 4.0f;
    wind.Advance(true, 1.0);
    // The opposite direction: the whole response time, through the zero mid direction.
    wind.SetDirectionAndStrength(Vector3f(-1.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_DOUBLE_EQ(1.0, wind.GetDirectionStartTime());
    EXPECT_DOUBLE_EQ(5.0, wind.GetDirectionEndTime());
    wind.Advance(true, 5.0);
    EXPECT_EQ(Vector3f(-1.0f, 0.0f, 0.0f), wind.GetDirection());
    // The same direction again: no new turn.
    wind.SetDirectionAndStrength(Vector3f(-1.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_DOUBLE_EQ(5.0, wind.GetDirectionEndTime());
    // A quarter turn: e = 0.5, so 0.75 of the response; halfway (f 0.5) it faces the mid direction.
    wind.SetDirectionAndStrength(Vector3f(0.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_DOUBLE_EQ(8.0, wind.GetDirectionEndTime());
    wind.Advance(true, 6.5);
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(-h, wind.GetDirection().x, 1e-6f);
    EXPECT_NEAR(h, wind.GetDirection().z, 1e-6f);
}

TEST(SpeedTreeWindTests, DisablingWritesTheNeutralBlockAndKeepsTheAnimationVector)
{
    SpeedTreeWind wind;
    SpeedTreeWindParameters& p = wind.GetParameters();
    p.scalars[kScalarAnimationShimmer] = 0.25f;
    p.scalars[kScalarAnimationStrength] = 0.75f;
    p.scalars[kScalarBranchWhipFreq] = 3.0f;
    wind.Advance(true, 0.0);
    EXPECT_EQ(3.0f, wind.GetOutput()[kWindBranchWhip].y);
    wind.Advance(false, 1.0);
    const Vector4f* block = wind.GetOutput();
    const Vector4f expected[kWindAnimation] = {
        {1, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
        {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1},
    };
    for (int v = 0; v < kWindAnimation; ++v)
        EXPECT_EQ(0, std::memcmp(&expected[v], &block[v], sizeof(Vector4f))) << kSpeedTreeWindPropertyNames[v];
    EXPECT_EQ(0.25f, block[kWindAnimation].x);
    EXPECT_EQ(0.75f, block[kWindAnimation].w);
}

// A gust certain to start: its five draws are the generator's next five after SetSeed(0).
TEST(SpeedTreeWindTests, AGustTakesTheGeneratorsNextFiveDraws)
{
    SpeedTreeWind::GetGustGenerator().SetSeed(0);
    Xorshift128 reference;
    float r[5];
    for (float& draw : r)
        draw = reference.Next();

    SpeedTreeWind wind;
    SpeedTreeWindParameters& p = wind.GetParameters();
    p.strengthResponse = 2.0f;
    p.gustFrequency = 1000.0f;
    p.gustStrengthMin = 0.2f;
    p.gustStrengthMax = 0.6f;
    p.gustDurationMin = 1.0f;
    p.gustDurationMax = 3.0f;
    p.gustRiseScale = 1.5f;
    p.gustFallScale = 0.5f;
    wind.SetGusting(true);
    // The first advance has dt 0: no gust may start, and nothing is drawn.
    wind.Advance(true, 0.0);
    wind.Advance(true, 1.0);
    const float target = 0.6f + (0.2f - 0.6f) * r[1];
    // At its start the gust's strength is the sigmoid's share at 0.
    EXPECT_FLOAT_EQ(target / (1.0f + std::exp(6.0f)), wind.GetGustStrength());
    // Halfway up the rise (rise scale over t0 by the third draw): half the target.
    const float t0 = 2.0f * target + 0.5f * 2.0f * (1.0f - target);
    const double riseEnd = 1.0 + 1.5f * (t0 * r[2] + 2.0f * t0 * (1.0f - r[2]));
    wind.Advance(true, 1.0 + (riseEnd - 1.0) * 0.5);
    EXPECT_NEAR(0.5f * target, wind.GetGustStrength(), 1e-6f);
    // Five draws went: the generator goes on with the sixth.
    EXPECT_EQ(reference.Next(), SpeedTreeWind::GetGustGenerator().GetFloat());
}

TEST(SpeedTreeWindTests, TheManagerFeedsRequestedStatesTheInterfacesWind)
{
    SpeedTreeWindManager* manager = SpeedTreeWindManager::Get();
    ASSERT_NE(nullptr, manager);
    ASSERT_NE(nullptr, SpeedTreeWindManager::GetLocalWindPool());
    ASSERT_NE(nullptr, GetTreeWindUpdateHook());
    SpeedTreeWind drawn, hidden;
    for (SpeedTreeWind* wind : {&drawn, &hidden})
    {
        wind->GetParameters().strengthResponse = 0.0f;
        // Each speed sample 1: the first accumulator gathers the advanced time.
        for (float& sample : wind->GetParameters().speeds[0].samples)
            sample = 1.0f;
        manager->AddTreeWind(*wind);
        manager->RequestUpdate(*wind);
    }

    // No wind interface: calm.
    GetTreeWindUpdateHook()(1.0f);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), manager->GetCachedGlobalWind());
    EXPECT_EQ(0.0f, drawn.GetTargetStrength());

    TestWind interface;
    interface.global = Vector3f(0.0f, 0.0f, 0.5f);
    manager->RequestUpdate(drawn);
    manager->Update(2.0f);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), drawn.GetTargetDirection());
    EXPECT_EQ(0.5f, drawn.GetTargetStrength());
    EXPECT_EQ(0.0f, hidden.GetTargetStrength()) << "not requested: not fed";
    // One query a time: the same time again asks nothing.
    manager->Update(2.0f);
    EXPECT_EQ(1, interface.globalQueries);

    // A wind of length 1e-7: the direction stays, the target strength goes to 0.
    interface.global = Vector3f(1e-7f, 0.0f, 0.0f);
    manager->RequestUpdate(drawn);
    manager->Update(3.0f);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), drawn.GetTargetDirection());
    EXPECT_EQ(0.0f, drawn.GetTargetStrength());

    // The hidden state only moved its clock: its next advance steps from 3 s, not from 1 s.
    manager->RequestUpdate(hidden);
    manager->Update(3.5f);
    EXPECT_EQ(0.5f, hidden.GetAccumulator(0));

    // A local wind adds the wind at its position.
    interface.global = Vector3f(0.0f, 0.0f, 0.0f);
    interface.local = Vector3f(0.0f, 0.25f, 0.0f);
    SpeedTreeWindManager::LocalWind* local = manager->CreateLocalWind(Vector3f(1.0f, 0.0f, 0.0f));
    local->updateRequested = true;
    manager->Update(4.0f);
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), local->wind.GetTargetDirection());
    EXPECT_EQ(0.25f, local->wind.GetTargetStrength());
    EXPECT_FALSE(local->updateRequested);
    manager->DestroyLocalWind(local);

    manager->RemoveTreeWind(drawn);
    manager->RemoveTreeWind(hidden);
    EXPECT_EQ(0u, manager->GetTreeWindCount());
}

TEST(SpeedTreeWindTests, WindNamesAreInternedOnceAndTheSheetHashesDiffer)
{
    const FastPropertyName* ids = SpeedTreeWindManager::GetWindVectorIds();
    for (int v = 0; v < kWindVectorCount; ++v)
    {
        ASSERT_TRUE(ids[v].IsValid()) << kSpeedTreeWindPropertyNames[v];
        FastPropertyName again;
        again.Init(kSpeedTreeWindPropertyNames[v]);
        EXPECT_EQ(ids[v].index, again.index);
        EXPECT_STREQ(kSpeedTreeWindPropertyNames[v], ids[v].GetName());
    }
    EXPECT_TRUE(SpeedTreeWindManager::GetWindEnabledId().IsValid());
    EXPECT_NE(0u, SpeedTreeWindManager::GetFullSheetHash());
    EXPECT_NE(SpeedTreeWindManager::GetFullSheetHash(), SpeedTreeWindManager::GetReducedSheetHash());
}
