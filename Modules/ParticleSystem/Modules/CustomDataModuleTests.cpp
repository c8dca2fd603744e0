// Custom data: vector streams component by component (constants exactly, the components left out
// untouched), colour streams by the gradient value's state, the streams' own random values, and
// the stored modes and component counts kept in their ranges in every kind; an emitting system's
// data read by the renderer's custom-data vertex stream.
#include "Modules/ParticleSystem/Modules/CustomDataModule.h"

#include "Modules/ParticleSystem/Geometry/ParticleVertexStreamWriter.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace CustomDataModuleTestsDetail
{
    // No vector test here writes -7, so a component that still holds it was not written by Update.
    const Vector4f kUntouched(-7.0f, -7.0f, -7.0f, -7.0f);

    // A bench whose two custom-data streams are switched on by hand and filled with the marker,
    // because these tests call Update on a bare buffer with no system around it. The streams are
    // enabled before their columns are written.
    struct CustomBench : ParticleModuleTestBench
    {
        explicit CustomBench(size_t n) : ParticleModuleTestBench(n)
        {
            for (int s = 0; s < kCustomDataStreamCount; ++s)
            {
                buffer->EnableCustomData(s);
                for (size_t i = 0; i < n; ++i)
                    buffer->customData[s][i] = kUntouched;
            }
            // Ages run 0, 10, 20 and so on in percent. With the eight particles used below the
            // oldest is at 70, which leaves room to age all of them by 5.
            for (size_t i = 0; i < n; ++i)
                buffer->agePercent[i] = float(10 * i);
            module.enabled = true;
        }
        const Vector4f& At(int stream, size_t i) const { return buffer->customData[stream][i]; }
        CustomDataModule module{kMemParticles};
    };

    // The layout as any writer may fill it, before limiting.
    struct RawCustomData
    {
        int32_t mode = 0;
        int32_t count = 4;
        static const char* GetTypeString() { return "CustomDataModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            // Only stream 0 is stored, under the field names the module reads. The values go out
            // as they are, since this type has no limits of its own, so the limiting seen
            // afterwards is the reader's.
            transfer.Transfer(mode, "mode0");
            transfer.Transfer(count, "vectorComponentCount0");
        }
    };

    // Gives the module a default constructor by supplying its memory label, and passes the
    // transfer straight on, so what is stored and read is the module's own layout.
    struct StoredCustomData
    {
        CustomDataModule module{kMemParticles};
        static const char* GetTypeString() { return "CustomDataModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };
}
using namespace CustomDataModuleTestsDetail;

// Component count 2 must write x and y and leave z and w at the marker, while stream 1, which is
// off, keeps all four.
TEST(CustomDataModuleTests, VectorsWriteTheirComponentsOnly)
{
    CustomBench bench(6);
    bench.module.mode[0] = kCustomDataVector;
    bench.module.vectorComponentCount[0] = 2;
    bench.module.vector[0][0].Reset(kModeScalar, -3.5f);
    bench.module.vector[0][1].Reset(kModeScalar, 250.0f);
    // The third component has a value but lies beyond the count of 2. If the count were ignored, z
    // would read 9 instead of -7.
    bench.module.vector[0][2].Reset(kModeScalar, 9.0f);
    bench.module.Update(*bench.buffer, 0, bench.Count());
    for (size_t i = 0; i < bench.Count(); ++i)
    {
        EXPECT_EQ(Vector4f(-3.5f, 250.0f, -7.0f, -7.0f), bench.At(0, i)) << "particle " << i;
        EXPECT_EQ(kUntouched, bench.At(1, i)) << "stream 1 is off, particle " << i;
    }

    // Only the range asked for.
    bench.module.vector[0][0].Reset(kModeScalar, 1.0f);
    // The end is exclusive: particles 4 and 5 are rewritten. Particle 3 still holds the -3.5 of
    // the first update, which shows that a vector stream stays inside its range.
    bench.module.Update(*bench.buffer, 4, 6);
    EXPECT_EQ(-3.5f, bench.At(0, 3).x);
    EXPECT_EQ(1.0f, bench.At(0, 4).x);
}

TEST(CustomDataModuleTests, ColoursFollowTheGradientState)
{
    CustomBench bench(8);
    bench.module.mode[0] = kCustomDataColor;
    // The range names particle 2 alone, yet all eight are checked, because a colour stream covers
    // the whole buffer.
    bench.module.Update(*bench.buffer, 2, 3);
    for (size_t i = 0; i < bench.Count(); ++i)
        EXPECT_EQ(Vector4f(1, 1, 1, 1), bench.At(0, i)) << "the default: white for every particle, whatever the range; particle " << i;

    // A random colour of the gradient: one per particle, the same every update.
    MinMaxGradient& color = bench.module.color[0];
    color.Reset(kGradientModeRandomColor);
    // A ramp from black to white with full alpha: wherever a particle's random value lands, red
    // and green are equal, so x == y shows the colour came from this gradient.
    const GradientColorKey keys[] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    color.EditMaxGradient().SetColorKeys(keys, 2);
    color.EditMaxGradient().SetAlphaKeys(alphas, 2);
    bench.module.Update(*bench.buffer, 0, bench.Count());
    // A copy is needed because the next update overwrites the same column.
    std::vector<Vector4f> first(bench.buffer->customData[0].begin(), bench.buffer->customData[0].begin() + 8);
    // The ages move while the seeds stay. Equal colours afterwards show that the random choice
    // does not depend on age.
    for (size_t i = 0; i < 8; ++i)
        bench.buffer->agePercent[i] += 5.0f;
    bench.module.Update(*bench.buffer, 0, bench.Count());
    std::set<float> reds;
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(first[i], bench.At(0, i)) << "particle " << i;
        EXPECT_EQ(bench.At(0, i).x, bench.At(0, i).y) << "a grey of the ramp, particle " << i;
        reds.insert(bench.At(0, i).x);
    }
    // At least five different reds among eight particles: this leaves room for a few coincidences
    // but fails if all particles share one colour.
    EXPECT_GT(reds.size(), 4u);
}

// Both streams get the same range of 0 to 1 on the same particles, so the values could only match
// if the two streams shared one random value.
TEST(CustomDataModuleTests, TheTwoStreamsDrawDifferentValues)
{
    CustomBench bench(8);
    for (int s = 0; s < kCustomDataStreamCount; ++s)
    {
        bench.module.mode[s] = kCustomDataVector;
        bench.module.vectorComponentCount[s] = 1;
        bench.module.vector[s][0].Reset(kModeRandomBetweenScalars, 1.0f);
        // Set after Reset, which takes just the upper constant; together they give the range from
        // 0 to 1.
        bench.module.vector[s][0].minScalar = 0.0f;
    }
    bench.module.Update(*bench.buffer, 0, bench.Count());
    for (size_t i = 0; i < bench.Count(); ++i)
    {
        EXPECT_NE(bench.At(0, i).x, bench.At(1, i).x) << "particle " << i;
        EXPECT_GE(bench.At(0, i).x, 0.0f);
        EXPECT_LE(bench.At(0, i).x, 1.0f);
    }
}

TEST(CustomDataModuleTests, StoredModesAndCountsAreKeptInRange)
{
    struct Case
    {
        int32_t mode, count, mode2, count2;
    };
    // The first two cases lie outside the ranges on either side: mode 7 becomes 2 and count 0
    // becomes 1, mode -1 becomes 0 and count 9 becomes 4. The third is valid and must come through
    // unchanged.
    for (const Case& c : {Case{7, 0, 2, 1}, Case{-1, 9, 0, 4}, Case{1, 2, 1, 2}})
    {
        RawCustomData raw;
        raw.mode = c.mode;
        raw.count = c.count;
        Stored stored = Store(raw);
        StoredCustomData read;
        CheckedReadValue(stored, read);
        EXPECT_EQ(c.mode2, read.module.mode[0]) << c.mode;
        EXPECT_EQ(c.count2, read.module.vectorComponentCount[0]) << c.count;

        // Written out of range: the module keeps its values in range after the write.
        StoredCustomData written;
        // This half uses stream 1, so both array slots are covered. The bad values are put
        // straight into memory, where nothing limits them until a transfer runs.
        written.module.mode[1] = c.mode;
        written.module.vectorComponentCount[1] = c.count;
        Stored again = Store(written);
        // Checks the object that was written, not the copy read back: storing it has already
        // changed its own mode.
        EXPECT_EQ(c.mode2, written.module.mode[1]);
        StoredCustomData back;
        StreamReadValue(again, back);
        EXPECT_EQ(c.mode2, back.module.mode[1]);
        EXPECT_EQ(c.count2, back.module.vectorComponentCount[1]);
    }
}

// Runs the whole path: the module's settings, emission by a real system, the particle buffer's
// columns, then the records made for the renderer. Nothing enables the streams by hand here, so
// the buffer's flags must follow the module's modes.
TEST(CustomDataModuleTests, EmittedParticlesCarryTheirDataIntoTheVertexStreams)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    CustomDataModule& custom = system.GetModules().customData;
    custom.enabled = true;
    custom.mode[1] = kCustomDataVector;
    custom.vectorComponentCount[1] = 3;
    custom.vector[1][0].Reset(kModeScalar, 1.5f);
    custom.vector[1][1].Reset(kModeScalar, -2.0f);
    custom.vector[1][2].Reset(kModeScalar, 40.0f);
    system.Emit(3);
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_EQ(3u, buffer.GetParticleCount());
    EXPECT_FALSE(buffer.GetStreams().hasCustomData[0]) << "stream 0 is off";
    ASSERT_TRUE(buffer.GetStreams().hasCustomData[1]);

    // The renderer's custom-data stream B4 reads the four columns.
    const uint8_t list[] = {kParticleStreamCustomDataB4, kParticleStreamEndOfStreams};
    // Room for four records of four floats, filled with -1 so that a float nobody wrote would
    // show. Three particles are emitted and just their records are compared.
    std::vector<float> records(4 * 4, -1.0f);
    ParticleGeometryScratch scratch;
    ParticleVertexStreamTargets targets;
    // The 16 matches the size of one record, four floats of four bytes, and the comparison below
    // steps by four floats to suit.
    WriteParticleStreamRecords(list, reinterpret_cast<uint8_t*>(records.data()), 16, false, ParticleGeometryConstants(), 0, buffer, scratch, targets,
                               false);
    // With a component count of 3 the fourth float is expected to be 0 for emitted particles, not
    // left at the -1 of the record array.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ((std::vector<float>{1.5f, -2.0f, 40.0f, 0.0f}), std::vector<float>(records.begin() + 4 * i, records.begin() + 4 * i + 4))
            << "particle " << i;
}
