// The CPU cost of one camera's opaque objects lit by 1, 16 and 64 point lights on the null
// device (no driver below it, no call record): the deferred path (the G-buffer, one draw a
// light, the final copy) beside the forward path with the same lights as per-pixel lights (a
// base pass and one additive pass a light for every object). 256 objects in a grid, every
// light listed for every object; the lights cut both clip planes, so each draws as a quad (no
// light-shape mesh is loaded here).

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Loops/DeferredRenderLoop.h"
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // The null-device scene behind both benchmarks is built once, on first use, and then shared.
    // SetLights rewrites its light lists whenever the light count changes, before the timed loop
    // starts. Each iteration then makes a fresh render loop context over the same snapshot, builds
    // its object entries and runs one of the two loops on them. The objects' draw callback only
    // bumps a shared counter, which is reported per iteration beside the time.
    constexpr int kObjects = 256;

    class BenchGpuProgram : public GpuProgram
    {
    public:
        BenchGpuProgram() { SetNotSupported(false); }
    };

    // The null device without its record, whose every program is supported.
    class BenchDevice : public NullGfxDevice
    {
    public:
        // The arguments describing the program are ignored, so the empty sub-programs from
        // MakeShader are enough to get a supported program.
        GpuProgram* CreateGpuProgram(int, const char*, size_t, GpuProgramCreation& creation) override
        {
            creation.vertexInputMask = 0x3;
            return TRELM_NEW(BenchGpuProgram, kMemShader)();
        }
    };

    // Reset at the start of each benchmark function, because the library may call that function
    // several times with different iteration counts and the average must cover one run only.
    uint64_t s_Draws = 0;
    // Submits nothing to the device, so the time measured is the loops' own work and not that of
    // drawing geometry.
    void CountDraw(const RenderNodeQueue&, uint32_t, uint32_t, int32_t) { ++s_Draws; }

    // Builds a shader in code with one sub-shader and one pass per entry, in the order given. The
    // entry serves as both pass name and LightMode tag, and repeated entries give separate passes.
    Shader& MakeShader(const std::vector<const char*>& lightModes)
    {
        Shader& shader = *CreateObjectFromCode<Shader>();
        SerializedShader& parsed = *shader.GetParsedForm();
        parsed.m_Name = "Bench/Lit";
        SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
        for (const char* mode : lightModes)
        {
            // Fetched anew for each mode, since adding the next pass may move the earlier ones.
            SerializedPass& pass = subShader.m_Passes.emplace_back();
            pass.m_State.m_Name = mode;
            pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::FindTagID(mode);
            // 0x6 is binary 110: bits 1 and 2, matching the two program slots filled below. The
            // mask and the slots have to change together.
            pass.m_ProgramMask = 0x6;
            pass.m_Programs[1].m_SubPrograms.emplace_back();
            pass.m_Programs[2].m_SubPrograms.emplace_back();
        }
        // Comes after the loop so that the build sees all the passes.
        shader.EnsureBuilt();
        return shader;
    }

    // Holds what both benchmarks share. The nodes in the snapshot point into nodeMaterials and the
    // engine is given a raw pointer to device, so a Scene has to stay alive and in place while
    // anything renders.
    struct Scene
    {
        TestPlatformCalls platform;
        std::unique_ptr<BenchDevice> device;
        Camera* camera = nullptr;
        CameraStackRenderingState stack;
        CullResults results;
        RenderSceneSnapshot* snapshot = nullptr;
        Material* material = nullptr;
        std::vector<SharedMaterialData*> acquired;
        // Sized once, before the nodes take addresses into it; growing it later would leave their
        // materials pointers dangling.
        std::vector<RenderNodeMaterial> nodeMaterials;
        // -1 equals no real light count, so the first SetLights call fills the lists.
        int lightCount = -1;

        Scene()
        {
            // Types are registered before the first CreateObjectFromCode or CreateGameObject call
            // below, which need them.
            StartObjectModel([] {
                RegisterMiscTypes();
                RegisterGameCodeTypes();
                RegisterShaderTypes();
                RegisterTextureClasses();
                Mesh::RegisterClass();
                MeshFilter::RegisterClass();
                Sprite::RegisterClass();
                RegisterRendererTypes();
                RegisterCameraTypes();
            });
            CreateJobQueue("Job", "Worker", 1);
            platform.screenWidth = 1136;
            platform.screenHeight = 640;
            device = std::make_unique<BenchDevice>();
            SetGfxDevice(device.get());
            ShaderPassContext::CreateGlobal();
            // Capabilities are written by hand for the null device. The 2,048 limit leaves room
            // for targets of the full 1136 x 640 screen, and the three formats are marked as
            // usable for sampling, filtering and rendering.
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTargets = 8;
            caps.hasRenderToDepthTexture = true;
            caps.maxRenderTextureSize = 2048;
            caps.npotSupport = NPOTSupport::kFull;
            caps.defaultFormat = kFormatRGBA8_UNorm;
            for (uint32_t format : { kFormatRGBA8_UNorm, kFormatD24_UNorm_S8_UInt, kFormatRGB10A2_UNorm })
                caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;

            GraphicsSettings& graphics = *CreateObjectFromCode<GraphicsSettings>();
            SetManagerBySlot(ManagerContext::kGraphicsSettings, &graphics);
            // This shader, with two passes of its own, is for the lighting step; the objects' own
            // shader is made separately below.
            BuiltinShaderSettings& deferred = graphics.GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading);
            deferred.m_Mode = 1;
            deferred.m_Shader = PPtr<Shader>(&MakeShader({ "ALWAYS", "ALWAYS" }));
            QualitySettings& quality = *CreateObjectFromCode<QualitySettings>();
            SetManagerBySlot(ManagerContext::kQualitySettings, &quality);
            // Set on all levels, so it doesn't matter which is current. 64 equals the largest
            // light count benchmarked; a lower value could leave the forward path with fewer
            // per-pixel lights than the deferred path, and the two would no longer do comparable
            // work.
            for (QualitySetting& level : quality.GetLevels())
                level.pixelLightCount = 64;

            // One material serves both paths: the first two passes are for forward rendering, the
            // third for the G-buffer.
            material = Material::CreateMaterial(MakeShader({ "FORWARDBASE", "FORWARDADD", "DEFERRED" }), 0);
            GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
            cameraObject.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, -20.0f));
            camera = static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
            stack.InitForSingleCamera(*camera);
            GetRenderManager().SetCurrentCamera(camera, &stack);

            // The cull results are filled in by hand, here and in SetLights, so the time for
            // culling is not part of either benchmark.
            results.sceneCullingParameters.cullLights = 1;
            snapshot = results.GetOrCreateRenderSceneSnapshot();
            RenderNodeQueue& queue = snapshot->queues[0];
            dynamic_array<RenderNode>& nodes = queue.GetNodes();
            nodeMaterials.resize(kObjects);
            // Leaves the new nodes as raw memory, which is why each is zeroed before its fields
            // are set.
            nodes.resize_uninitialized(kObjects);
            for (int i = 0; i < kObjects; ++i)
            {
                RenderNode& node = nodes[size_t(i)];
                // Clears the fields not assigned below; without it they would hold leftover
                // memory.
                std::memset(static_cast<void*>(&node), 0, sizeof(node));
                // A 16 x 16 grid in the plane z = 0, one unit apart. Object 37 has column 5 and
                // row 2 and lands at (-3, -6, 0); the last, 255, at (7, 7, 0).
                node.worldMatrix.SetTranslate(Vector3f(float(i % 16) - 8.0f, float(i / 16) - 8.0f, 0.0f));
                node.worldAABB = AABB(node.worldMatrix.GetPosition(), Vector3f(0.5f, 0.5f, 0.5f));
                // The same key for all objects, so the key alone gives the sort nothing to
                // separate them by.
                node.sortKey = 0x80008000u;
                node.sortingGroupWord = kNoSortingGroup;
                node.lightmapIndex = node.lightmapIndexDynamic = 0xFFFF;
                node.draw = &CountDraw;
                nodeMaterials[size_t(i)] = RenderNodeMaterial{ material->AcquireSharedMaterialData(), -1 };
                acquired.push_back(nodeMaterials[size_t(i)].sharedData);
                node.materials = &nodeMaterials[size_t(i)];
                node.materialCount = 1;
            }
            // The nodes were written straight into the queue's array, so the queue is told their
            // number separately, once all are filled.
            queue.SetNodeCount(kObjects);
        }

        // count point lights, each listed for every object.
        void SetLights(int count)
        {
            // Repeated runs with the same count keep the lists they already have.
            if (count == lightCount)
                return;
            lightCount = count;
            // Drops the previous lights first; otherwise going from 1 light to 16 would leave 17
            // in the list.
            results.activeLights.Release();
            for (int i = 0; i < count; ++i)
            {
                SharedLightData* record = SharedLightData::Create(kMemDefault);
                // Rows of eight, two units apart, one unit from the objects on the camera's side.
                // Light 10 has column 2 and row 1 and lands at (-4, -6, -1).
                const Vector3f position(float(i % 8) * 2.0f - 8.0f, float(i / 8) * 2.0f - 8.0f, -1.0f);
                Matrix4x4f localToWorld, worldToLocal;
                localToWorld.SetTR(position, Quaternionf::identity);
                Matrix4x4f::Invert_Affine(localToWorld, worldToLocal);
                record->SetTransform(localToWorld, worldToLocal);
                record->m_Type = kLightPoint;
                // Reaches all the objects: the widest gap, from the light at (-8, -8, -1) to the
                // object at (7, 7, 0), is about 21.2 units.
                record->m_Range = 30.0f;
                record->m_RenderMode = 1;
                // Called once transform, type and range are set, so that whatever it precomputes
                // uses their final values.
                record->Precalc(false);
                // Repeats type, mode, position and range from the record; the two copies must
                // agree.
                ActiveLight entry;
                entry.light = record;
                entry.type = kLightPoint;
                entry.renderMode = 1;
                entry.cullingMask = ~0u;
                entry.position = position;
                entry.range = 30.0f;
                entry.onScreen = 1;
                // Set by hand, as no culling works them out. For the near plane they fit the
                // layout: the light farthest from the camera at z = -20 is about 22.1 units away,
                // within its range of 30.
                entry.crossesNearPlane = entry.crossesFarPlane = 1;
                results.activeLights.lights.push_back(entry);
            }
            // The snapshot has its own light list, so it is refreshed after the loop. The
            // candidates below refer to lights by their index in this order.
            snapshot->activeLights.CopyFrom(results.activeLights);
            PerObjectLightCullingOutput& lists = snapshot->perObjectLights;
            lists.lightCandidates.clear();
            lists.nodeLightOffsets.clear();
            for (int n = 0; n < kObjects; ++n)
            {
                // Object n's candidates run from offset n up to offset n + 1. With 16 lights the
                // offsets are 0, 16, 32 and so on, so object 2 owns entries 32 to 47.
                lists.nodeLightOffsets.push_back(int32_t(lists.lightCandidates.size()));
                // The second value falls from count to 1, so the candidates are already in
                // descending order without ties.
                for (int l = 0; l < count; ++l)
                    lists.lightCandidates.push_back(LightCandidate{ l, float(count - l) });
            }
            // The closing offset, number 257 for 256 objects, gives the last object's range its
            // end.
            lists.nodeLightOffsets.push_back(int32_t(lists.lightCandidates.size()));
        }

        // Runs inside the timed loop of both benchmarks, so its cost is in both results. The
        // pointers are set first because the two calls at the end work from the context.
        void InitContext(RenderLoopContext& context)
        {
            context.camera = camera;
            context.cullResults = &results;
            context.snapshot = snapshot;
            context.queue = &snapshot->queues[0];
            SetupRenderLoopCameraParams(context, false);
            BuildRenderObjectEntries(context);
        }
    };

    // Never deleted, so the device and the engine objects stay valid until the process exits.
    Scene& GetScene()
    {
        static Scene* scene = new Scene();
        return *scene;
    }

    void Deferred(benchmark::State& state)
    {
        Scene& scene = GetScene();
        scene.SetLights(int(state.range(0)));
        s_Draws = 0;
        for (auto _ : state)
        {
            RenderLoopContext context(kMemTempJobAlloc);
            scene.InitContext(context);
            dynamic_array<RenderObjectEntry> forward(kMemTempJobAlloc);
            DeferredShadingOutput out;
            RenderDeferredShading(context, context.opaque, forward, scene.results, out);
            benchmark::DoNotOptimize(out.depth);
        }
        // Total draws divided by iterations; a change here means the amount of work changed, not
        // just its speed.
        state.counters["objectDraws"] = benchmark::Counter(double(s_Draws), benchmark::Counter::kAvgIterations);
    }

    void Forward(benchmark::State& state)
    {
        Scene& scene = GetScene();
        scene.SetLights(int(state.range(0)));
        s_Draws = 0;
        for (auto _ : state)
        {
            RenderLoopContext context(kMemTempJobAlloc);
            scene.InitContext(context);
            DoForwardShaderRenderLoop(context, context.opaque, true, false, true, 0);
        }
        // If each pass calls CountDraw once per object, 16 lights give 256 x (1 + 16) = 4,352.
        state.counters["objectDraws"] = benchmark::Counter(double(s_Draws), benchmark::Counter::kAvgIterations);
    }
}

// Both paths take the same light counts, so results pair up by argument. A count above 64 also
// needs a higher pixelLightCount in Scene.
BENCHMARK(Deferred)->Name("DeferredLighting/project")->Arg(1)->Arg(16)->Arg(64);
BENCHMARK(Forward)->Name("DeferredLighting/peer-forward")->Arg(1)->Arg(16)->Arg(64);
