// Line renderers' geometry: 1,000 lines of 100 points each (camera-facing, 2 corner vertices a
// joint) through a pass's geometry preparation on the null device (one batch, one temporary
// vertex buffer, one geometry-job slot, the jobs writing through the line builder), waited for,
// with one job worker and with one per processor. Peer: a direct loop on the calling thread that
// builds the same lines with the line builder into one array. The ratio is what the pass adds to
// the builder's own work: the references and job records, the hand-off to the workers, and
// their spread over the cores. Compared (tools/bench-ratios):
//   LineGeometry ... workers 1 and one per processor.
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/RenderNodes/LineRendererGeometry.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Renderer/SharedLinePositions.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
    constexpr int kLines = 1000;
    constexpr int kPoints = 100;
    constexpr int kCorners = 2;

    int AllWorkers()
    {
        return ComputeJobWorkerCount(-1, IPhoneGetProcessorCount());
    }

    struct Scene
    {
        NullGfxDevice* device = nullptr;
        std::vector<BaseRenderer*> lines;
        CullingCameraInfo view;
        int workers = -1;

        Scene()
        {
            StartObjectModel([] {
                RegisterMiscTypes();
                RegisterShaderTypes();
                RegisterRendererTypes();
            });
            device = new NullGfxDevice();
            SetGfxDevice(device);
            Random random;
            random.SetSeed(11);
            std::vector<Vector3f> points(kPoints);
            for (int l = 0; l < kLines; ++l)
            {
                LineRenderer* line = CreateObjectFromCode<LineRenderer>();
                Vector3f p(random.Range(-20.0f, 20.0f), random.Range(-20.0f, 20.0f), random.Range(5.0f, 40.0f));
                for (Vector3f& point : points)
                {
                    p += Vector3f(random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f), random.Range(-0.5f, 0.5f));
                    point = p;
                }
                line->SetPositions(points.data(), kPoints);
                line->GetWritableParameters().numCornerVertices = kCorners;
                line->GetWritableParameters().widthMultiplier = 0.2f;
                lines.push_back(line);
            }
            view.viewMatrix = Matrix4x4f::identity;
            view.viewMatrix.Get(2, 2) = -1.0f;
        }

        static Scene& Get()
        {
            static Scene scene;
            return scene;
        }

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

    void LineGeometry(benchmark::State& state)
    {
        Scene& scene = Scene::Get();
        scene.UseWorkers(int(state.range(0)));
        for (auto _ : state)
        {
            PrepareLineRendererGeometry(scene.lines.data(), int(scene.lines.size()), scene.view);
            int slot = static_cast<LineRenderer*>(static_cast<Renderer*>(scene.lines[0]))->GetDrawRecord().geometryJob;
            scene.device->EndGeometryJob(slot);
            // The frame's end: the buffer back to its pool, the slots numbered afresh.
            RecycleTemporaryDynamicBuffers();
            GetGeometryJobTasks().TakeJobCount();
        }
        state.SetItemsProcessed(state.iterations() * kLines);
    }

    // The peer: the builder on the calling thread, the same lines into one array (the workers
    // argument only pairs it with the pass's cases).
    void DirectBuilderLoop(benchmark::State& state)
    {
        Scene& scene = Scene::Get();
        Matrix4x4f viewToWorld;
        Matrix4x4f::Invert_Full(scene.view.viewMatrix, viewToWorld);
        const size_t perLine = size_t(LineBuilder::GetVertexCount(kPoints, false, kCorners, 0));
        std::vector<LineVertex> vertices(perLine * kLines);
        for (auto _ : state)
        {
            uint8_t* cursor = reinterpret_cast<uint8_t*>(vertices.data());
            for (BaseRenderer* renderer : scene.lines)
            {
                const LineRenderer& line = *static_cast<LineRenderer*>(static_cast<Renderer*>(renderer));
                LineBuilder::Build(cursor, line.GetParameters(), scene.view.viewMatrix, viewToWorld, line.GetPositions().positions.data(), nullptr, kPoints,
                                   false, 0.0f);
            }
            benchmark::DoNotOptimize(vertices.data());
        }
        state.SetItemsProcessed(state.iterations() * kLines);
    }

    void Arguments(benchmark::internal::Benchmark* benchmark)
    {
        benchmark->Arg(1)->Arg(AllWorkers());
    }
}

BENCHMARK(LineGeometry)->Name("LineGeometry/project")->Apply(Arguments)->ArgNames({"workers"})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DirectBuilderLoop)->Name("LineGeometry/peer-direct")->Apply(Arguments)->ArgNames({"workers"})->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
