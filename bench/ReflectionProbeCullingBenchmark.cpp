// Reflection probes of one camera: 64 probes culled against the view planes (each plane turned
// into the probe's frame, the box tested, every candidate stored with its byte) and the
// per-object probe lists of 10,000 render nodes, with one worker and with every core, beside a
// direct double loop doing the same overlap tests and writing the same lists on one thread.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/Rendering/Culling/PerObjectReflectionProbeCulling.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Culling/ReflectionProbeCulling.h"
#include "Runtime/Rendering/Probes/ReflectionProbeSelection.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    constexpr uint32_t kNodes = 10000;
    constexpr int kProbes = 64;

    // Runs during static initialization, because the registrations at the end pass its result to
    // Arg; the worker count is therefore fixed before any scene or job queue exists.
    int AllWorkers()
    {
        return ComputeJobWorkerCount(-1, IPhoneGetProcessorCount());
    }

    // Input shared by all four benchmarks, built once and only read by the timed loops here.
    // probes, candidates and visible use the same numbering: entry p in each belongs to probe p,
    // so they have to be filled in step.
    struct Scene
    {
        ReflectionProbes probes;
        SceneCullingParameters parameters;
        std::vector<int32_t> candidates;
        std::vector<VisibleReflectionProbe> visible;
        std::vector<RenderNode> nodes;
        // Negative until Prepare has made a job queue, which is how Prepare knows whether there is
        // one to destroy.
        int workers = -1;

        Scene()
        {
            StartObjectModel([] {
                RegisterMiscTypes();
                RegisterGameCodeTypes();
                RegisterShaderTypes();
                RegisterTextureClasses();
                RegisterRendererTypes();
                RegisterCameraTypes();
            });
            // There is no view matrix: the camera sits at the origin, and the z flip turns its
            // view towards +z, where place() puts everything. The far plane at 200 matches the
            // depth of that volume.
            Matrix4x4f projection, flip, clip;
            projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 200.0f);
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            MultiplyMatrices4x4(projection, flip, clip);
            ExtractProjectionPlanes(clip, parameters.cullingPlanes);
            parameters.cullingPlaneCount = 6;
            Random random;
            // A fixed seed gives every run the same scene. Probes and nodes draw from one
            // sequence, so an extra draw in the probe loop moves every later probe and all the
            // nodes.
            random.SetSeed(5);
            const auto place = [&] { return Vector3f(random.GetFloat() * 200.0f - 100.0f, random.GetFloat() * 20.0f - 10.0f, random.GetFloat() * 200.0f); };
            // The manager's arrays as its probes fill them: boxes of 4 to 20 units, turned about y.
            auto& boxes = const_cast<dynamic_array<AABB>&>(probes.GetProbeBoxes());
            auto& data = const_cast<dynamic_array<ReflectionProbeData>&>(probes.GetProbeData());
            for (int p = 0; p < kProbes; ++p)
            {
                const Vector3f center = place();
                // A half extent: a draw of 0.5 gives 6, a box 12 units wide.
                const float half = 2.0f + random.GetFloat() * 8.0f;
                boxes.push_back(AABB(center, Vector3f(half, half, half)));
                ReflectionProbeData record;
                const float angle = random.GetFloat() * 3.0f;
                // A unit quaternion takes the sine and cosine of half the angle: an angle of 2
                // radians gives about 0.84 and 0.54, whose squares add up to 1.
                record.probeMatrix.SetTR(center, Quaternionf(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)));
                record.importance = int32_t(random.Get() % 3);
                data.push_back(record);
                candidates.push_back(p);
            }
            // Every probe is entered with its byte set to 1, whatever the planes would say, so the
            // list benchmarks always work on all 64 and do not depend on a culling run.
            for (int p = 0; p < kProbes; ++p)
                visible.push_back(VisibleReflectionProbe{ data[size_t(p)], boxes[size_t(p)], p, 1 });
            nodes.resize(kNodes);
            for (RenderNode& node : nodes)
            {
                // Has to precede the assignments below, which it would otherwise wipe out. It
                // gives the fields not set here a known value of zero.
                std::memset(static_cast<void*>(&node), 0, sizeof(node));
                const Vector3f center = place();
                node.reflectionProbeBounds = AABB(center, Vector3f(1.0f, 1.0f, 1.0f));
                node.rendererFlags = 1u << BaseRenderer::kReflectionProbeShift;
                node.probeIndices[2] = uint16_t(-1);
            }
        }

        // Called before the timed loop, so starting threads is not measured. The library may run a
        // benchmark function several times while it settles the iteration count; an unchanged
        // worker count keeps the existing queue. Otherwise the old queue goes before the new one
        // is made.
        void Prepare(int workerCount)
        {
            if (workerCount == workers)
                return;
            if (workers >= 0)
                DestroyJobQueue();
            CreateJobQueue("Job", "Worker", workerCount);
            workers = workerCount;
        }
    };

    Scene& GetScene()
    {
        // Built on first use and never deleted, so no destructor runs for it at exit.
        static Scene* scene = new Scene();
        return *scene;
    }

    void CullProject(benchmark::State& state)
    {
        Scene& scene = GetScene();
        scene.Prepare(int(state.range(0)));
        std::vector<int32_t> culled(kProbes);
        int32_t count = 0;
        CullResults results;
        for (auto _ : state)
        {
            // The jobs get the addresses of culled and count, while the store step takes count by
            // value; the fence must be synced between the two. culled has room for all 64 probes
            // passing.
            JobFence fence = ScheduleReflectionProbeCullingJobs(JobFence(), scene.parameters, scene.probes, scene.candidates.data(), kProbes, culled.data(), &count);
            SyncFence(fence);
            StoreVisibleReflectionProbes(results, scene.probes, scene.candidates.data(), kProbes, culled.data(), count);
            benchmark::DoNotOptimize(results.visibleReflectionProbes.data());
        }
        state.counters["visible"] = double(count);
    }

    // Needs no job queue, so it does not call Prepare. Probes outside the planes are stored too,
    // with a byte of 0: stored always ends with 64 entries, and only count tells how many passed.
    void CullLoop(benchmark::State& state)
    {
        Scene& scene = GetScene();
        std::vector<VisibleReflectionProbe> stored;
        // Together with clear(), which keeps the capacity, this keeps allocation out of the timed
        // loop.
        stored.reserve(kProbes);
        int32_t count = 0;
        for (auto _ : state)
        {
            stored.clear();
            count = 0;
            const dynamic_array<ReflectionProbeData>& data = scene.probes.GetProbeData();
            const dynamic_array<AABB>& boxes = scene.probes.GetProbeBoxes();
            for (int p = 0; p < kProbes; ++p)
            {
                Plane planes[6];
                for (int i = 0; i < 6; ++i)
                    planes[i] = TransformPlaneToProbeFrame(scene.parameters.cullingPlanes[i], data[size_t(p)].probeMatrix);
                const bool inside = BoxPlanesVisible(boxes[size_t(p)], planes, 6);
                count += inside ? 1 : 0;
                stored.push_back(VisibleReflectionProbe{ data[size_t(p)], boxes[size_t(p)], p, uint8_t(inside ? 1 : 0) });
            }
            benchmark::DoNotOptimize(stored.data());
        }
        state.counters["visible"] = double(count);
    }

    void ListsProject(benchmark::State& state)
    {
        Scene& scene = GetScene();
        scene.Prepare(int(state.range(0)));
        // Lives across iterations, so each Schedule call receives the output object of the
        // previous one. Its lists may be read only after its fence is synced.
        PerObjectReflectionProbeCullingOutput output;
        for (auto _ : state)
        {
            PerObjectReflectionProbeCulling::Schedule(scene.nodes.data(), kNodes, scene.visible.data(), kProbes, output);
            SyncFence(output.fence);
            benchmark::DoNotOptimize(output.probeCandidateIndices.data());
        }
        state.counters["candidates"] = double(output.probeCandidateIndices.size());
    }

    // Writes the lists back to back: node n owns indices[offsets[n]] up to, but not including,
    // indices[offsets[n + 1]]. If node 0 overlaps probes 3 and 7 and node 1 none, indices starts
    // 3, 7 and offsets starts 0, 2, 2.
    void ListsLoop(benchmark::State& state)
    {
        Scene& scene = GetScene();
        std::vector<int32_t> indices, offsets(kNodes + 1);
        // Room for two probes per node on average. Should the lists need more, the vector grows in
        // the first iteration and keeps that capacity.
        indices.reserve(size_t(kNodes) * 2);
        for (auto _ : state)
        {
            indices.clear();
            for (uint32_t n = 0; n < kNodes; ++n)
            {
                offsets[n] = int32_t(indices.size());
                for (int p = 0; p < kProbes; ++p)
                    if (ComputeProbeOverlapWeight(scene.nodes[n].reflectionProbeBounds, scene.visible[size_t(p)].box) > 0.0f)
                        indices.push_back(p);
            }
            // The closing entry gives the last node an end, which is why offsets has one element
            // more than there are nodes.
            offsets[kNodes] = int32_t(indices.size());
            benchmark::DoNotOptimize(indices.data());
        }
        state.counters["candidates"] = double(indices.size());
    }
}

// Real time is used because work done on worker threads would not show in the calling thread's CPU
// time; the single-threaded peers use the same clock so the figures compare.
BENCHMARK(CullProject)->Name("ReflectionProbeCulling/project")->Arg(1)->Arg(AllWorkers())->UseRealTime();
BENCHMARK(CullLoop)->Name("ReflectionProbeCulling/peer-directloop")->UseRealTime();
BENCHMARK(ListsProject)->Name("PerObjectReflectionProbes/project")->Arg(1)->Arg(AllWorkers())->UseRealTime();
BENCHMARK(ListsLoop)->Name("PerObjectReflectionProbes/peer-directloop")->UseRealTime();
