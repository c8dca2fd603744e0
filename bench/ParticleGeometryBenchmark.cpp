// Billboard geometry of 10,000 and 100,000 particles (view alignment, the built-in 36-byte
// layout, unsorted and sorted by distance) written by the particle geometry job into a CPU
// buffer, beside a direct loop writing the same camera-facing quads from the same arrays: the
// ratio of each pair is what the job's generality costs.
#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleBillboards.h"
#include "Modules/ParticleSystem/Geometry/ParticleDrawOrder.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // count particles scattered in front of a camera at the origin.
    ParticleBuffer* MakeParticles(size_t count)
    {
        ParticleBuffer* buffer = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
        buffer->Resize(count);
        uint32_t state = 7;
        for (size_t i = 0; i < count; ++i)
        {
            state = state * 1664525u + 1013904223u;
            buffer->position.x[i] = float(state & 0xFFFF) / 6553.6f - 5.0f;
            buffer->position.y[i] = float(state >> 16) / 6553.6f - 5.0f;
            buffer->position.z[i] = -2.0f - float(i % 97) * 0.1f;
            buffer->velocity.x[i] = buffer->velocity.y[i] = buffer->velocity.z[i] = 0.0f;
            buffer->animatedVelocity.x[i] = buffer->animatedVelocity.y[i] = buffer->animatedVelocity.z[i] = 0.0f;
            buffer->rotation.z[i] = float(i % 628) * 0.01f;
            buffer->startSize.x[i] = 0.1f + float(i % 10) * 0.01f;
            buffer->agePercent[i] = float(i % 100);
            buffer->invStartLifetime[i] = 0.5f;
            buffer->randomSeed[i] = state;
            buffer->color[i] = 0xFF000000u | state;
        }
        return buffer;
    }

    ParticleSystemGeometryJob MakeJob(ParticleBuffer* buffer, uint16_t sortMode)
    {
        ParticleSystemGeometryJob job;
        job.buffer = buffer;
        job.settings.sortMode = sortMode;
        job.settings.layout.stride = 36;
        job.constants.flags = kParticleOrthographic;
        job.constants.orthographicSizeLimits = Vector2f(0.0f, 1000.0f);
        return job;
    }

    void BM_JobBillboards(benchmark::State& state)
    {
        const size_t count = size_t(state.range(0));
        const uint16_t sortMode = uint16_t(state.range(1));
        ParticleBuffer* buffer = MakeParticles(count);
        std::vector<uint8_t> vertices(count * 4 * 36 + 16 * 36);
        for (auto _ : state)
        {
            ParticleSystemGeometryJob job = MakeJob(buffer, sortMode);
            ParticleGeometryScratch scratch;
            ParticleGeometryScratch::Allocate(scratch, count, false, sortMode != 0);
            PrepareParticles(scratch, *buffer, job.constants, job.settings);
            GenerateBillboards(job, scratch, vertices.data());
            ParticleGeometryScratch::Free(scratch);
            benchmark::DoNotOptimize(vertices.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
        ParticleBuffer::Release(buffer);
    }

    // The same quads straight from the arrays: camera right and up are x and y, one rotation.
    void BM_DirectBillboards(benchmark::State& state)
    {
        const size_t count = size_t(state.range(0));
        ParticleBuffer* buffer = MakeParticles(count);
        std::vector<uint8_t> vertices(count * 4 * 36);
        const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (auto _ : state)
        {
            uint8_t* out = vertices.data();
            for (size_t i = 0; i < count; ++i)
            {
                const float h = buffer->startSize.x[i] * 0.5f;
                const float s = std::sin(buffer->rotation.z[i]), c = std::cos(buffer->rotation.z[i]);
                const float offsets[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
                for (int k = 0; k < 4; ++k)
                {
                    const float a = offsets[k][0], b = offsets[k][1];
                    const float vertex[9] = {buffer->position.x[i] + a * c + b * s, buffer->position.y[i] - a * s + b * c, buffer->position.z[i], 0, 0, 1, 0, uvs[k][0], uvs[k][1]};
                    std::memcpy(out, vertex, 24);
                    std::memcpy(out + 24, &buffer->color[i], 4);
                    std::memcpy(out + 28, vertex + 7, 8);
                    out += 36;
                }
            }
            benchmark::DoNotOptimize(vertices.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
        ParticleBuffer::Release(buffer);
    }
}

BENCHMARK(BM_JobBillboards)->Args({10000, 0})->Args({100000, 0})->Args({10000, 1})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectBillboards)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
