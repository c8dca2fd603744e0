/*
 * Checks the sheet position UVModule computes for a particle: a start value S plus a frame value
 * taken from age, speed or seconds lived, cut to its fraction so that it lies in [0, 1). A sheet
 * test builds a module with Sheet, puts particle state into a SheetBench and compares what Run
 * returns with worked numbers or with the same arithmetic redone from the particle's seed.
 * Single-row animation further squeezes the position into the band of one row, which can depend on
 * the particle's mesh index. Run hands out a reference to one array that the next call overwrites,
 * so a test that needs an earlier result copies it.
 */
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // Outside [0, 1), so it can't be mistaken for a position the module wrote.
    constexpr float kUntouched = -7.0f;

    struct SheetBench : ParticleModuleTestBench
    {
        // The module writes whole groups of four, so n is rounded up: 5 particles need 8 entries.
        // The 16 entries after them are there to show a write past the end.
        explicit SheetBench(size_t n) : ParticleModuleTestBench(n), output(16 + (n + 3) / 4 * 4, kUntouched) {}
        // The module's positions, each output entry reset first.
        const std::vector<float>& Run(const UVModule& sheet, int32_t meshCount = 0)
        {
            // Without the reset, positions left by an earlier run would pass as written by this
            // one.
            std::fill(output.begin(), output.end(), kUntouched);
            sheet.UpdateSheetPositions(*buffer, output.data(), meshCount);
            return output;
        }
        // The age in seconds is agePercent / 100 / inverseLifetime: 50 and 0.25 mean half of a 4 s
        // life, 2 s.
        void SetAge(size_t i, float agePercent, float inverseLifetime)
        {
            buffer->agePercent.data()[i] = agePercent;
            buffer->invStartLifetime.data()[i] = inverseLifetime;
        }
        std::vector<float> output;
    };

    // Start and frame are plain constants here, so neither the age nor the seed changes them, and
    // the expected position can be worked out by hand. What isn't set keeps the module's defaults,
    // such as a speed range of (0, 1).
    UVModule Sheet(int timeMode, float start, float frame, float cycles)
    {
        UVModule sheet(kMemParticles);
        sheet.enabled = true;
        sheet.timeMode = timeMode;
        sheet.startFrame.Reset(kModeScalar, start);
        sheet.frameOverTime.Reset(kModeScalar, frame);
        sheet.cycles = cycles;
        return sheet;
    }
}

// With no particles all 16 entries stay untouched. With five, entries 0 to 7 are written in each
// time mode and 8 to 23 are not.
TEST(UVModuleFramesTests, WritesTheParticlesRoundedUpToFour)
{
    SheetBench none(0);
    const UVModule sheet = Sheet(kUVTimeLifetime, 0.5f, 0.3f, 2.0f);
    for (float v : none.Run(sheet))
        EXPECT_EQ(kUntouched, v);
    SheetBench five(5);
    for (UVModule m : {Sheet(kUVTimeLifetime, 0.5f, 0.3f, 2.0f), Sheet(kUVTimeSpeed, 0.5f, 0.3f, 2.0f), Sheet(kUVTimeFramesPerSecond, 0.5f, 0.3f, 2.0f)})
    {
        const std::vector<float>& out = five.Run(m);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(i < 8, out[i] != kUntouched) << "time mode " << m.timeMode << ", entry " << i;
    }
}

// In lifetime mode the position is x - floor(x) with x = start + cycles x frame. The floor, unlike
// a truncation, brings -0.25 up to 0.75, and an integer x gives 0, not 1.
TEST(UVModuleFramesTests, LifetimeFramesByLayout)
{
    struct Case
    {
        const char* what;
        float start, frame, cycles, expected;
    };
    const Case cases[] = {
        {"0.5 + 2 x 0.3: 1.1f - 1, shown as 0.10000002", 0.5f, 0.3f, 2.0f, 0.100000024f},
        {"x -0.25", -0.25f, 0.0f, 1.0f, 0.75f},
        {"an integer x", 0.0f, 0.5f, 2.0f, 0.0f},
    };
    SheetBench bench(6);
    for (const Case& c : cases)
        for (int mode : {kUVModeGrid, kUVModeSprites})
        {
            UVModule sheet = Sheet(kUVTimeLifetime, c.start, c.frame, c.cycles);
            sheet.mode = mode;
            const std::vector<float>& out = bench.Run(sheet);
            for (size_t i = 0; i < 6; ++i)
                EXPECT_EQ(c.expected, out[i]) << c.what << ", mode " << mode;
        }
    // Per particle: the default frame ramp at each age, two start constants from each seed.
    UVModule sheet(kMemParticles);
    // The module keeps its default of one cycle and its frame curve, so the age now matters.
    sheet.enabled = true;
    sheet.startFrame.Reset(kModeRandomBetweenScalars, 0.2f);
    sheet.startFrame.minScalar = 0.6f;
    for (size_t i = 0; i < 6; ++i)
        bench.SetAge(i, 10.0f * float(i), 1.0f);
    const std::vector<float>& out = bench.Run(sheet);
    for (size_t i = 0; i < 6; ++i)
    {
        // The start value is drawn from the particle's own seed, here i + 1, with a salt for this
        // use, so it can be recomputed exactly. With rho = 0.5 the constants 0.6 and 0.2 give 0.4.
        const float rho = ParticleRandom01(uint32_t(i + 1), kUVStartFrameSalt).value;
        const float s = 0.6f + rho * (0.2f - 0.6f);
        const float x = s + 1.0f * sheet.frameOverTime.Evaluate(float(i) * 10.0f * 0.01f, 0.0f);
        EXPECT_NEAR(x - std::floor(x), out[i], 2e-6f) << i;
        EXPECT_TRUE(s >= 0.2f && s <= 0.6f) << "between the constants, the larger first";
    }
}

// The frame value F is the place of the speed in speedRange, limited to just below 1. A true 1
// would wrap to 0 and show the first frame at top speed. The speed is the length of the velocity
// and the animated velocity added together.
TEST(UVModuleFramesTests, SpeedFrames)
{
    SheetBench bench(4);
    bench.SetVelocity(0, Vector3f(3.0f, 0.0f, 0.0f));                // above the range
    bench.SetVelocity(1, Vector3f(0.0f, 0.0f, 0.0f));                // at rest
    bench.SetVelocity(2, Vector3f(0.0f, 0.25f, 0.0f));
    bench.SetAnimatedVelocity(2, Vector3f(0.0f, 0.25f, 0.0f));       // 0.5 in total
    bench.SetAnimatedVelocity(3, Vector3f(0.0f, 0.0f, 1.0f));        // the top
    UVModule sheet = Sheet(kUVTimeSpeed, 0.0f, 0.7f, 1.0f);
    std::vector<float> out = bench.Run(sheet);
    EXPECT_EQ(0.99999899f, out[0]) << "the last frame, not 0";
    EXPECT_EQ(0.0f, out[1]);
    EXPECT_NEAR(0.5f, out[2], 1e-6f);
    EXPECT_EQ(0.99999899f, out[3]);
    // Two cycles of the top value: 2 x 0.999999 - 1 = 0.999998, still on the last frame.
    sheet.cycles = 2.0f;
    EXPECT_EQ(0.99999797f, bench.Run(sheet)[0]);
    sheet.cycles = 1.0f;
    sheet.startFrame.Reset(kModeScalar, 1.3f);
    EXPECT_NEAR(0.3f, bench.Run(sheet)[1], 1e-6f) << "S - floor(S) at rest";
    sheet.startFrame.Reset(kModeScalar, 0.0f);
    sheet.frameOverTime.Reset(kModeCurve, 0.5f);
    EXPECT_EQ(0.99999899f, bench.Run(sheet)[0]) << "the frame value is not read";
    // With range (1, 0), speed 3 gives (3 - 1) / (0 - 1) = -2, limited to 0, while speed 0 gives
    // -1 / -1 = 1, the top.
    sheet.speedRange = Vector2f(1.0f, 0.0f);
    out = bench.Run(sheet);
    EXPECT_EQ(0.0f, out[0]) << "a reversed range: fast is F 0";
    EXPECT_EQ(0.99999899f, out[1]);
    // The range has no width to divide by, so F is 0 even for the fast particle.
    sheet.speedRange = Vector2f(0.0f, 0.0f);
    out = bench.Run(sheet);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(0.0f, out[i]) << "range (0, 0): F 0 everywhere";
}

// The position is S + seconds lived x fps / tile count, cut to its fraction. It depends on the age
// in seconds and not on the share of the lifetime, so particles 0 and 1 must agree.
TEST(UVModuleFramesTests, FramesPerSecond)
{
    SheetBench bench(4);
    bench.SetAge(0, 50.0f, 0.25f);   // 2 s of 4
    bench.SetAge(1, 25.0f, 0.125f);  // 2 s of 8
    bench.SetAge(2, 25.0f, 0.25f);   // 1 s
    bench.SetAge(3, 0.0f, 0.25f);    // newborn
    UVModule sheet = Sheet(kUVTimeFramesPerSecond, 0.0f, 0.3f, 1.0f);
    sheet.tilesX = sheet.tilesY = 4;
    // 30 / 16 = 1.875 runs through the sheet a second: 3.75 after 2 s leaves 0.75, and 1.875 after
    // 1 s leaves 0.875.
    sheet.fps = 30.0f;  // 1.875 tiles of the 16 per second
    // Copied, because the later runs write into the same array that this result is compared with.
    std::vector<float> out = bench.Run(sheet);
    EXPECT_EQ(0.75f, out[0]);
    EXPECT_EQ(out[0], out[1]) << "one age in seconds, one position";
    EXPECT_EQ(0.875f, out[2]);
    sheet.cycles = 5.0f;
    sheet.frameOverTime.Reset(kModeCurve, 1.0f);
    sheet.speedRange = Vector2f(3.0f, 9.0f);
    EXPECT_EQ(out, bench.Run(sheet)) << "cycles, frame value and speed range are not read";
    sheet.fps = 16.0f;
    EXPECT_EQ(0.0f, bench.Run(sheet)[2]) << "back at the start after 1 s";
    sheet.startFrame.Reset(kModeScalar, 0.25f);
    EXPECT_EQ(0.25f, bench.Run(sheet)[3]) << "a newborn stands at S";
    sheet.mode = kUVModeSprites;
    sheet.fps = 1.875f * 16.0f;
    sheet.startFrame.Reset(kModeScalar, 0.0f);
    EXPECT_EQ(0.75f, bench.Run(sheet)[0]) << "sprites take fps over the tiles too";
}

// One row of a 5 x 5 sheet is a band of height h = 0.2, and the frame value 0.5 lands in the
// middle of it: row 2 gives 0.4 + 0.5 x 0.2 = 0.5.
TEST(UVModuleFramesTests, SingleRowBands)
{
    SheetBench bench(8);
    UVModule sheet = Sheet(kUVTimeLifetime, 0.0f, 0.5f, 1.0f);
    sheet.animationType = kUVAnimationSingleRow;
    sheet.tilesX = sheet.tilesY = 5;
    sheet.rowMode = kUVRowCustom;
    // The factors are multiplied in this order, and the band below is taken as (h + rs) - rs,
    // because the comparison is exact and another order can round differently.
    const float h = (1.0f / 25.0f) * 5.0f;
    struct Case
    {
        int32_t rowIndex;
        float row;
    };
    // A custom row outside the sheet is limited to it: -3 becomes row 0 and 12 becomes row 4.
    for (const Case& c : {Case{2, 2.0f}, Case{-3, 0.0f}, Case{12, 4.0f}})
    {
        sheet.rowIndex = c.rowIndex;
        const float rs = h * c.row;
        EXPECT_EQ(rs + 0.5f * ((h + rs) - rs), bench.Run(sheet)[3]) << c.rowIndex;
    }
    sheet.rowMode = kUVRowRandom;
    std::vector<float> out = bench.Run(sheet);
    for (size_t i = 0; i < 8; ++i)
    {
        // The min keeps a random value of 1 in the last row, since floor(1 x 5) would name a sixth
        // one.
        const float row = std::min(std::floor(ParticleRandom01(uint32_t(i + 1), kUVRowSalt).value * 5.0f), 4.0f);
        EXPECT_EQ(h * row + 0.5f * ((h + h * row) - h * row), out[i]) << i;
    }
    for (int32_t mode : {2, 3, -1})
    {
        sheet.rowMode = mode;
        out = bench.Run(sheet, 0);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(0.5f * h, out[i]) << "no meshes: row 0, row mode " << mode;
    }
    sheet.rowMode = kUVRowMeshIndex;
    // Three meshes spread over five rows: mesh 0 takes row 0, mesh 1 takes floor(1.67) = 1 and
    // mesh 2 takes floor(3.33) = 3.
    out = bench.Run(sheet, 3);
    int32_t meshes[8];
    // One call fills four indices starting at the given particle, so eight particles take two
    // calls.
    GetParticleMeshIndices(3, *bench.buffer, 0, meshes);
    GetParticleMeshIndices(3, *bench.buffer, 4, meshes + 4);
    for (size_t i = 0; i < 8; ++i)
    {
        const float row = std::floor(float(meshes[i]) / 3.0f * 5.0f);
        EXPECT_NEAR(h * row + 0.5f * h, out[i], 1e-6f) << "the row of mesh " << meshes[i];
    }
}

// The mesh index comes from the stored stream when there is one and from the seed otherwise. A
// stored -1 stands for no choice and falls back to the seed; other values are limited to the mesh
// count, so -5 gives 0 and 9 gives 2.
TEST(UVModuleFramesTests, MeshIndices)
{
    SheetBench bench(4);
    int32_t drawn[4];
    GetParticleMeshIndices(3, *bench.buffer, 0, drawn);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(int32_t(ParticleRandom01(uint32_t(k + 1), kUVMeshIndexSalt).r % 3u), drawn[k]) << "no stream: the seed's index";
    bench.buffer->EnableMeshIndex();
    const int32_t stored[4] = {-1, -5, 9, 1};
    for (size_t k = 0; k < 4; ++k)
        bench.buffer->meshIndex[k] = stored[k];
    int32_t indices[4];
    GetParticleMeshIndices(3, *bench.buffer, 0, indices);
    EXPECT_EQ(drawn[0], indices[0]) << "-1: the seed's index";
    EXPECT_EQ(0, indices[1]);
    EXPECT_EQ(2, indices[2]);
    EXPECT_EQ(1, indices[3]);
}

TEST(UVModuleFramesTests, TileCountsWhoseProductPassesThirtyTwoBitsStayFinite)
{
    // 65536 x 65536 wraps to 0 in 32 bits: fps / 0 and a row height of 1 / 0.
    SheetBench bench(4);
    // One second old, so that the frames-per-second mode multiplies its rate by a time other than
    // zero.
    bench.SetAge(1, 50.0f, 0.5f);
    for (int animation : {kUVAnimationWholeSheet, kUVAnimationSingleRow})
        for (int timeMode : {kUVTimeLifetime, kUVTimeFramesPerSecond})
        {
            UVModule sheet = Sheet(timeMode, 0.0f, 0.5f, 1.0f);
            sheet.tilesX = sheet.tilesY = 65536;
            sheet.animationType = animation;
            sheet.rowMode = kUVRowCustom;
            const std::vector<float>& out = bench.Run(sheet);
            // A NaN fails both comparisons, so this catches it as well as an infinity.
            for (size_t i = 0; i < 4; ++i)
                EXPECT_TRUE(out[i] >= 0.0f && out[i] < 1.0f) << "animation " << animation << ", time mode " << timeMode << ": " << out[i];
        }
}
