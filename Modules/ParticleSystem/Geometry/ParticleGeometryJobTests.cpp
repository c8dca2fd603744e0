// A camera pass's geometry on the recording device with the job system's workers: billboard
// ranges in the shared vertex chunk and one quad-index block after them, byte-equal to the same
// geometry written on the main thread; the block's 16,384-quad cap; nothing scheduled without
// particles; a system destroyed while its job runs.
#include "Modules/ParticleSystem/Geometry/ParticleGeometryJob.h"
#include "Modules/ParticleSystem/Geometry/ParticleGeometryTestSupport.h"
#include "Modules/ParticleSystem/Geometry/ParticleBufferPool.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace ParticleGeometryJobTestsDetail
{
    // The recording device is a member and dies with the test, so whatever global state still
    // points at it has to be given up in TearDown.
    class ParticleGeometryJobTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            // The job count is taken and the dynamic buffers are released while the device is
            // still installed; clearing the global device comes last because the buffers belong to
            // it.
            GetGeometryJobTasks().TakeJobCount();
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
            SetGfxDevice(nullptr);
        }

        // A fixture with count live particles in a row along x.
        std::unique_ptr<ParticleGeometryFixture> System(size_t count)
        {
            auto fixture = std::make_unique<ParticleGeometryFixture>();
            std::vector<TestParticle> particles(count);
            for (size_t i = 0; i < count; ++i)
                particles[i] = TestParticle{.position = Vector3f(float(i), 0.5f * float(i % 7), -2.0f), .seed = uint32_t(i + 1)};
            fixture->SetParticles(particles);
            return fixture;
        }

        // The bytes the pass's jobs wrote for a renderer, once the job has ended.
        std::vector<uint8_t> Written(const ParticleRendererDrawData& draw, size_t bytes) const
        {
            // The address is the buffer's start, plus the chunk's offset in it, plus the
            // renderer's byte offset in the chunk. Read it after End, since until then workers may
            // still be writing there.
            const uint8_t* base = m_Device.GetBufferData(draw.vertices.buffer) + GetDynamicBufferChunkOffset(draw.vertices) + draw.vertexOffset;
            return std::vector<uint8_t>(base, base + bytes);
        }

        std::vector<uint16_t> Indices(const ParticleRendererDrawData& draw) const
        {
            const uint8_t* base = m_Device.GetBufferData(draw.indices.buffer) + GetDynamicBufferChunkOffset(draw.indices) + draw.indexOffset;
            // Six indices for each quad of the block: 16 quads give 96 indices, or 192 bytes. The
            // size comes from quadBlockQuads, not particleCount, so the padding quads are checked
            // too.
            std::vector<uint16_t> indices(6 * size_t(draw.quadBlockQuads));
            std::memcpy(indices.data(), base, indices.size() * 2);
            return indices;
        }

        void End(ParticleRendererDrawData& draw)
        {
            // The call gets a local copy of the slot, so the draw data's geometryJob stays as
            // ScheduleAll left it.
            int job = draw.geometryJob;
            m_Device.EndGeometryJob(job);
        }

        RecordingGfxDevice m_Device;
    };

    // The expected indices, built independently of WriteParticleQuadIndices: quad 1 gives 4, 5, 6,
    // 4, 6, 7. At 16,384 quads the last vertex is 4 x 16,383 + 3 = 65,535, which still fits
    // uint16_t.
    std::vector<uint16_t> QuadIndices(uint32_t quads)
    {
        std::vector<uint16_t> indices;
        for (uint32_t k = 0; k < quads; ++k)
            for (uint32_t v : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(uint16_t(4 * k + v));
        return indices;
    }
}
using namespace ParticleGeometryJobTestsDetail;

TEST_F(ParticleGeometryJobTests, BillboardRangesShareOneQuadBlock)
{
    TestWatchdog watchdog("particle geometry jobs");
    auto five = System(5), thirteen = System(13);
    // Sorting one of the two also takes a job through the draw-order path.
    thirteen->renderer.GetWritableSettings().sortMode = kParticleSortByDistance;
    // The main thread's bytes first, then the workers'.
    const std::vector<uint8_t> expected[2] = {five->Generate(), thirteen->Generate()};
    ParticleSystemRenderer* renderers[2] = {&five->renderer, &thirteen->renderer};
    ParticleSystemGeometryJob::ScheduleAll(renderers, 2, five->pass);
    ParticleRendererDrawData& first = five->renderer.GetWritableDrawData();
    ParticleRendererDrawData& second = thirteen->renderer.GetWritableDrawData();
    ASSERT_GE(first.geometryJob, 0);
    EXPECT_EQ(first.geometryJob, second.geometryJob) << "one slot for the pass";
    EXPECT_EQ(5u, first.particleCount);
    EXPECT_EQ(13u, second.particleCount);
    EXPECT_EQ(0u, first.vertexOffset);
    // Five particles round up to 8 quads, so 32 vertices of 36 bytes, 1,152 bytes, lie before the
    // second range.
    EXPECT_EQ(32u * 36u, second.vertexOffset) << "8 quads of the first renderer before it";
    // The block serves the larger renderer, 13 rounded up to 16 quads, and both draw from its
    // start; it is not the sum 8 + 16.
    EXPECT_EQ(16u, first.quadBlockQuads);
    EXPECT_EQ(16u, second.quadBlockQuads);
    EXPECT_EQ(first.indexOffset, second.indexOffset);
    // Both renderers share the slot, so ending it once finishes the second range as well.
    End(first);
    EXPECT_EQ(expected[0], Written(first, expected[0].size()));
    EXPECT_EQ(expected[1], Written(second, expected[1].size()));
    EXPECT_EQ(QuadIndices(16), Indices(first));
    // The one reference left is the system's own.
    EXPECT_EQ(1, five->system.GetParticles().GetReferenceCount()) << "the jobs gave their references back";
}

TEST_F(ParticleGeometryJobTests, TheQuadBlockStopsAt16384Quads)
{
    TestWatchdog watchdog("particle geometry jobs");
    // 20,000 quads would need 80,000 vertices, more than 16-bit indices reach, so the block ends
    // at 16,384 quads and its last index is 65,535.
    auto many = System(20000);
    ParticleSystemRenderer* renderers[1] = {&many->renderer};
    ParticleSystemGeometryJob::ScheduleAll(renderers, 1, many->pass);
    ParticleRendererDrawData& draw = many->renderer.GetWritableDrawData();
    EXPECT_EQ(16384u, draw.quadBlockQuads);
    End(draw);
    EXPECT_EQ(QuadIndices(16384), Indices(draw));
}

TEST_F(ParticleGeometryJobTests, NothingIsScheduledWithoutParticles)
{
    // Two reasons to schedule nothing: no live particles, and a render mode that draws none
    // despite three live ones.
    auto empty = System(0);
    auto none = System(3);
    none->renderer.SetRenderMode(kParticleRenderNone);
    ParticleSystemRenderer* renderers[2] = {&empty->renderer, &none->renderer};
    ParticleSystemGeometryJob::ScheduleAll(renderers, 2, empty->pass);
    EXPECT_EQ(-1, empty->renderer.GetDrawData().geometryJob);
    EXPECT_EQ(-1, none->renderer.GetDrawData().geometryJob);
    // No buffer was opened for writing either, and the skipped renderer's particles carry no extra
    // reference.
    EXPECT_EQ(0, m_Device.Count("BeginBufferWrite"));
    EXPECT_EQ(1, none->system.GetParticles().GetReferenceCount());
}

TEST_F(ParticleGeometryJobTests, ADestroyedSystemWaitsForItsJobsAndAJobOutlivesItsSystem)
{
    TestWatchdog watchdog("particle geometry jobs");
    // Destroying the game object clears the particles in place: it waits for the pass's jobs
    // first, so they wrote every quad.
    auto doomed = System(4000);
    const std::vector<uint8_t> expected = doomed->Generate();
    ParticleSystemRenderer* renderers[1] = {&doomed->renderer};
    ParticleSystemGeometryJob::ScheduleAll(renderers, 1, doomed->pass);
    // A copy, not a reference: the renderer is a component of the game object destroyed next, and
    // its draw data goes with it.
    ParticleRendererDrawData draw = doomed->renderer.GetDrawData();
    GameObjectUtility::DestroyObjectFully(&doomed->system.GetGameObject());
    doomed->scene.objects.clear();
    End(draw);
    EXPECT_EQ(expected, Written(draw, expected.size()));

    // A job holding its reference when the system goes keeps the particles and the modules; its
    // release, the last, frees them.
    auto gone = System(6);
    ParticleSystemGeometryJob job;
    ParticleSystemGeometryJob::Bind(job, &gone->system);
    gone->renderer.FillGeometryConstants(gone->system, gone->pass, job.constants, job.settings, false);
    // Bind counts no reference, so the test adds the job's own: the count goes from 1 to 2, and
    // the system's destruction brings it back to 1, leaving the job as the last holder.
    job.buffer->AddReference();
    GameObjectUtility::DestroyObjectFully(&gone->system);
    ASSERT_EQ(1, job.buffer->GetReferenceCount());
    EXPECT_EQ(job.modules, job.buffer->GetModules());
    // Six particles round up to 8 quads of 4 vertices, 36 bytes each. The index pointer may be
    // null below because billboards draw with the shared quad block, which a job of its own
    // writes.
    std::vector<uint8_t> vertices(4 * 8 * 36);
    ParticleSystemGeometryJob::Generate(job, vertices.data(), nullptr);
    ParticleSystemGeometryJob::Release(job);
    EXPECT_EQ(nullptr, job.buffer);
}

TEST_F(ParticleGeometryJobTests, APassInsideAFrameWritesIntoThePoolsBuffers)
{
    TestWatchdog watchdog("particle geometry jobs");
    ParticleBufferPool& pool = GetParticleBufferPool();
    auto five = System(5);
    const std::vector<uint8_t> expected = five->Generate();
    ParticleSystemRenderer* renderers[1] = {&five->renderer};
    // The first pass of a frame makes the pool and falls back to the shared buffers; after the
    // frame's end the pool's mapped buffers serve.
    m_Device.BeginFrame();
    ParticleSystemGeometryJob::ScheduleAll(renderers, 1, five->pass);
    End(five->renderer.GetWritableDrawData());
    EXPECT_EQ(0, five->renderer.GetDrawData().vertices.isStandalone);
    m_Device.EndFrame();
    m_Device.RunFrameCallbacks();
    m_Device.BeginFrame();
    ParticleSystemGeometryJob::ScheduleAll(renderers, 1, five->pass);
    ParticleRendererDrawData& draw = five->renderer.GetWritableDrawData();
    EXPECT_EQ(pool.GetSlot(ParticleBufferPool::kVertexKind, 0).buffer, draw.vertices.buffer);
    EXPECT_EQ(pool.GetSlot(ParticleBufferPool::kIndexKind, 0).buffer, draw.indices.buffer);
    EXPECT_EQ(1, draw.vertices.isStandalone);
    End(draw);
    EXPECT_EQ(expected, Written(draw, expected.size()));
    EXPECT_EQ(QuadIndices(8), Indices(draw));
    m_Device.EndFrame();
    // The pool is reached through a global accessor and would outlive the device, a member of the
    // fixture, so its buffers are given up while the device still exists.
    pool.Shutdown();
    EXPECT_EQ(0u, pool.GetSlotCount(ParticleBufferPool::kVertexKind));
}
