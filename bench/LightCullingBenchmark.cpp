// Light culling for one camera: 1,000 and 10,000 listed point lights culled (gather, culling
// jobs, finish) with one worker and with every core, beside a direct loop that does the same
// work on one thread: it reads the same light records (a flat array of them in list order, as
// the light list holds them), keeps those the camera's layers and their intensity let through,
// tests the same spheres against the view planes, projects each kept light's cube to its screen
// rectangle (the eight corners; a cube reaching behind the camera takes the whole screen where
// the culling clips it) and writes the same entries, each holding a reference on its record
// that the next round gives back, as the culling's results do. Per-object light culling of
// 10,000 nodes and 32 lights beside a direct double loop doing the layer, sphere-box and
// importance work and the per-node sort.

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/Rendering/Culling/PerObjectLightCulling.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Culling/LightCulling.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // Measures two culling steps, each as engine jobs and as a plain loop on the calling thread.
    // One lazily built world holds the lights, the camera matrix and the job queue; its Prepare
    // must run before engine jobs are scheduled, since it lists the wanted lights and creates the
    // queue. A second scene, which builds the world first, holds hand-made light records and
    // render nodes for the per-object step. The engine versions schedule, wait on a fence and then
    // read the results. Each version reports how many entries or candidates it produced, so a
    // difference in the work done shows beside the times.
    constexpr int kMaxLights = 10000;
    constexpr uint32_t kNodes = 10000;
    constexpr int kObjectLights = 32;

    // The registrations at the end of the file call this during static initialization, before the
    // world exists, so it must not depend on anything the world starts.
    int AllWorkers()
    {
        return ComputeJobWorkerCount(-1, IPhoneGetProcessorCount());
    }

    // The scene for the camera culling, along with a note of its current setup. The value -1 in
    // listed and workers means not set yet, so the first Prepare with real counts does both steps.
    struct World
    {
        std::vector<Light*> lights;
        // The same lights' records as a flat array in list order, for the direct loop.
        std::vector<const SharedLightData*> records;
        Matrix4x4f worldToClip;
        Plane planes[6];
        int listed = -1;
        int workers = -1;

        World()
        {
            StartObjectModel([] {
                RegisterMiscTypes();
                RegisterGameCodeTypes();
                RegisterShaderTypes();
                RegisterTextureClasses();
                RegisterRendererTypes();
                RegisterCameraTypes();
            });
            // A camera at the origin looking down +z.
            Matrix4x4f projection, flip;
            projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f);
            // The projection is combined with a z flip so that points with positive z come out in
            // front of the camera.
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            MultiplyMatrices4x4(projection, flip, worldToClip);
            ExtractProjectionPlanes(worldToClip, planes);
            Random random;
            random.SetSeed(42);
            for (int i = 0; i < kMaxLights; ++i)
            {
                GameObject& gameObject = GameObjectUtility::CreateGameObject("Light", true, "Transform", "Light", nullptr);
                // With floats from 0 to 1 this spreads the lights over x -150 to 150, y -100 to
                // 100 and z -20 to 180, so some lie behind the camera or outside its view and the
                // plane test has lights to drop.
                const Vector3f position((random.GetFloat() * 2.0f - 1.0f) * 150.0f, (random.GetFloat() * 2.0f - 1.0f) * 100.0f, random.GetFloat() * 200.0f - 20.0f);
                gameObject.GetTransformPtr()->SetPosition(position);
                Light& light = *static_cast<Light*>(gameObject.FindComponentByExactType(Light::GetTypeStatic()));
                const float range = 1.0f + random.GetFloat() * 9.0f;
                light.GetWritableLightData().m_Range = range;
                light.Precompute();
                lights.push_back(&light);
                // The record is fetched after the range is written and Precompute has run, so the
                // direct loop sees the finished data. The pointer is kept for the whole run, so
                // later code must not make the light switch to another record.
                records.push_back(&light.GetLightData());
            }
            GetLightManager().UpdateChangedLights();
        }

        // Brings the world to the wanted light and worker counts and does nothing for a count that
        // already matches, so runs may come in any order. Both benchmarks that use it call it
        // before their timed loop.
        void Prepare(int count, int workerCount)
        {
            if (count != listed)
            {
                for (int i = 0; i < kMaxLights; ++i)
                    lights[size_t(i)]->SetEnabled(i < count);
                // Passes the enable changes on to the manager now, so that this work does not fall
                // into the first timed round.
                GetLightManager().UpdateChangedLights();
                listed = count;
            }
            if (workerCount != workers)
            {
                // A queue exists only once workers has been set; the old one has to go before one
                // of another size is created.
                if (workers >= 0)
                    DestroyJobQueue();
                CreateJobQueue("Job", "Worker", workerCount);
                workers = workerCount;
            }
        }
    };

    // The world is allocated and never deleted, so its light and record pointers stay usable until
    // the process ends and no destructor runs at exit.
    World& GetWorld()
    {
        static World* world = new World();
        return *world;
    }

    // Times the engine's culling, including the setup and destruction of a fresh CullResults in
    // each round. The first argument is the light count, the second the worker count.
    void CullLightsProject(benchmark::State& state)
    {
        World& world = GetWorld();
        world.Prepare(int(state.range(0)), int(state.range(1)));
        size_t entries = 0;
        for (auto _ : state)
        {
            CullResults results;
            SceneCullingParameters& parameters = results.sceneCullingParameters;
            std::memcpy(parameters.cullingPlanes, world.planes, sizeof(world.planes));
            parameters.cullingPlaneCount = 6;
            parameters.cullingMask = ~0u;
            parameters.sceneCullingMask = ~0ull;
            parameters.cullLights = 1;
            parameters.renderingPath = 1;
            parameters.camera.worldToClip = world.worldToClip;
            parameters.camera.viewDirection = Vector3f(0.0f, 0.0f, 1.0f);
            parameters.camera.nearClip = 0.3f;
            parameters.camera.farClip = 1000.0f;
            parameters.camera.shadowCullPlanes[5] = world.planes[5];
            // Derives the light culling's camera data from the parameters, so every field above
            // must be set by now.
            FillLightCullingCameraData(parameters, results.GetOrCreateLightCullingCamera());
            ScheduleLightCulling(results, JobFence());
            // The jobs are still filling the results until this fence completes; reading the entry
            // count earlier would race with them.
            SyncFence(results.lightCullingFinishFence);
            entries = results.activeLights.lights.size();
            benchmark::DoNotOptimize(entries);
        }
        state.counters["entries"] = double(entries);
    }

    // The single-threaded counterpart. It leaves the worker argument unread, so both worker
    // settings of one light count time the same work.
    void CullLightsLoop(benchmark::State& state)
    {
        World& world = GetWorld();
        const size_t count = size_t(state.range(0));
        // The lights the culling finds listed are the first count records, in list order.
        const SharedLightData* const* records = world.records.data();
        const float* m = world.worldToClip.m_Data;
        std::vector<ActiveLight> entries;
        // Room for every light up front, and clear() keeps the capacity, so no timed round
        // reallocates.
        entries.reserve(count);
        for (auto _ : state)
        {
            // Gives back the previous round's references inside the timed part; in the first round
            // the list is empty.
            for (const ActiveLight& entry : entries)
                entry.light->Release();
            entries.clear();
            for (size_t k = 0; k < count; ++k)
            {
                const SharedLightData& light = *records[k];
                // The all-ones mask stands for a camera that sees all layers, so only a light with
                // an empty mask fails it. The negated comparison also drops an intensity that is
                // not a number.
                if ((uint32_t(light.m_CullingMask) & ~0u) == 0 || !(light.m_Intensity >= 0.001f))
                    continue;
                const Vector3f center = light.m_LocalToWorld.GetPosition();
                const float radius = light.m_Range;
                const float d = DistanceBehindPlanes(center, world.planes, 6);
                // A light is kept up to one radius past the edge of its sphere. With radius 10, d
                // = 5 is on screen, d = 15 is kept as off screen and d = 20 is dropped.
                if (d >= 2.0f * radius)
                    continue;
                light.AddRef();
                ActiveLight& entry = entries.emplace_back();
                entry.light = &light;
                entry.type = light.m_Type;
                entry.cullingMask = uint32_t(light.m_CullingMask);
                entry.renderMode = light.m_RenderMode;
                entry.bakingOutput = light.m_BakingOutput;
                entry.cookieDescription = light.m_CookieDescription;
                entry.brightness = light.m_Intensity * (0.3f * light.m_Color.r + 0.59f * light.m_Color.g + 0.11f * light.m_Color.b);
                entry.position = center;
                entry.range = radius;
                entry.boundingSphere = Vector4f(center.x, center.y, center.z, radius);
                entry.bounds = AABB(center, Vector3f(radius, radius, radius));
                // Off-screen entries keep this empty rectangle.
                entry.screenRects[0] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
                if (d < radius)
                {
                    // The limits start inverted so that corners can only widen them. A cube wholly
                    // to the right, with x from 1.2 to 1.5, ends with both limits at 1 and so a
                    // width of 0.
                    float minX = 1.0f, minY = 1.0f, maxX = -1.0f, maxY = -1.0f;
                    bool behind = false;
                    for (int corner = 0; corner < 8; ++corner)
                    {
                        // The three bits of corner pick the sides: corner 5 is +x, -y, +z.
                        const float x = center.x + (corner & 1 ? radius : -radius), y = center.y + (corner & 2 ? radius : -radius),
                                    z = center.z + (corner & 4 ? radius : -radius);
                        const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
                        // Dividing by a w of zero or less would give a meaningless screen
                        // position. The limits gathered so far are then ignored, so the loop can
                        // stop early.
                        if (w <= 0.0f)
                        {
                            behind = true;
                            break;
                        }
                        const float cx = (m[0] * x + m[4] * y + m[8] * z + m[12]) / w;
                        const float cy = (m[1] * x + m[5] * y + m[9] * z + m[13]) / w;
                        minX = std::min(minX, cx);
                        maxX = std::max(maxX, cx);
                        minY = std::min(minY, cy);
                        maxY = std::max(maxY, cy);
                    }
                    minX = std::max(minX, -1.0f);
                    minY = std::max(minY, -1.0f);
                    maxX = std::min(maxX, 1.0f);
                    maxY = std::min(maxY, 1.0f);
                    // Maps -1..1 to 0..1: limits of -0.5 and 0.5 give a start of 0.25 and a width
                    // of 0.5.
                    entry.screenRects[0] = behind ? Rectf(0.0f, 0.0f, 1.0f, 1.0f) : Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
                    entry.onScreen = 1;
                    entry.fade = 1.0f;
                }
                else
                {
                    entry.offScreen = 1;
                    // Falls from 1 at one radius behind the planes to 0 at two: radius 10 and d =
                    // 15 give 0.5.
                    entry.fade = 1.0f - (d - radius) / radius;
                }
            }
            benchmark::DoNotOptimize(entries.data());
        }
        state.counters["entries"] = double(entries.size());
        // The last round has no successor to release its references, so they are given back here.
        for (const ActiveLight& entry : entries)
            entry.light->Release();
    }

    // 32 on-screen point lights over 10,000 nodes in a 100-unit cube.
    struct ObjectScene
    {
        // Holds the records this scene creates. They are not released, as the scene lives until
        // the process ends and its active lights refer to them.
        std::vector<SharedLightData*> records;
        ActiveLights lights;
        std::vector<RenderNode> nodes;
        PerObjectLightCullingOutput output;

        ObjectScene()
        {
            // The world's constructor starts the object model and registers the types, which has
            // to happen before anything is created here.
            GetWorld();
            Random random;
            random.SetSeed(7);
            const auto place = [&] { return Vector3f(random.GetFloat() * 100.0f, random.GetFloat() * 100.0f, random.GetFloat() * 100.0f); };
            LightCullingCameraData camera;
            camera.farPlane = 1000.0f;
            LightCullingView view;
            view.forwardPlane = Plane(Vector3f(0.0f, 0.0f, 1.0f), 0.0f);
            view.farPlane = 1000.0f;
            const Rectf rects[2] = { Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f) };
            for (int i = 0; i < kObjectLights; ++i)
            {
                SharedLightData* record = SharedLightData::Create(kMemDefault);
                const Vector3f position = place();
                Matrix4x4f localToWorld, worldToLocal;
                localToWorld.SetTranslate(position);
                worldToLocal.SetTranslate(-position);
                record->SetTransform(localToWorld, worldToLocal);
                record->m_Range = 10.0f + random.GetFloat() * 20.0f;
                // Bit 0 is forced on, so no light has an empty mask and nodes on layer 0 accept
                // every light; the other layers match at random.
                record->m_CullingMask = int32_t(random.Get() | 1u);
                records.push_back(record);
                SetupLocalActiveLight(view, camera, rects, false, true, *record, Vector4f(position.x, position.y, position.z, record->m_Range),
                                      lights.lights.emplace_back(), 1.0f);
            }
            // The list is filled by hand here, so the count of on-screen point lights must be set
            // to match it.
            lights.onScreenCounts[kActivePoint] = kObjectLights;
            nodes.resize(kNodes);
            for (RenderNode& node : nodes)
            {
                // Clears every field of the node, so those not set below are zero and not
                // leftovers. The cast to void* tells the compiler that overwriting the class's
                // bytes is intended.
                std::memset(static_cast<void*>(&node), 0, sizeof(node));
                const Vector3f center = place();
                node.worldMatrix.SetTranslate(center);
                node.worldAABB = AABB(center, Vector3f(1.0f, 1.0f, 1.0f));
                node.localAABB = AABB(Vector3f::zero, Vector3f(1.0f, 1.0f, 1.0f));
                node.layer = random.Get() % 8;
                node.lightmapIndex = 0xFFFF;
            }
        }
    };

    ObjectScene& GetObjectScene()
    {
        static ObjectScene* scene = new ObjectScene();
        return *scene;
    }

    // Times schedule and wait together, reusing one output object across rounds.
    void PerObjectProject(benchmark::State& state)
    {
        ObjectScene& scene = GetObjectScene();
        // Passing the current listed value leaves the lights alone, even while it is still -1, and
        // only makes sure the queue has all workers.
        GetWorld().Prepare(GetWorld().listed, AllWorkers());
        for (auto _ : state)
        {
            PerObjectLightCulling::Schedule(1, scene.nodes.data(), kNodes, scene.lights, scene.output);
            SyncFence(scene.output.fence);
            benchmark::DoNotOptimize(scene.output.lightCandidates.data());
        }
        state.counters["candidates"] = double(scene.output.lightCandidates.size());
    }

    // Builds one flat candidate array plus offsets: the candidates of node n lie from offsets[n]
    // up to offsets[n + 1]. If node 0 has three and node 1 none, the offsets begin 0, 3, 3.
    void PerObjectLoop(benchmark::State& state)
    {
        ObjectScene& scene = GetObjectScene();
        std::vector<LightCandidate> candidates;
        std::vector<int32_t> offsets(kNodes + 1);
        // Five per node is a starting size, not a limit; once grown, the vector keeps its capacity
        // for later rounds.
        candidates.reserve(size_t(kNodes) * 5);
        const ActiveLight* lights = scene.lights.lights.data();
        for (auto _ : state)
        {
            candidates.clear();
            for (uint32_t n = 0; n < kNodes; ++n)
            {
                const RenderNode& node = scene.nodes[n];
                offsets[n] = int32_t(candidates.size());
                const uint32_t layerBit = 1u << node.layer;
                const Vector3f p = node.worldAABB.GetCenter();
                for (int l = 0; l < kObjectLights; ++l)
                {
                    const ActiveLight& light = lights[l];
                    if ((light.cullingMask & layerBit) == 0 || !BoxSphereOverlap(node.worldAABB, Sphere(light.position, light.range)))
                        continue;
                    const float d2 = SqrMagnitude(p - light.position);
                    // At the light's center the importance equals the brightness, at a fifth of
                    // the range it is half, and at the full range 1/26.
                    candidates.push_back(LightCandidate{ l, light.brightness / (1.0f + 25.0f * d2 / (light.range * light.range)) });
                }
                // Sorts just this node's part, strongest first. The start is an offset and not a
                // saved iterator, because push_back may have moved the array.
                std::sort(candidates.begin() + offsets[n], candidates.end(),
                          [](const LightCandidate& a, const LightCandidate& b) { return a.importance > b.importance; });
            }
            // Closes the last node's part, which is why offsets has kNodes + 1 elements.
            offsets[kNodes] = int32_t(candidates.size());
            benchmark::DoNotOptimize(candidates.data());
        }
        state.counters["candidates"] = double(candidates.size());
    }
}

// Arguments are light count, then worker count. Wall time is used because the calling thread's CPU
// time would leave out work done on the workers.
BENCHMARK(CullLightsProject)->Name("LightCulling/project")->ArgsProduct({ { 1000, 10000 }, { 1, AllWorkers() } })->UseRealTime();
BENCHMARK(CullLightsLoop)->Name("LightCulling/peer-directloop")->ArgsProduct({ { 1000, 10000 }, { 1, AllWorkers() } })->UseRealTime();
BENCHMARK(PerObjectProject)->Name("PerObjectLights/project")->UseRealTime();
BENCHMARK(PerObjectLoop)->Name("PerObjectLights/peer-directloop")->UseRealTime();
