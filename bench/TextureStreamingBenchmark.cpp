// The texture streaming job for 10,000 streamed textures and 20,000 renderers (one usage each,
// all in one slice, one camera, a budget that makes the reduce pass work), beside a direct loop
// that computes the same per-usage level (the distance to each renderer's box and the mip
// formula, floored and clamped, kept per texture as the smallest) over the same arrays. The
// job's extra work over the loop is the merge, the sort, the budget passes and the change list.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Streaming/TextureStreamingJob.h"
#include "Runtime/Streaming/TextureStreamingResults.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
    // Twice as many renderers as textures, so the modulo that assigns usages gives every texture
    // exactly two: texture 5 is used by renderers 5 and 10005.
    constexpr int kTextures = 10000;
    constexpr int kRenderers = 20000;

    // The input both benchmarks build for themselves before their timing loops. The seed is fixed,
    // so both measure identical records. The scene holds one reference to the data and one to the
    // results, and gives both up in its destructor.
    struct Scene
    {
        Scene() : data(TextureStreamingData::Create(kMemTextureStreaming)), results(TextureStreamingResults::Create(kMemTextureStreaming)), job(kMemTextureStreaming)
        {
            uint32_t seed = 12345;
            auto next = [&seed] {
                // A linear congruential step that relies on unsigned wraparound. The shift keeps
                // the upper 24 bits, which a float holds exactly, so the quotient stays below 1.
                seed = seed * 1664525u + 1013904223u;
                return float(seed >> 8) / float(1 << 24);
            };
            for (int i = 0; i < kTextures; ++i)
            {
                TextureStreamingTexture texture{};
                // Edges cycle through 64, 128, 256 and 512 texels.
                const int edge = 64 << (i % 4);
                texture.texelCount = float(edge) * float(edge);
                texture.priority = int8_t(i % 3);
                texture.forcedMip = kStreamingNoForcedMip;
                texture.requestedMip = texture.loadedMip = uint8_t(kStreamingUsedByRendererBit | 2);
                texture.requestedMip &= 0x7F;
                uint64_t below = 0;
                // Runs from the smallest level up, so each entry holds the bytes of its own level
                // plus all smaller ones, at 4 bytes a texel. For an edge of 64, level 6 and beyond
                // are clamped to one texel and add 4 bytes each.
                for (int level = kStreamingMipLevelCount - 1; level >= 0; --level)
                {
                    const uint64_t side = uint64_t(std::max(edge >> level, 1));
                    below += side * side * 4;
                    texture.sizes[level] = uint32_t(below);
                }
                data->textures.push_back(texture);
            }
            for (int r = 0; r < kRenderers; ++r)
            {
                TextureStreamingRenderer renderer{};
                for (int axis = 0; axis < 3; ++axis)
                {
                    renderer.boundsCenter[axis] = next() * 200.0f - 100.0f;
                    renderer.boundsExtents[axis] = 0.5f + next();
                }
                renderer.scale = 1.0f;
                // Exactly one usage is pushed per renderer, so the renderer's index is also its
                // usage's index.
                renderer.firstUsage = r;
                renderer.usageCountAndFlags = 1 | kStreamingRendererEnabledBit;
                data->renderers.push_back(renderer);
                data->usages.push_back(TextureStreamingUsage{r % kTextures, 1.0f + next()});
            }
            data->RefreshSlotUsed();
            results->SetRenderers(kRenderers, kRenderers);
            results->updateListCapacity = 1024;
            TextureStreamingCamera camera{};
            camera.fieldOfView = 60.0f;
            camera.pixelHeight = 1080;
            camera.aspect = 16.0f / 9.0f;
            job.cameras.push_back(camera);
            job.maxLevelReduction = 7;
            // 64 MiB, against roughly 4.3 GiB for all the textures at level 0.
            job.memoryBudget = 64ull << 20;
        }
        ~Scene()
        {
            TextureStreamingData::Release(data);
            TextureStreamingResults::Release(results);
        }

        TextureStreamingData* data;
        TextureStreamingResults* results;
        TextureStreamingJobData job;
    };

    void BM_TextureStreamingJob(benchmark::State& state)
    {
        Scene scene;
        for (auto _ : state)
        {
            // Taken anew for each run, in addition to the reference the scene's destructor
            // releases.
            scene.data->Retain();
            scene.job.data = scene.data;
            scene.job.results = scene.results;
            RunTextureStreamingJob(&scene.job);
            benchmark::DoNotOptimize(scene.results->updateListLength);
        }
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }
    BENCHMARK(BM_TextureStreamingJob)->Unit(benchmark::kMicrosecond);

    // The per-usage formula alone, over the same records.
    void BM_DirectMipLoop(benchmark::State& state)
    {
        Scene scene;
        const TextureStreamingCamera& camera = scene.job.cameras[0];
        // Dividing by 360 halves the angle while converting it to radians: 540 / tan(30°) is about
        // 935, and the squared scale times the aspect is about 1,555,200.
        float scale = float(camera.pixelHeight) * 0.5f / std::tan(camera.fieldOfView * 3.14159265f / 360.0f);
        const float scaleSq = scale * scale * camera.aspect;
        std::vector<uint8_t> wanted(kTextures);
        for (auto _ : state)
        {
            // Starts at the coarsest level, so the minimum below can only make a texture finer.
            std::fill(wanted.begin(), wanted.end(), uint8_t(7));
            for (const TextureStreamingRenderer& renderer : scene.data->renderers)
            {
                const TextureStreamingUsage& usage = scene.data->usages[size_t(renderer.firstUsage)];
                const TextureStreamingTexture& texture = scene.data->textures[size_t(usage.textureIndex)];
                float d2 = 0.0f;
                for (int axis = 0; axis < 3; ++axis)
                {
                    // Zero on an axis where the camera lies within the box's extent, so a camera
                    // inside the box gets distance 0.
                    const float outside = std::max(std::fabs(camera.position[axis] - renderer.boundsCenter[axis]) - renderer.boundsExtents[axis], 0.0f);
                    d2 += outside * outside;
                }
                // Halving the logarithm stands in for a square root, since distance and texel
                // count are both squared measures. With distance 50, a 512 texture and density 1,
                // the ratio is about 421 and the level 4.36, floored to 4. The threshold keeps a
                // zero distance from reaching the logarithm, whose negative infinity has no valid
                // int conversion.
                float level = d2 < 0.000001f ? 0.0f : 0.5f * std::log2(d2 * texture.texelCount / (usage.density * renderer.scale * scaleSq));
                const int floored = std::clamp(int(std::floor(level)), 0, 7);
                wanted[size_t(usage.textureIndex)] = std::min(wanted[size_t(usage.textureIndex)], uint8_t(floored));
            }
            benchmark::DoNotOptimize(wanted.data());
        }
        state.SetItemsProcessed(state.iterations() * kRenderers);
    }
    BENCHMARK(BM_DirectMipLoop)->Unit(benchmark::kMicrosecond);
}

