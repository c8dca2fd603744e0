// Culling groups: 100,000 spheres in one group with 4 distance bands and a six-plane frustum,
// culled through the manager's pass (job data, the jobs over their slices, the clean-up, the
// events of the changes) with one worker and with every core, beside a direct loop on one thread
// that computes the same state bytes (the bands, then the sphere-plane test) and collects the
// same changed spheres.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Rendering/Culling/CullingGroupManager.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
    constexpr int kSpheres = 100000;
    // The direct loop compares these with squared distances, so 25 stands for 5 units and 1600 for
    // 40, before the radius is taken into account.
    const float kBands[4] = { 25.0f, 100.0f, 400.0f, 1600.0f };

    int AllWorkers()
    {
        return ComputeJobWorkerCount(-1, IPhoneGetProcessorCount());
    }

    struct World
    {
        std::vector<Sphere> spheres;
        SceneCullingParameters parameters;
        CullingGroupManager manager;
        CullingGroup group;
        // -1 means that no job queue has been created yet; UseWorkers relies on this to skip the
        // first destroy.
        int workers = -1;
        size_t events = 0;

        World()
        {
            StartObjectModel([] {});
            Random random;
            // A fixed seed places the spheres identically on each run, so the number of visible
            // and changed spheres does not drift between runs.
            random.SetSeed(7);
            for (int i = 0; i < kSpheres; ++i)
                spheres.emplace_back(Vector3f(random.Range(-60.0f, 60.0f), random.Range(-20.0f, 20.0f), random.Range(0.0f, 80.0f)), random.Range(0.5f, 1.5f));
            Matrix4x4f projection, flip, worldToClip;
            projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 60.0f);
            // Negates z so that the frustum opens towards positive z, where the spheres lie. Its
            // far plane at 60 leaves those placed well beyond that depth, up to 80, outside.
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            MultiplyMatrices4x4(projection, flip, worldToClip);
            ExtractProjectionPlanes(worldToClip, parameters.cullingPlanes);
            parameters.cullingPlaneCount = 6;
            group.cameraInstanceID = 1;
            // Called once the vector is full, as further growth could move the storage behind this
            // pointer.
            SetCullingGroupSpheres(group, spheres.data(), kSpheres);
            SetCullingGroupDistances(group, kBands, 4);
            manager.AddCullingGroup(group);
            // The lambda captures nothing and finds the counter through Get(). Events must
            // therefore not arrive while the constructor runs, as Get() would then re-enter the
            // initialisation of its own static.
            manager.SetEventSink([](CullingGroup&, const CullingGroupEvent*, int32_t count) { Get().events += size_t(count); });
        }

        // One world serves all three benchmarks, so the spheres and planes are the same for each,
        // and the group's state carries over from one manager run to the next.
        static World& Get()
        {
            static World world;
            return world;
        }

        // Rebuilds the queue only when the count changes. Repeated runs of one benchmark keep
        // their threads, and the call comes before the timed loop, so thread start-up is not
        // measured.
        void UseWorkers(int count)
        {
            if (count == workers)
                return;
            if (workers >= 0)
                DestroyJobQueue();
            CreateJobQueue("Job", "Worker", count);
            workers = count;
        }
    };

    // Alternates the reference point so half the spheres change band each round.
    Vector3f ReferenceFor(int64_t round)
    {
        // Even rounds use the origin and odd rounds the point 10 units along z. With a fixed point
        // nothing would change after the first round and there would be no events to time.
        return (round & 1) != 0 ? Vector3f(0.0f, 0.0f, 10.0f) : Vector3f::zero;
    }

    void CullThroughManager(benchmark::State& state, int workers)
    {
        World& world = World::Get();
        world.UseWorkers(workers);
        int64_t round = 0;
        for (auto _ : state)
        {
            world.group.referencePoint = ReferenceFor(round++);
            world.manager.CullAndSendEvents(world.parameters, 1, JobFence());
        }
        benchmark::DoNotOptimize(world.events);
        state.SetItemsProcessed(state.iterations() * kSpheres);
    }

    void BM_CullingGroupOneWorker(benchmark::State& state) { CullThroughManager(state, 1); }
    void BM_CullingGroupAllWorkers(benchmark::State& state) { CullThroughManager(state, AllWorkers()); }

    // The peer: the same bytes and change list on one thread, planes one at a time.
    void BM_CullingGroupDirectLoop(benchmark::State& state)
    {
        World& world = World::Get();
        // All bytes start at zero, so the first round reports each sphere that is visible or
        // beyond the first band, and later rounds only the differences.
        std::vector<uint8_t> current(kSpheres, 0), previous(kSpheres, 0);
        std::vector<CullingGroupEvent> events;
        // A sphere is reported at most once per round, so this capacity is enough and push_back
        // does not reallocate inside the timed loop.
        events.reserve(kSpheres);
        int64_t round = 0;
        for (auto _ : state)
        {
            const Vector3f p = ReferenceFor(round++);
            for (int i = 0; i < kSpheres; ++i)
            {
                const Sphere& s = world.spheres[size_t(i)];
                // Squared distance less squared radius, which avoids a square root. A sphere of
                // radius 1 at (0, 0, 12) seen from the origin gives 144 - 1 = 143, above 25 and
                // 100, so band 2; from (0, 0, 10) it gives 3, so band 0.
                const float v = SqrMagnitude(s.center - p) - s.radius * s.radius;
                uint8_t band = 0;
                for (float t : kBands)
                    band = uint8_t(band + (v > t ? 1 : 0));
                bool visible = true;
                // Stops at the first plane that has the whole sphere behind it. With radius 1, a
                // distance of -0.5 still counts as visible and -1.5 does not.
                for (int k = 0; k < 6 && visible; ++k)
                    visible = world.parameters.cullingPlanes[k].GetDistanceToPoint(s.center) >= -s.radius;
                // The band runs from 0 to 4 and sits in the low bits, so one byte comparison later
                // catches a change of band, of visibility or of both.
                current[size_t(i)] = uint8_t(band | (visible ? kCullingGroupVisibleBit : 0));
            }
            events.clear();
            // The first pass reports changed spheres that are now visible, the second the changed
            // ones that are not. Spheres from the first pass are skipped in the second because
            // their previous byte has been updated.
            for (int pass = 0; pass < 2; ++pass)
            {
                for (int i = 0; i < kSpheres; ++i)
                {
                    const uint8_t c = current[size_t(i)];
                    if (c == previous[size_t(i)] || (pass == 0 && (c & kCullingGroupVisibleBit) == 0))
                        continue;
                    // The event must be built before the next line overwrites the previous byte,
                    // since it carries both the old and the new state.
                    events.push_back(CullingGroupEvent{ i, previous[size_t(i)], c, { 0, 0 } });
                    previous[size_t(i)] = c;
                }
            }
            benchmark::DoNotOptimize(events.data());
        }
        state.SetItemsProcessed(state.iterations() * kSpheres);
    }
}

// Wall-clock time is used because the culling jobs run on worker threads, whose work the main
// thread's CPU time would miss.
BENCHMARK(BM_CullingGroupOneWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CullingGroupAllWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CullingGroupDirectLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
