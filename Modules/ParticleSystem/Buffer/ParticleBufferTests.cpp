/*
 * Checks the particle buffer and the trail rings on their own: starting values of enabled groups,
 * capacity rounding, moving, clearing, bit layout, record conversion, reference counting and the
 * repacking of rings. Nearly every buffer test takes its buffer from a holder, sizes it, writes
 * straight into the streams and then reads them back after one operation. A stream can be indexed
 * only once its group is enabled and the buffer has been resized. The trail tests use a rings
 * object of their own and set its bookkeeping by hand.
 */
#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
    // A buffer freed through its reference count when the test ends.
    struct BufferHolder
    {
        // The buffer's destructor is private, so it can't live on the stack. It starts with one
        // reference, which belongs to the holder, so a test that adds references must release them
        // itself.
        ParticleBuffer* buffer = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
        ~BufferHolder() { ParticleBuffer::Release(buffer); }
    };

    // Gives each slot values that tell it apart, in streams that need no enabling. Slot 4 gets
    // position (4, 4.5, -4) and start size 5. It loops over the current count, so resize first.
    void FillPositions(ParticleBuffer& b)
    {
        for (size_t i = 0; i < b.GetParticleCount(); ++i)
        {
            b.position.x[i] = float(i);
            b.position.y[i] = float(i) + 0.5f;
            b.position.z[i] = -float(i);
            b.startSize.x[i] = 1.0f + float(i);
        }
    }

    bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }
}

TEST(ParticleBufferTests, EnablingGroupsGivesExistingParticlesTheirStartingValues)
{
    BufferHolder holder;
    ParticleBuffer& b = *holder.buffer;
    b.Resize(7);
    FillPositions(b);
    b.EnableNoiseSize();
    // Noise size holds 10 to 16 in x before 3-D size is enabled, so y and z copied from x can be
    // told from y and z merely set to 0.
    for (size_t i = 0; i < 7; ++i)
        b.noiseSize.x[i] = 10.0f + float(i);
    b.EnableSize3D();
    b.EnableAxisOfRotation();
    b.EnableSpeedModifier();
    b.EnableMeshIndex();
    b.EnableAngularVelocity();
    // Set before 3-D rotation adds x and y, to show that the addition doesn't reset a z already in
    // use.
    b.angularVelocity.z[3] = 2.0f;
    b.EnableRotation3D();
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(b.startSize.x[i], b.startSize.y[i]) << i;
        EXPECT_EQ(b.startSize.x[i], b.startSize.z[i]) << i;
        EXPECT_EQ(b.noiseSize.x[i], b.noiseSize.z[i]) << "noise size follows 3-D size " << i;
        EXPECT_EQ(0.0f, b.axisOfRotation.x[i]);
        EXPECT_EQ(1.0f, b.axisOfRotation.y[i]);
        EXPECT_EQ(0.0f, b.axisOfRotation.z[i]);
        EXPECT_EQ(1.0f, b.speedModifier[i]);
        EXPECT_EQ(-1, b.meshIndex[i]);
        EXPECT_EQ(0.0f, b.angularVelocity.x[i]) << "3-D rotation adds angular velocity x and y";
    }
    EXPECT_EQ(2.0f, b.angularVelocity.z[3]) << "z kept";
    EXPECT_EQ(7u, b.angularVelocity.y.size());
    EXPECT_EQ(0u, b.birthVelocity.x.size()) << "absent groups stay empty";
}

TEST(ParticleBufferTests, ReserveRoundsToThirtyTwoForEveryPresentGroup)
{
    BufferHolder holder;
    ParticleBuffer& b = *holder.buffer;
    b.EnableCustomData(1);
    b.EnableLightBits();
    b.SetTriggerBits(true);
    b.EnableTrailRings();
    b.SetAccumulatorCount(2);
    // 33 particles need two groups of 32, hence 64.
    b.Reserve(33);
    EXPECT_EQ(64u, b.GetCapacity());
    for (const dynamic_array<float>* a : {&b.position.x, &b.velocity.z, &b.rotation.z, &b.agePercent, &b.emitAccumulator[1]})
    {
        EXPECT_EQ(64u, a->capacity());
        EXPECT_TRUE(Aligned16(a->data()));
    }
    EXPECT_EQ(64u, b.customData[1].capacity());
    EXPECT_EQ(0u, b.customData[0].capacity()) << "custom data 0 is absent";
    // Bit sets are sized to the capacity, while the other streams follow the count, which is still
    // 0 here.
    EXPECT_EQ(64u, b.lightBits.size());
    EXPECT_EQ(64u, b.triggerBits.size());
    EXPECT_EQ(64, b.trails.GetParticleCapacity());
    EXPECT_EQ(4, b.trails.GetPointsPerTrail());
    // 65 is one past the old capacity and rounds up to 3 * 32 = 96. Index 64 is the last new slot,
    // so the checks below look there.
    b.Resize(65);
    EXPECT_EQ(96u, b.GetCapacity()) << "growing past the capacity reserves a multiple of 32";
    EXPECT_EQ(65u, b.customData[1].size());
    EXPECT_EQ(0.0f, b.customData[1][64].w) << "new custom data is 0";
    // With 4 points per ring, newest 3 makes the next point go to (3 + 1) mod 4 = 0.
    EXPECT_EQ(3, b.trails.m_Newest[64]) << "a new ring is empty";
    b.SetTriggerBits(false);
    EXPECT_EQ(0u, b.triggerBits.num_blocks()) << "off frees the bits";
}

TEST(ParticleBufferTests, MoveCopiesPresentStreamsOnly)
{
    BufferHolder holder;
    ParticleBuffer& b = *holder.buffer;
    b.Resize(5);
    FillPositions(b);
    b.EnableCustomData(0);
    b.EnableMeshIndex();
    b.EnableLightBits();
    b.EnableTrailRings();
    b.customData[0][4] = Vector4f(1, 2, 3, 4);
    b.meshIndex[4] = 9;
    b.lightBits[4] = true;
    // A ring of one point at index 0; oldest is already 0 because the ring was empty.
    b.trails.m_Count[4] = 1;
    b.trails.m_Newest[4] = 0;
    b.trails.GetPoints(4)[0] = {7, 8, 9, 0.5f};
    b.color[4] = 0xFF00FF00u;
    // Slot 0 had position 0 and start size 1, so the 4 and 5 expected below can only have come
    // from slot 4.
    b.Move(0, 4);
    EXPECT_EQ(4.0f, b.position.x[0]);
    EXPECT_EQ(5.0f, b.startSize.x[0]);
    EXPECT_EQ(0xFF00FF00u, b.color[0]);
    EXPECT_EQ(4.0f, b.customData[0][0].w);
    EXPECT_EQ(9, b.meshIndex[0]);
    EXPECT_TRUE(b.lightBits[0]);
    EXPECT_EQ(1, b.trails.m_Count[0]);
    EXPECT_EQ(7.0f, b.trails.GetPoints(0)[0].x);
    EXPECT_EQ(0u, b.customData[1].size()) << "absent streams untouched";
    EXPECT_EQ(0u, b.birthVelocity.x.size());
}

TEST(ParticleBufferTests, ClearEmptiesStreamsAndTriggerBits)
{
    BufferHolder holder;
    ParticleBuffer& b = *holder.buffer;
    b.Resize(3);
    b.SetTriggerBits(true);
    b.triggerBits[1] = true;
    b.SetTrailVertexBudget(12);
    b.Clear();
    EXPECT_EQ(0u, b.GetParticleCount());
    EXPECT_EQ(0u, b.position.x.size());
    // The bits are sized by capacity, so a count of 0 would not by itself remove bit 1.
    EXPECT_FALSE(b.triggerBits.any());
    EXPECT_EQ(0, b.GetTrailVertexBudget());
}

TEST(ParticleBufferTests, BitSetsUseThirtyTwoBitBlocksUnderTheBuffersLabel)
{
    BufferHolder holder;
    ParticleBuffer& b = *holder.buffer;
    b.EnableLightBits();
    b.Reserve(64);
    // Bit 33 lies in block 33 / 32 = 1 at position 33 mod 32 = 1, bit 2 in block 0. The 64
    // reserved bits fill exactly two blocks.
    b.lightBits[33] = true;
    b.lightBits[2] = true;
    std::vector<uint32_t> blocks(b.lightBits.num_blocks());
    boost::to_block_range(b.lightBits, blocks.begin());
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ(1u << 2, blocks[0]);
    EXPECT_EQ(1u << 1, blocks[1]) << "bit i is bit i mod 32 of block i / 32";
    EXPECT_EQ(kMemParticles, b.lightBits.get_allocator().GetLabel());
    ParticleBitSet other{ParticleBitAllocator<uint32_t>(kMemParticles)};
    other.resize(64, false);
    // Destination set and index come first, then the source. The destination must already be large
    // enough, hence the resize.
    CopyParticleBit(other, 5, b.lightBits, 33);
    EXPECT_TRUE(other[5]);
}

TEST(ParticleBufferTests, ParticleRecordsMapAgeAndLifetimes)
{
    BufferHolder holder;
    ParticleBuffer& b = *holder.buffer;
    b.Resize(4);
    FillPositions(b);
    b.SetTriggerBits(true);
    struct Case { float remaining, start, age; };
    // Age is the used share of the start lifetime in percent: 2 s left of 5 gives (5 - 2) / 5 *
    // 100 = 60. A start lifetime of 0 or infinity gives 0, and a negative remainder gives a value
    // just over 100, not the 120 the formula would yield.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f},          // start lifetime 0
        {-1.0f, 5.0f, 100.00001f},   // dead: removed at the next pass
        {2.0f, 5.0f, 60.0f},
        {3.0f, __builtin_inff(), 0.0f},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        ParticleRecord record = {};
        record.position[0] = 10.0f + float(i);
        record.startSize[0] = 2.0f;
        // Differs from x on purpose: 3-D size is off, so this 3 has no stream to go to and y and z
        // read back as 2.
        record.startSize[1] = 3.0f;
        record.remainingLifetime = cases[i].remaining;
        record.startLifetime = cases[i].start;
        record.color = 0x11223344u;
        // Set beforehand, so that the check after the call proves it was cleared.
        b.triggerBits[i] = true;
        b.SetFromParticleRecord(i, record);
        EXPECT_FLOAT_EQ(cases[i].age, b.agePercent[i]) << i;
        EXPECT_FALSE(b.triggerBits[i]) << "a new particle's trigger bit is clear";
    }
    EXPECT_GT(b.agePercent[1], 100.0f) << "past 100: dead";
    ParticleRecord out[2];
    // A marker that survives only if the copy skips the field.
    out[0].angularVelocity[2] = 42.0f;
    // Two records from particle 2 on, so out[0] is particle 2: x is 10 + 2 = 12, and the remaining
    // lifetime comes back from the age as (100 - 60) / 100 * 5 = 2 s.
    b.CopyToParticleRecords(out, 2, 2);
    EXPECT_EQ(12.0f, out[0].position[0]);
    EXPECT_EQ(2.0f, out[0].startSize[2]) << "without 3-D size y and z equal x";
    EXPECT_EQ(5.0f, out[0].startLifetime);
    EXPECT_FLOAT_EQ(2.0f, out[0].remainingLifetime);
    EXPECT_EQ(1.0f, out[0].axisOfRotation[1]) << "the default axis";
    EXPECT_EQ(42.0f, out[0].angularVelocity[2]) << "no angular velocity stream: left unchanged";
    EXPECT_EQ(-1, out[0].meshIndex);
    EXPECT_EQ(0x11223344u, out[0].color);
    EXPECT_EQ(0u, out[0].flags);
}

TEST(ParticleBufferTests, TheLastReleaseFreesTheBuffer)
{
    // No holder here, since the test itself gives up both references and a third release would
    // touch freed memory.
    ParticleBuffer* b = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
    b->Resize(40);
    b->AddReference();
    EXPECT_EQ(1, ParticleBuffer::Release(b)) << "a render job's reference keeps it";
    EXPECT_EQ(40u, b->GetParticleCount());
    EXPECT_EQ(0, ParticleBuffer::Release(b));  // freed: AddressSanitizer sees any later use
}

// ---- trails ---------------------------------------------------------------------------------

TEST(ParticleTrailsTests, ResizingRingsKeepsPointsInAgeOrder)
{
    ParticleTrails trails(kMemParticles);
    trails.Resize(2, 4);
    EXPECT_EQ(3, trails.m_Newest[0]) << "empty ring: the next point goes to 0";
    // Particle 0: a full ring whose oldest point sits at index 2 (points 2, 3, 0, 1 by age).
    for (int k = 0; k < 4; ++k)
        trails.GetPoints(0)[k] = {float(k), 0, 0, 0};
    trails.m_Oldest[0] = 2;
    // Follows from the other two: (oldest 2 + count 4 - 1) mod 4 = 1.
    trails.m_Newest[0] = 1;
    trails.m_Count[0] = 4;
    trails.Resize(2, 8);
    EXPECT_EQ(8, trails.GetPointsPerTrail());
    const float ages[4] = {2, 3, 0, 1};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ages[k], trails.GetPoints(0)[k].x) << k;
    EXPECT_EQ(0, trails.m_Oldest[0]);
    EXPECT_EQ(3, trails.m_Newest[0]) << "the next point goes at index count";
    EXPECT_EQ(-1, trails.m_Newest[1]) << "an empty ring has newest -1; its next point goes to 0";
    // Copying keeps the ring positions.
    trails.CopyParticle(1, 0);
    EXPECT_EQ(4, trails.m_Count[1]);
    // The copy lands in slot 1's own slice, which starts at point 8 now that rings hold 8.
    EXPECT_EQ(1.0f, trails.GetPoints(1)[3].x);
    // -1 keeps the ring size; growing the slots keeps the rings.
    trails.Resize(4, -1);
    EXPECT_EQ(8, trails.GetPointsPerTrail());
    EXPECT_EQ(2.0f, trails.GetPoints(0)[0].x);
    EXPECT_EQ(0, trails.m_Count[3]);
}

TEST(ParticleTrailsTests, ARingSizeBeyondMemoryLeavesTheRings)
{
    ParticleTrails trails(kMemParticles);
    trails.Resize(2, 4);
    trails.m_Count[1] = 2;
    // 2 slots times 2^62 points is 2^63, one more than int64_t can hold, so the call returns
    // before it allocates. The slot count stays 2, so the bookkeeping isn't resized either.
    trails.Resize(2, int64_t(1) << 62);
    EXPECT_EQ(4, trails.GetPointsPerTrail());
    EXPECT_EQ(8u, trails.m_Points.size());
    EXPECT_EQ(2, trails.m_Count[1]);
}
