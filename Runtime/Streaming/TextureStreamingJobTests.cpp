#include "Runtime/Streaming/TextureStreamingJob.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Streaming/TextureStreamingResults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
    constexpr float kFar = std::numeric_limits<float>::max();

    // Bytes of level j of a square RGBA32 texture of the given edge, and sizes[k] = levels k..8.
    uint64_t LevelBytes(int edge, int level)
    {
        const uint64_t side = uint64_t(std::max(edge >> level, 1));
        return side * side * 4;
    }

    TextureStreamingTexture MakeTexture(int edge, int priority, int loaded)
    {
        TextureStreamingTexture texture{};
        texture.texelCount = float(edge) * float(edge);
        texture.priority = int8_t(priority);
        texture.forcedMip = kStreamingNoForcedMip;
        texture.requestedMip = uint8_t(loaded & 0x7F);
        texture.loadedMip = uint8_t(loaded & 0x7F);
        for (int k = 0; k < kStreamingMipLevelCount; ++k)
        {
            uint64_t sum = 0;
            for (int j = k; j < kStreamingMipLevelCount; ++j)
                sum += LevelBytes(edge, j);
            texture.sizes[k] = uint32_t(sum);
        }
        return texture;
    }

    uint64_t Size(int edge, int level)
    {
        uint64_t sum = 0;
        for (int j = level; j < kStreamingMipLevelCount; ++j)
            sum += LevelBytes(edge, j);
        return sum;
    }

    // A snapshot and results the test owns; the job takes one more reference on the snapshot.
    struct Scene
    {
        Scene() : data(TextureStreamingData::Create(kMemTextureStreaming)), results(TextureStreamingResults::Create(kMemTextureStreaming)), job(kMemTextureStreaming)
        {
            job.mipLimit = 0;
            job.maxLevelReduction = 2;
            results->updateListCapacity = 1024;
        }
        ~Scene()
        {
            TextureStreamingData::Release(data);
            TextureStreamingResults::Release(results);
        }

        int AddTexture(const TextureStreamingTexture& texture)
        {
            data->textures.push_back(texture);
            return int(data->textures.size()) - 1;
        }
        // A renderer of a box of half-size 1 at z = distance using the textures with density 1.
        void AddRenderer(float distance, std::initializer_list<int> textures)
        {
            TextureStreamingRenderer renderer{};
            renderer.boundsCenter[2] = distance;
            renderer.boundsExtents[0] = renderer.boundsExtents[1] = renderer.boundsExtents[2] = 1.0f;
            renderer.scale = 1.0f;
            renderer.firstUsage = int32_t(data->usages.size());
            for (int index : textures)
            {
                data->usages.push_back(TextureStreamingUsage{index, 1.0f});
                data->textures[size_t(index)].loadedMip |= kStreamingUsedByRendererBit;
            }
            renderer.usageCountAndFlags = uint32_t(textures.size()) | kStreamingRendererEnabledBit;
            data->renderers.push_back(renderer);
        }
        void AddCamera(float pixelHeight = 256.0f)
        {
            TextureStreamingCamera camera{};
            camera.fieldOfView = 90.0f;
            camera.pixelHeight = int32_t(pixelHeight);
            camera.aspect = 1.0f;
            job.cameras.push_back(camera);
        }
        void Run(uint64_t budget)
        {
            data->RefreshSlotUsed();
            results->SetRenderers(int32_t(data->renderers.size()), 512);
            job.memoryBudget = budget;
            data->Retain();
            job.data = data;
            job.results = results;
            RunTextureStreamingJob(&job);
        }
        int Budgeted(int index) const { return results->textureResults[size_t(index)].budgetedMip; }
        int Wanted(int index) const { return results->textureResults[size_t(index)].wantedMip; }
        std::vector<int32_t> ChangeList() const { return std::vector<int32_t>(results->updateList.begin(), results->updateList.begin() + results->updateListLength); }

        TextureStreamingData* data;
        TextureStreamingResults* results;
        TextureStreamingJobData job;
    };
}

TEST(TextureStreamingJobTests, WishesFromCamerasAndRenderers)
{
    // The level a use asks for: 0.5 log2(d^2 texels / (k scale^2)) + bias, floored; the camera
    // scale is pixel height / 2 / tan(fov / 2).
    const float scaleSq = 128.0f * 128.0f;
    EXPECT_FLOAT_EQ(0.0f, ComputeTextureStreamingMip(0.0f, 65536.0f, 1.0f, 1.0f, scaleSq, 0.5f));
    EXPECT_FLOAT_EQ(1.0f, ComputeTextureStreamingMip(1.0f, 65536.0f, 1.0f, 1.0f, scaleSq, 0.0f)); // 0.5 log2(4)
    EXPECT_FLOAT_EQ(3.0f, ComputeTextureStreamingMip(16.0f, 65536.0f, 1.0f, 1.0f, scaleSq, 0.0f));
    EXPECT_FLOAT_EQ(2.0f, ComputeTextureStreamingMip(16.0f, 65536.0f, 4.0f, 1.0f, scaleSq, 0.0f));
    EXPECT_FLOAT_EQ(3.25f, ComputeTextureStreamingMip(16.0f, 65536.0f, 0.0f, 1.0f, scaleSq, 0.25f)); // k below 1e-6 counts as 1
    const float position[3] = {0, 0, 0};
    const float center[3] = {0, 0, 5};
    const float extents[3] = {1, 1, 1};
    EXPECT_FLOAT_EQ(16.0f, TextureStreamingDistanceSq(position, center, extents));
    const float inside[3] = {0.5f, 0, 5};
    EXPECT_FLOAT_EQ(0.0f, TextureStreamingDistanceSq(inside, center, extents));

    Scene scene;
    scene.job.maxLevelReduction = 7;
    const int unused = scene.AddTexture(MakeTexture(256, 0, 0));
    const int seenNear = scene.AddTexture(MakeTexture(256, 0, 7));
    const int seenFar = scene.AddTexture(MakeTexture(256, 0, 7));
    const int hidden = scene.AddTexture(MakeTexture(256, 0, 7));
    const int forced = scene.AddTexture(MakeTexture(256, 0, 0));
    scene.data->textures[size_t(forced)].forcedMip = 3;
    scene.AddRenderer(0.5f, {seenNear}); // the camera is inside its box: distance 0
    scene.AddRenderer(5.0f, {seenFar, forced}); // d^2 = 16: 0.5 log2(16 x 4) = level 3 at 256 pixels high
    scene.AddRenderer(0.5f, {hidden});
    scene.data->renderers.back().usageCountAndFlags &= ~kStreamingRendererEnabledBit;

    // No camera: the unused texture wants the mip limit, the used ones the most reduction.
    scene.Run(~0ull);
    EXPECT_EQ(0, scene.Wanted(unused));
    EXPECT_EQ(7, scene.Wanted(seenNear));
    EXPECT_EQ(3, scene.Wanted(forced));

    scene.AddCamera();
    scene.Run(~0ull);
    EXPECT_EQ(0, scene.Wanted(unused));
    EXPECT_EQ(0, scene.Wanted(seenNear));
    EXPECT_EQ(3, scene.Wanted(seenFar));
    EXPECT_EQ(7, scene.Wanted(hidden)); // a disabled renderer shows nothing
    EXPECT_EQ(3, scene.Wanted(forced));
    EXPECT_EQ(kFar, scene.results->textureResults[size_t(forced)].distanceSq);
    EXPECT_FLOAT_EQ(16.0f, scene.results->textureResults[size_t(seenFar)].distanceSq);
    EXPECT_EQ(nullptr, scene.job.data);
    EXPECT_EQ(1, scene.data->refCount.load());

    // The mip limit clamps from below, the reduction from above.
    scene.job.mipLimit = 1;
    scene.job.maxLevelReduction = 2;
    scene.Run(~0ull);
    EXPECT_EQ(1, scene.Wanted(unused));
    EXPECT_EQ(1, scene.Wanted(seenNear));
    EXPECT_EQ(2, scene.Wanted(seenFar));
    EXPECT_EQ(2, scene.Wanted(forced));
}

TEST(TextureStreamingJobTests, TwoSlicesMergeToTheSmallerLevelAndDistance)
{
    Scene scene;
    scene.job.maxLevelReduction = 7;
    const int texture = scene.AddTexture(MakeTexture(256, 0, 0));
    scene.AddRenderer(9.0f, {texture});
    scene.AddRenderer(3.0f, {texture});
    scene.AddCamera();
    scene.data->RefreshSlotUsed();
    scene.results->SetRenderers(2, 1);
    ASSERT_EQ(2, scene.results->sliceCount);
    scene.job.memoryBudget = ~0ull;
    for (int slice : {0, 1})
    {
        scene.job.sliceIndex = slice;
        scene.data->Retain();
        scene.job.data = scene.data;
        scene.job.results = scene.results;
        RunTextureStreamingJob(&scene.job);
    }
    // Slice 0 (d^2 = 64) asked for 0.5 log2(64 * 4) = 4; slice 1 (d^2 = 4) for 2.
    EXPECT_EQ(4, scene.results->sliceResults[0][0].wantedMip);
    EXPECT_EQ(2, scene.results->sliceResults[1][0].wantedMip);
    EXPECT_EQ(2, scene.Wanted(texture));
    EXPECT_FLOAT_EQ(4.0f, scene.results->textureResults[0].distanceSq);
}

TEST(TextureStreamingJobTests, BudgetPasses)
{
    struct Case
    {
        const char* name;
        uint64_t budget;
        uint8_t forceReduce;
        std::vector<int> expected; // budgeted level of textures 0..3
    };
    // 256-pixel textures of priorities 0, 0, 10, 0 at reduction 3: texture 0 seen at d^2 4
    // (level 2), texture 1 at d^2 64 (level 4, clamped to 3), 2 and 3 unseen far away (3).
    // Textures 0-2 are loaded at 3; texture 3 at 1, so it has asked for more than it now wishes.
    auto build = [](Scene& scene) {
        scene.job.maxLevelReduction = 3;
        scene.AddTexture(MakeTexture(256, 0, 3));
        scene.AddTexture(MakeTexture(256, 0, 3));
        scene.AddTexture(MakeTexture(256, 10, 3));
        scene.AddTexture(MakeTexture(256, 0, 1));
        scene.AddRenderer(3.0f, {0});
        scene.AddRenderer(9.0f, {1});
        scene.AddRenderer(1000.0f, {2, 3});
        scene.AddCamera();
    };
    const uint64_t wished = Size(256, 2) + Size(256, 3) * 3;
    const uint64_t keepRequest = wished - Size(256, 3) + Size(256, 1);
    const Case cases[] = {
        // Above the wishes: each keeps its wish but texture 3, which asked for level 1 and fits.
        {"room for the request", keepRequest, 0, {2, 3, 3, 1}},
        {"no room for the request", keepRequest - 1, 0, {2, 3, 3, 3}},
        // Force-reduce with the wishes inside the budget changes nothing, requests included.
        {"force-reduce inside the budget", keepRequest, 1, {2, 3, 3, 3}},
        // One byte over: only texture 0 is above the reduction; it drops and the pass stops.
        {"one byte over", wished - 1, 0, {3, 3, 3, 3}},
        {"nothing fits", 0, 0, {3, 3, 3, 3}},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        build(scene);
        scene.job.forceReduce = c.forceReduce;
        scene.Run(c.budget);
        std::vector<int> budgeted;
        std::vector<int> wanted;
        for (int i = 0; i < 4; ++i)
        {
            budgeted.push_back(scene.Budgeted(i));
            wanted.push_back(scene.Wanted(i));
        }
        EXPECT_EQ(c.expected, budgeted) << c.name;
        EXPECT_EQ(std::vector<int>({2, 3, 3, 3}), wanted) << c.name;
        EXPECT_EQ(wished, scene.job.outWishedTotal) << c.name;
        EXPECT_EQ(Size(256, 3) * 3 + Size(256, 1), scene.job.outCurrentTotal) << c.name;
        EXPECT_EQ(Size(256, 0) * 4, scene.job.outFullTotal) << c.name;
        uint64_t assigned = 0;
        for (int level : c.expected)
            assigned += Size(256, level);
        EXPECT_EQ(assigned, scene.job.outAssignedTotal) << c.name;
    }
}

TEST(TextureStreamingJobTests, ReductionOrderAndLimits)
{
    // Three 64-pixel textures all wishing level 0: A (priority 0, d^2 0), B (priority 0, d^2 4,
    // farther), C (priority 10). Each sweep lowers every eligible texture by one level, lowest
    // priority and farthest first.
    auto run = [](uint64_t budget, int maxLevelReduction) {
        Scene scene;
        scene.job.maxLevelReduction = maxLevelReduction;
        scene.AddTexture(MakeTexture(64, 0, 0));
        scene.AddTexture(MakeTexture(64, 0, 0));
        scene.AddTexture(MakeTexture(64, 10, 0));
        scene.AddRenderer(0.0f, {0});
        scene.AddRenderer(3.0f, {1});
        scene.AddRenderer(0.0f, {2});
        scene.AddCamera();
        scene.Run(budget);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(0, scene.Wanted(i)) << i;
        return std::vector<int>({scene.Budgeted(0), scene.Budgeted(1), scene.Budgeted(2)});
    };
    const uint64_t full = Size(64, 0) * 3;
    EXPECT_EQ(std::vector<int>({0, 0, 0}), run(full, 8));
    // One byte over: the farther priority-0 texture drops one level.
    EXPECT_EQ(std::vector<int>({0, 1, 0}), run(full - 1, 8));
    // More than the priority-0 textures give at one level each: they go down together, two
    // sweeps, and the priority-10 texture is left alone.
    EXPECT_EQ(std::vector<int>({2, 2, 0}), run(Size(64, 2) * 2 + Size(64, 0), 8));
    EXPECT_EQ(std::vector<int>({1, 2, 0}), run(Size(64, 2) + Size(64, 1) + Size(64, 0), 8));
    // Nothing fits: all reach the reduction (never past it, never past level 8) and it stops.
    EXPECT_EQ(std::vector<int>({8, 8, 8}), run(0, 8));
    EXPECT_EQ(std::vector<int>({5, 5, 5}), run(0, 5));
}

TEST(TextureStreamingJobTests, SortKeysPutForcedTexturesLastInTheirPriority)
{
    Scene scene;
    scene.job.maxLevelReduction = 7;
    scene.AddTexture(MakeTexture(256, 5, 0));
    scene.AddTexture(MakeTexture(256, 5, 0));
    scene.AddTexture(MakeTexture(256, 6, 0));
    scene.data->textures[0].forcedMip = 4;
    scene.AddRenderer(2.0f, {0, 1}); // d^2 1
    scene.AddRenderer(100000.0f, {2});
    scene.AddCamera();
    scene.Run(~0ull);
    EXPECT_EQ(4, scene.Wanted(0));
    EXPECT_EQ((uint32_t(127 - 5) << 24) | 16777215u, scene.results->textureResults[0].sortKey);
    EXPECT_EQ((uint32_t(127 - 5) << 24) | 1u, scene.results->textureResults[1].sortKey);
    // Priority 6 first although farthest, then the seen priority-5 texture, the forced one last.
    EXPECT_EQ(2, scene.results->sortOrder[0]);
    EXPECT_EQ(1, scene.results->sortOrder[1]);
    EXPECT_EQ(0, scene.results->sortOrder[2]);
}

TEST(TextureStreamingJobTests, ChangeList)
{
    // Texture 0 loaded at 4 is budgeted 0 (a raise), texture 1 loaded at 0 budgeted 7 (a drop),
    // texture 2 loaded at 4 budgeted 0 with a change to 2 in flight; in budget order 0, 2, 1.
    Scene scene;
    scene.AddTexture(MakeTexture(256, 0, 4));
    scene.AddTexture(MakeTexture(256, 0, 0));
    scene.AddTexture(MakeTexture(256, 0, 4));
    scene.data->textures[2].requestedMip = 2;
    scene.data->RefreshSlotUsed();
    const uint8_t budgeted[3] = {0, 7, 0};
    for (uint8_t level : budgeted)
        scene.results->textureResults.push_back(TextureStreamingTextureResult{0.0f, level, level, 0});
    for (int32_t index : {0, 2, 1})
        scene.results->sortOrder.push_back(index);
    const uint64_t current = Size(256, 4) * 2 + Size(256, 0);
    const uint64_t inFlight = Size(256, 2) - Size(256, 4);
    auto run = [&](uint64_t budget, int capacity) {
        scene.results->updateListCapacity = capacity;
        scene.job.data = scene.data;
        scene.job.memoryBudget = budget;
        scene.job.outCurrentTotal = current;
        BuildChangeList(scene.job, *scene.results);
        scene.job.data = nullptr;
        return scene.ChangeList();
    };
    // Room for everything: the raise first, then the drop; the texture in flight never.
    EXPECT_EQ(std::vector<int32_t>({0, 1}), run(current + inFlight + Size(256, 0), 8));
    EXPECT_EQ(std::vector<int32_t>({0}), run(current + inFlight + Size(256, 0), 1));
    // A capacity of 0 writes nothing (and nothing past the list).
    EXPECT_TRUE(run(current + inFlight + Size(256, 0), 0).empty());
    EXPECT_EQ(0, scene.results->updateListLength);
    // No headroom once the change in flight lands: the drop goes first, and what it frees lets
    // the raise follow.
    EXPECT_EQ(std::vector<int32_t>({1, 0}), run(current + inFlight, 8));
    // A raise with no drop left goes even without headroom.
    scene.results->textureResults[1].budgetedMip = 0;
    EXPECT_EQ(std::vector<int32_t>({0}), run(0, 8));
    EXPECT_EQ(0, FindNextRaise(*scene.data, *scene.results, 0));
    EXPECT_EQ(-1, FindNextRaise(*scene.data, *scene.results, 1));
    EXPECT_EQ(-1, FindPreviousDrop(*scene.data, *scene.results, 2));
}

TEST(TextureStreamingJobTests, NegativeLoadedLevelsCountAsLevelZero)
{
    TextureStreamingData* data = TextureStreamingData::Create(kMemTextureStreaming);
    data->textures.push_back(MakeTexture(64, 0, 0));
    data->textures.push_back(MakeTexture(64, 0, 0));
    data->textures.push_back(MakeTexture(64, 0, 3));
    data->textures[0].SetLoadedLevel(-2);
    data->textures[1].texelCount = -1.0f; // free: not counted
    EXPECT_EQ(-2, data->textures[0].LoadedLevel());
    EXPECT_EQ(Size(64, 0) + Size(64, 3), SumLoadedLevelSizes(*data));
    TextureStreamingData::Release(data);
}

TEST(TextureStreamingJobTests, ReleaseFreesWithTheLastHolder)
{
    TextureStreamingData* data = TextureStreamingData::Create(kMemTextureStreaming);
    data->textures.push_back(MakeTexture(64, 0, 0));
    data->Retain();
    TextureStreamingData::Release(data);
    EXPECT_EQ(1, data->refCount.load());
    EXPECT_EQ(1u, data->textures.size()); // still alive (ASan would catch a use after free)
    TextureStreamingData::Release(data);

    TextureStreamingResults* results = TextureStreamingResults::Create(kMemTextureStreaming);
    results->Retain();
    TextureStreamingResults::Release(results);
    EXPECT_EQ(1, results->refCount.load());
    TextureStreamingResults::Release(results);
}

TEST(TextureStreamingJobTests, TheJobRunsOnAWorkerWhileTheMainThreadReplacesItsSnapshot)
{
    Scene scene;
    scene.job.maxLevelReduction = 7;
    for (int i = 0; i < 200; ++i)
        scene.AddTexture(MakeTexture(256, i % 3, 0));
    for (int i = 0; i < 200; ++i)
        scene.AddRenderer(float(i), {i});
    scene.AddCamera();
    scene.data->RefreshSlotUsed();
    scene.results->SetRenderers(200, 512);
    scene.job.memoryBudget = Size(256, 2) * 100;
    scene.data->Retain();
    scene.job.data = scene.data;
    scene.job.results = scene.results;
    JobFence fence;
    ScheduleJob(fence, &RunTextureStreamingJob, &scene.job);
    // Copy-on-write: the job holds the old snapshot, the main thread changes its own copy.
    TextureStreamingData* copy = scene.data->Clone();
    TextureStreamingData::Release(scene.data);
    scene.data = copy;
    scene.data->textures[0].priority = 100;
    scene.data->textures.push_back(MakeTexture(32, 0, 0));
    SyncFence(fence);
    EXPECT_EQ(nullptr, scene.job.data);
    EXPECT_EQ(200u, scene.results->textureResults.size());
    EXPECT_EQ(1, scene.data->refCount.load());
}
