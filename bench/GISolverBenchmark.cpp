// One update pass of the GI kit's solver (direct light, environment, one Jacobi bounce step,
// outputs) over 4 systems of 4,096 points with 32 form factors each, on the caller alone and
// over a thread group of every core, beside a direct loop doing the same bounce step over the
// same pairs.
#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Platform/Enlighten/KitMath.h"
#include "Platform/Enlighten/Materials.h"
#include "Platform/Enlighten/Systems.h"
#include "Platform/Enlighten/ThreadGroup.h"
#include "Platform/Enlighten/UpdateManager.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
    constexpr int kSystems = 4;
    constexpr int kPoints = 4096;
    constexpr int kPairs = 32;
    // kSide * kSide must equal kPoints (64 * 64 = 4096), because the texel table below has one
    // entry a point; change them together.
    constexpr int kSide = 64;   // output texels a side: one texel a point

    // Persistent threads with a fork-join per Execute.
    class PoolThreadGroup : public Enlighten::IThreadGroup
    {
    public:
        // Only records the count; the threads begin in Start.
        explicit PoolThreadGroup(int threads) : m_Count(threads) {}
        ~PoolThreadGroup() override { Stop(); }
        // Empty because the group lives on the benchmark function's stack and must not be deleted
        // through the interface.
        void Release() override {}
        void Start() override
        {
            Stop();
            // Cleared after the earlier workers are joined and before new ones exist: a worker
            // that finds it true returns at once.
            m_Quit = false;
            for (int i = 0; i < m_Count; ++i)
                m_Threads.emplace_back([this, i] { Work(i); });
        }
        void Stop() override
        {
            {
                // Set under the mutex so that a worker between testing its condition and falling
                // asleep cannot miss the wake-up. The lock is dropped before the joins, because a
                // waking worker needs the mutex to return.
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Quit = true;
            }
            m_Wake.notify_all();
            for (std::thread& t : m_Threads)
                t.join();
            m_Threads.clear();
        }
        int32_t GetThreadCount() override { return m_Count; }
        // The array needs one task for each thread, since worker i reads entry i, and it must stay
        // valid until this returns. The caller does no work itself: it sleeps until the last
        // worker reports.
        void Execute(Enlighten::Task* tasks) override
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Tasks = tasks;
            // Count, tasks and generation change under one lock, so a worker that sees the new
            // generation also sees its tasks. The wait then releases the lock to let the workers
            // in.
            m_Pending = m_Count;
            ++m_Generation;
            m_Wake.notify_all();
            m_Done.wait(lock, [this] { return m_Pending == 0; });
        }

    private:
        void Work(int index)
        {
            // The last generation this worker ran. After the first Execute the generation is 1: a
            // worker with 0 wakes, stores 1 and runs, then sleeps until 2, so a fast worker cannot
            // take the same batch twice.
            uint64_t seen = 0;
            for (;;)
            {
                Enlighten::Task task;
                {
                    std::unique_lock<std::mutex> lock(m_Mutex);
                    m_Wake.wait(lock, [&] { return m_Quit || m_Generation != seen; });
                    if (m_Quit)
                        return;
                    seen = m_Generation;
                    // Copied under the lock and run outside it, so that the workers run side by
                    // side.
                    task = m_Tasks[index];
                }
                Enlighten::RunTask(task);
                // Held to the end of this iteration and released before the next one locks the
                // same mutex, which is not recursive.
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (--m_Pending == 0)
                    m_Done.notify_all();
            }
        }

        int m_Count;
        std::vector<std::thread> m_Threads;
        std::mutex m_Mutex;
        std::condition_variable m_Wake, m_Done;
        Enlighten::Task* m_Tasks = nullptr;
        int m_Pending = 0;
        uint64_t m_Generation = 0;
        bool m_Quit = false;
    };

    struct Pairs
    {
        // Has kPoints + 1 entries: the pairs of point i run from offsets[i] up to, but not
        // including, offsets[i + 1].
        std::vector<uint32_t> offsets;
        std::vector<Enlighten::FormFactorPair> pairs;
    };

    // The generator is taken by reference, so successive systems get different pairs. Scene and
    // DirectJacobiLoop both seed with 53 and draw nothing else from it, so they work on identical
    // pairs.
    Pairs RandomPairs(std::mt19937& random)
    {
        Pairs p;
        std::uniform_int_distribution<uint32_t> point(0, kPoints - 1);
        // With 32 factors of at most 0.02, a point's factors add up to no more than 0.64, so
        // repeated bounces settle instead of growing.
        std::uniform_real_distribution<float> factor(0.001f, 0.02f);
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            p.offsets.push_back(uint32_t(p.pairs.size()));
            for (int k = 0; k < kPairs; ++k)
                p.pairs.push_back(Enlighten::FormFactorPair {point(random), factor(random)});
        }
        // The closing offset, 4096 * 32 = 131072, lets the last point be read like the others.
        p.offsets.push_back(uint32_t(p.pairs.size()));
        return p;
    }

    // Four systems in a manager; the data outlives it.
    struct Scene
    {
        explicit Scene(Enlighten::IThreadGroup* group)
        {
            std::mt19937 random(53);
            Enlighten::UpdateManagerProperties properties;
            properties.m_ThreadGroup = group;
            manager = GEO_NEW(Enlighten::CpuUpdateManager, "bench manager", properties);
            for (int s = 0; s < kSystems; ++s)
            {
                const Pairs pairs = RandomPairs(random);
                std::vector<Enlighten::InputPoint> points(kPoints);
                // Lays the points out as a flat grid in y = 0, 64 to a row: point 130 lands at x =
                // 2, z = 2.
                for (int i = 0; i < kPoints; ++i)
                    points[size_t(i)] = Enlighten::InputPoint {{float(i % kSide), 0, float(i / kSide)}, {0, 1, 0}, 1, uint32_t(i)};
                Enlighten::InputWorkspace& ws = workspaces[s];
                ws = {};
                ws.m_SystemId = Geo::GeoGuid::Make(uint64_t(s) + 1, 0);
                Enlighten::SetBlockData(ws.m_Points, points.data(), int32_t(points.size() * sizeof(points[0])));
                // One contiguous block: header, then offsets at 4 bytes each, then pairs. The
                // three copies below must follow the same order and sizes.
                const size_t bytes = sizeof(Enlighten::VisibilityHeader) + pairs.offsets.size() * 4 + pairs.pairs.size() * sizeof(Enlighten::FormFactorPair);
                visibility[s].resize(bytes);
                Enlighten::VisibilityHeader header = {uint32_t(bytes), kPoints, uint32_t(pairs.pairs.size()), 0};
                memcpy(visibility[s].data(), &header, sizeof(header));
                memcpy(visibility[s].data() + sizeof(header), pairs.offsets.data(), pairs.offsets.size() * 4);
                memcpy(visibility[s].data() + sizeof(header) + pairs.offsets.size() * 4, pairs.pairs.data(), pairs.pairs.size() * sizeof(Enlighten::FormFactorPair));
                std::vector<Enlighten::TexelWeights> texels(kPoints);
                // Texel i takes point i with weight 1; the other three slots hold index -1 with
                // weight 0.
                for (int i = 0; i < kPoints; ++i)
                    texels[size_t(i)] = Enlighten::TexelWeights {{i, -1, -1, -1}, {1, 0, 0, 0}};
                cores[s] = {};
                cores[s].m_OutputWidth = kSide;
                cores[s].m_OutputHeight = kSide;
                Enlighten::SetBlockData(cores[s].m_TexelWeights, texels.data(), int32_t(texels.size() * sizeof(texels[0])));
                Enlighten::CpuSystem* system = manager->CreateSystem(&ws, visibility[s].data());
                system->SetSolutionSpace(manager->AllocateSolutionSpace(&cores[s], nullptr, nullptr, Enlighten::kTextureFormatRGB9E5));
                manager->AddSystem(system);
            }
            // Zeroed first, so only y of the direction is set and the light runs straight down
            // onto the grid, with 1 in each colour channel.
            Enlighten::DirectionalLight sun = {};
            sun.m_Header.m_Type = Enlighten::kDirectionalLight;
            sun.m_Direction[1] = -1;
            sun.m_Colour[0] = sun.m_Colour[1] = sun.m_Colour[2] = 1;
            manager->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(Geo::GeoGuid::Make(9, 9), sun, {1, 1, {}, 0, 1, 0}));
        }
        ~Scene()
        {
            // The manager goes first, because its systems were created from pointers to these
            // workspaces, visibility buffers and cores. The vectors are destroyed only after this
            // body ends.
            manager->Release();
            for (int s = 0; s < kSystems; ++s)
            {
                Enlighten::FreeBlock(workspaces[s].m_Points);
                Enlighten::FreeBlock(cores[s].m_TexelWeights);
            }
        }
        Enlighten::CpuUpdateManager* manager;
        Enlighten::InputWorkspace workspaces[kSystems];
        std::vector<uint8_t> visibility[kSystems];
        Enlighten::RadSystemCore cores[kSystems];
    };

    // A null group leaves the solving to the calling thread. A given group is started before the
    // manager receives it, and neither set-up nor the final stop is timed.
    void RunPasses(benchmark::State& state, Enlighten::IThreadGroup* group)
    {
        if (group)
            group->Start();
        Scene scene(group);
        for (auto _ : state)
        {
            // Keep every system unsettled so each pass solves all four.
            scene.manager->EnqueueMarkAllForUpdate();
            scene.manager->Update();
        }
        if (group)
            group->Stop();
        // Each pass counts 4 * 4096 = 16384 points, the same measure as in DirectJacobiLoop, so
        // the rates compare.
        state.SetItemsProcessed(int64_t(state.iterations()) * kSystems * kPoints);
    }

    void KitPassOneWorker(benchmark::State& state)
    {
        RunPasses(state, nullptr);
    }

    void KitPassAllWorkers(benchmark::State& state)
    {
        // hardware_concurrency may return 0 when the count is unknown; the group then still gets
        // one thread.
        PoolThreadGroup group(int(std::max(1u, std::thread::hardware_concurrency())));
        RunPasses(state, &group);
    }

    // The peer: the bounce step alone as a plain loop over the same kind of pairs.
    void DirectJacobiLoop(benchmark::State& state)
    {
        std::mt19937 random(53);
        std::vector<Pairs> systems;
        for (int s = 0; s < kSystems; ++s)
            systems.push_back(RandomPairs(random));
        // Three floats a point; bounce and next hold all four systems end to end, while albedo and
        // direct are shared by them. With these values a bounce stays below 0.32 / (1 - 0.32),
        // about 0.47, however many passes run.
        std::vector<float> albedo(size_t(kPoints) * 3, 0.5f), direct(size_t(kPoints) * 3, 1.0f), bounce(size_t(kPoints) * 3 * kSystems, 0.0f), next(bounce.size());
        for (auto _ : state)
        {
            for (int s = 0; s < kSystems; ++s)
            {
                const Pairs& p = systems[size_t(s)];
                const float* b = bounce.data() + size_t(s) * kPoints * 3;
                // Results go to a separate buffer, so every point reads the previous pass's bounce
                // whatever the order of points; writing in place would no longer be a Jacobi step.
                float* n = next.data() + size_t(s) * kPoints * 3;
                for (int i = 0; i < kPoints; ++i)
                {
                    float sum[3] = {0, 0, 0};
                    for (uint32_t k = p.offsets[size_t(i)]; k < p.offsets[size_t(i) + 1]; ++k)
                    {
                        const uint32_t j = p.pairs[k].point;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += p.pairs[k].formFactor * albedo[3 * j + c] * (direct[3 * j + c] + b[3 * j + c]);
                    }
                    for (int c = 0; c < 3; ++c)
                        n[3 * i + c] = sum[c];
                }
            }
            // Exchanges the buffers without copying, which is why b and n are fetched anew in each
            // pass.
            bounce.swap(next);
            benchmark::DoNotOptimize(bounce.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kSystems * kPoints);
    }
}

BENCHMARK(KitPassOneWorker)->Unit(benchmark::kMicrosecond);
// Real time, because the caller sleeps in Execute while the pool works, and its own CPU time would
// leave that work out.
BENCHMARK(KitPassAllWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DirectJacobiLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
