#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct SizeBench : ParticleModuleTestBench
    {
        explicit SizeBench(size_t n, bool threeD = false) : ParticleModuleTestBench(n)
        {
            if (threeD)
                buffer->EnableSize3D();
            for (size_t i = 0; i < (n + 3) / 4 * 4; ++i)
            {
                buffer->startSize.x.data()[i] = 2.0f;
                if (threeD)
                    buffer->startSize.y.data()[i] = 3.0f, buffer->startSize.z.data()[i] = 4.0f;
            }
            buffer->EnableSize();
        }
        Vector3f Size(size_t i) const
        {
            const bool all = buffer->GetStreams().hasSize3D;
            return Vector3f(buffer->size.x[i], all ? buffer->size.y[i] : 0.0f, all ? buffer->size.z[i] : 0.0f);
        }
    };

    // A ramp from a to b over the curve's time, in fast form.
    void Line(MinMaxCurve& curve, float a, float b)
    {
        curve.Reset(kModeCurve, 1.0f);
        Keyframe keys[2] = {Keyframe(0.0f, a), Keyframe(1.0f, b)};
        keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = b - a;
        curve.EditMaxCurve().curve.Assign(keys, keys + 2);
        curve.BuildCurves();
    }

    template<class Module>
    struct StoredSizes
    {
        Module module{kMemParticles};
        static const char* GetTypeString() { return Module::GetTypeString(); }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };
}

TEST(SizeModuleTests, TheStartSizeTimesTheValueNeverBelowZero)
{
    struct Case
    {
        float constant, expected;
    };
    for (const Case& c : {Case{-2.0f, 0.0f}, Case{0.5f, 1.0f}})
    {
        SizeBench bench(5);
        SizeModule module(kMemParticles);
        module.curve.Reset(kModeScalar, c.constant);
        module.Update(*bench.buffer, 0, 5);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(c.expected, bench.buffer->size.x[i]) << c.constant;
    }

    // Three axes by "curve" without separate axes; each by its own with them; x alone without
    // 3-D sizes. The default ramps 0 -> 1 over the life.
    SizeBench three(4, true);
    SizeModule module(kMemParticles);
    three.buffer->agePercent[1] = 50.0f;
    module.y.Reset(kModeScalar, 9.0f);
    module.Update(*three.buffer, 0, 4);
    ExpectNearVector(Vector3f(1.0f, 1.5f, 2.0f), three.Size(1), 1e-6f, "the ramp on all three axes");
    module.separateAxes = true;
    module.Update(*three.buffer, 0, 4);
    ExpectNearVector(Vector3f(1.0f, 27.0f, 2.0f), three.Size(1), 1e-5f, "separate axes");
    SizeBench flat(4);
    module.Update(*flat.buffer, 0, 4);
    EXPECT_FALSE(flat.buffer->GetStreams().hasSize3D);
    EXPECT_EQ(0.0f, flat.buffer->size.x[0]);

    // Two constants 1 and 3: one factor per particle, on every axis, from its seed.
    SizeBench picked(6, true);
    module.separateAxes = false;
    module.curve.Reset(kModeRandomBetweenScalars, 3.0f);
    module.curve.minScalar = 1.0f;
    module.Update(*picked.buffer, 0, 6);
    for (size_t i = 0; i < 6; ++i)
    {
        const float f = 1.0f + 2.0f * ParticleRandom01(picked.buffer->randomSeed[i], kSizeRandomSalt).value;
        ExpectNearVector(Vector3f(2.0f, 3.0f, 4.0f) * f, picked.Size(i), 1e-5f, "two constants");
    }

    // One particle: its age from its lifetimes, 0 for a zero start lifetime.
    Line(module.curve, 0.5f, 1.0f);
    ParticleRecord record{};
    float size[3] = {2.0f, 2.0f, 2.0f};
    module.ScaleParticleSize(record, true, size);
    EXPECT_FLOAT_EQ(1.0f, size[0]);
    EXPECT_FLOAT_EQ(1.0f, size[2]);
    record.startLifetime = 2.0f;
    record.remainingLifetime = 1.0f;
    module.ScaleParticleSize(record, false, size);
    EXPECT_NEAR(0.75f, size[0], 1e-6f);
    EXPECT_FLOAT_EQ(1.0f, size[1]) << "x alone";
}

TEST(SizeModuleTests, SizeBySpeedScalesTheStartSizeOrTheSizeModulesResult)
{
    struct Case
    {
        Vector2f range;
        float speed, t;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0}, 5.0f, 0.0f, "(0, 0)"}, {{2, 2}, 2.25f, 0.5f, "(2, 2): 2 speed - 4"}, {{1, 3}, 2.0f, 0.5f, "inside"},
        {{1, 3}, 0.0f, 0.0f, "below"},  {{1, 3}, 9.0f, 1.0f, "above"},               {{4, 2}, 3.0f, 0.5f, "reversed"},
        {{4, 2}, 1.0f, 1.0f, "reversed below"},
    };
    for (const Case& c : cases)
    {
        SizeBench bench(4);
        bench.SetVelocity(0, Vector3f(c.speed * 0.6f, 0, 0));
        bench.SetAnimatedVelocity(0, Vector3f(0, 0, c.speed * 0.8f));
        SizeBySpeedModule module(kMemParticles);
        module.range = c.range;
        module.Update(*bench.buffer, 0, 4, false);
        EXPECT_NEAR(2.0f * c.t, bench.buffer->size.x[0], 2e-4f) << c.what;
    }

    // After the size module: its result scaled in place.
    SizeBench bench(4);
    bench.SetVelocity(0, Vector3f(0.5f, 0, 0));
    SizeModule size(kMemParticles);
    size.curve.Reset(kModeScalar, 0.5f);
    SizeBySpeedModule bySpeed(kMemParticles);
    size.Update(*bench.buffer, 0, 4);
    bySpeed.Update(*bench.buffer, 0, 4, true);
    EXPECT_NEAR(0.5f, bench.buffer->size.x[0], 1e-6f) << "2 x 0.5 x 0.5";
    bySpeed.Update(*bench.buffer, 0, 4, false);
    EXPECT_NEAR(1.0f, bench.buffer->size.x[0], 1e-6f) << "from the start size";

    ParticleRecord record{};
    record.velocity[0] = 0.3f;
    record.animatedVelocity[1] = 0.4f;
    float one[3] = {2.0f, 2.0f, 2.0f};
    bySpeed.ScaleParticleSize(record, true, one);
    EXPECT_FLOAT_EQ(1.0f, one[0]);
    EXPECT_FLOAT_EQ(1.0f, one[1]);
}

TEST(SizeModuleTests, StoredForms)
{
    StoredSizes<SizeBySpeedModule> written;
    written.module.range = Vector2f(-3.0f, 5.0f);
    written.module.separateAxes = true;
    Stored stored = Store(written);
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredSizes<SizeBySpeedModule> read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        EXPECT_EQ(Vector2f(0.0f, 5.0f), read.module.range) << pass;
        EXPECT_TRUE(read.module.separateAxes) << pass;
        EXPECT_TRUE(read.module.curve.IsFastForm()) << pass;
    }
    const char* names[] = {"enabled", "curve", "y", "z", "range", "separateAxes"};
    TypeTreeIterator child = stored.tree.Root().Children();
    for (const char* name : names)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(name, child.Name());
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());
    StoredSizes<SizeModule> size;
    Stored sizes = Store(size);
    const char* sizeNames[] = {"enabled", "curve", "y", "z", "separateAxes"};
    child = sizes.tree.Root().Children();
    for (const char* name : sizeNames)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(name, child.Name());
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());
    EXPECT_EQ(kModeCurve, size.module.curve.minMaxState);
    EXPECT_FLOAT_EQ(0.0f, size.module.curve.Evaluate(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(1.0f, size.module.curve.Evaluate(1.0f, 0.0f));
}

TEST(SizeModuleTests, TheSystemKeepsAndEvaluatesTheDrawnSizes)
{
    ParticleTestClock clock;
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    system.GetModules().emission.data.rateOverTime.Reset(kModeScalar, 0.0f);
    SizeModule& size = system.GetModules().size;
    size.enabled = true;
    size.curve.Reset(kModeScalar, 0.25f);
    system.Emit(5);
    ParticleBuffer& particles = system.GetParticles();
    ASSERT_TRUE(particles.GetStreams().hasSize);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(0.25f * particles.startSize.x[i], particles.size.x[i]) << "new particles get theirs at once " << i;
    size.curve.Reset(kModeScalar, 0.5f);
    system.SimulateWithoutRestart(false, 0.01f);
    for (size_t i = 0; i < particles.GetParticleCount(); ++i)
        EXPECT_FLOAT_EQ(0.5f * particles.startSize.x[i], particles.size.x[i]) << "after the step " << i;
    // The last particle moves into a freed slot with its size.
    particles.size.x[4] = 7.0f;
    particles.Move(1, 4);
    EXPECT_EQ(7.0f, particles.size.x[1]);
    size.enabled = false;
    system.SimulateWithoutRestart(false, 0.01f);
    EXPECT_FALSE(particles.GetStreams().hasSize) << "drawn at the start size again";
}
