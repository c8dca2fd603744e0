// Shadow-caster culling of 10,000 and 100,000 scene nodes: a directional light with 4 cascades
// (its caster planes, the caster jobs, the split masks of its casters) and 8 point
// lights (planes, jobs, each light's range, the cube-face masks of its casters), with every
// core, beside a direct loop on one thread over the same nodes doing the same candidate,
// caster, box-plane and range tests and the same masks.

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingFilters.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Shadows/ShadowCasterSplits.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
    // Upper bound for the node counts passed with Arg below: Prepare hands out the first count
    // nodes without checking count against the vectors.
    constexpr int kMaxNodes = 100000;
    // Prepare lists the point lights one by one, so a change here needs the same change in that
    // list.
    constexpr int kPointLights = 8;

    // The least a renderer needs to stand behind a node. The direct loops only test its pointer
    // for null and take the layer from the node, not from GetLayer.
    class BenchRenderer final : public BaseRenderer
    {
    public:
        BenchRenderer() : BaseRenderer(kRendererMesh) {}
        int32_t GetLayer() const override { return 0; }
        int32_t GetMaterialCount() const override { return 0; }
        int32_t GetMaterialID(int32_t) const override { return 0; }
    };

    // The input shared by all four benchmarks, built once and then only read, apart from the
    // reference counts of the lights. nodes and bounds run in parallel: index i means the same
    // object in both, and the caster lists refer to objects by that index.
    struct Scene
    {
        // Owns the renderers that the nodes point to with raw pointers. Each one is allocated on
        // its own, so growth of the vector does not move it.
        std::vector<std::unique_ptr<BenchRenderer>> renderers;
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        SharedLightData* sun = nullptr;
        SharedLightData* points[kPointLights] = {};
        ShadowSplitDescription splits[4];
        ShadowLightFrame frame;
        Matrix4x4f faceViews[6], faceProjections[6];

        Scene()
        {
            // The object model and its types come up before the first renderer or light is made,
            // and the job queue before any culling is scheduled.
            StartObjectModel([] {
                RegisterMiscTypes();
                RegisterGameCodeTypes();
                RegisterShaderTypes();
                RegisterTextureClasses();
                RegisterRendererTypes();
                RegisterCameraTypes();
            });
            CreateJobQueue("Job", "Worker", -1);
            Random random;
            // A fixed seed gives the same random sequence in each run, so results from different
            // runs describe the same scene.
            random.SetSeed(77);
            // Stretches a value from 0..1 to -1..1: 0.25 becomes -0.5.
            const auto signedFloat = [&] { return random.GetFloat() * 2.0f - 1.0f; };
            for (int i = 0; i < kMaxNodes; ++i)
            {
                renderers.emplace_back(new BenchRenderer());
                SceneNode node;
                node.renderer = renderers.back().get();
                node.layer = random.Get() % 8;
                // A value of 0 leaves lodWord at zero, which fails the shadow-casting test, so
                // about one node in four is no caster whatever its position.
                node.lodWord = (random.Get() % 4) << SceneNode::kShadowCastingShift;
                nodes.push_back(node);
                // Centres lie within 200 of the origin in x and 30 in y. In z they run from -300
                // to 100, so about three quarters are in front of the camera, which looks down -z,
                // and the rest are behind it, where a caster can still throw a shadow into view.
                bounds.push_back(AABB(Vector3f(signedFloat() * 200.0f, signedFloat() * 30.0f, signedFloat() * 200.0f - 100.0f),
                                      Vector3f(0.5f + random.GetFloat() * 2.0f, 0.5f + random.GetFloat() * 4.0f, 0.5f + random.GetFloat() * 2.0f)));
            }
            // The four components have a squared length of 1.0125, so they must be normalized
            // before they can serve as a rotation.
            const Quaternionf tilt = Normalize(Quaternionf(0.4f, 0.2f, 0.05f, 0.9f));
            sun = MakeLight(kLightDirectional, Vector3f::zero, tilt);
            // z falls between -10 and -90, which puts the point lights in front of the camera and
            // within its shadow distance of 100.
            for (int i = 0; i < kPointLights; ++i)
                points[i] = MakeLight(kLightPoint, Vector3f(signedFloat() * 40.0f, signedFloat() * 10.0f, -10.0f - random.GetFloat() * 80.0f), Quaternionf(0, 0, 0, 1));
            // Five distances bound four cascades: the far end of one is the near end of the next,
            // with no gap between them.
            const float distances[5] = { 0.3f, 8.0f, 20.0f, 45.0f, 100.0f };
            for (int j = 0; j < 4; ++j)
            {
                splits[j].enabled = 1;
                splits[j].nearDistance = distances[j];
                splits[j].farDistance = distances[j + 1];
                const float middle = (distances[j] + distances[j + 1]) * 0.5f;
                splits[j].sphereCenter = Vector3f(0, 0, -middle);
                // Half the depth of the cascade plus 0.6 of its middle distance, so the spheres
                // widen with distance as the view does. For the first cascade the middle is 4.15
                // and the radius 3.85 + 2.49 = 6.34; for the last, 72.5 and 27.5 + 43.5 = 71.
                splits[j].sphereRadius = (distances[j + 1] - distances[j]) * 0.5f + middle * 0.6f;
            }
            // The axes are read from the matrix of the sun, so the sun must exist by now. The
            // direct loop also passes frame.z as the light direction when it builds the caster
            // planes.
            frame.z = sun->m_LocalToWorld.GetAxisZ();
            frame.x = sun->m_LocalToWorld.GetAxisX();
            frame.y = sun->m_LocalToWorld.GetAxisY();
            const Vector3f forwards[6] = { Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1) };
            for (int j = 0; j < 6; ++j)
            {
                // For the two y faces the usual up vector would be parallel to the view direction;
                // the cross product would then be zero and right could not be normalized.
                const Vector3f up = j == 2 || j == 3 ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
                const Vector3f right = Normalize(Cross(forwards[j], up));
                faceViews[j].SetIdentity();
                // The third axis is the negated forward because a view looks down its own -z. For
                // the +z face, right comes out as (-1, 0, 0) and the recomputed up as (0, 1, 0).
                faceViews[j].SetBasisTransposed(right, Cross(right, forwards[j]), -forwards[j]);
                // A 90 degree field of view with an aspect of 1 makes the six faces meet at their
                // edges and cover all directions. The far distance of 40 lies beyond the light
                // range of 25.
                faceProjections[j].SetPerspective(90.0f, 1.0f, 0.05f, 40.0f);
            }
        }

        static SharedLightData* MakeLight(int type, const Vector3f& position, const Quaternionf& rotation)
        {
            SharedLightData* light = SharedLightData::Create(kMemDefault);
            light->m_Type = type;
            light->m_Range = 25.0f;
            light->m_Shadows.m_Type = 1;
            // Both matrices come from the same position and rotation, so they are inverses of each
            // other, as the two arguments of SetTransform must be.
            Matrix4x4f localToWorld, worldToLocal;
            localToWorld.SetTR(position, rotation);
            worldToLocal.SetTRInverse(position, rotation);
            light->SetTransform(localToWorld, worldToLocal);
            return light;
        }

        // The cull record of a camera at the origin looking down -z (fov 60, near 0.3, far 300,
        // shadows to 100) over the first count nodes.
        void Prepare(CullResults& results, RendererCullList& list, int count) const
        {
            // Nothing is copied: list points into the vectors of the scene and p keeps the address
            // of list, so both must stay in place while results is being culled.
            list.nodes = nodes.data();
            list.bounds = bounds.data();
            list.count = size_t(count);
            SceneCullingParameters& p = results.sceneCullingParameters;
            p.renderers = &list;
            p.rendererCount = 1;
            // All 32 layer bits are set, so no layer is masked out. That is why the direct loops
            // get by with a check that the layer is below 32.
            p.cullingMask = ~0u;
            p.cullShadowCasters = 1;
            p.lodParameters.fieldOfView = 60.0f;
            Matrix4x4f projection;
            projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 300.0f);
            // The camera sits at the origin without rotation, so world space equals view space and
            // the projection alone takes world to clip.
            p.camera.worldToClip = projection;
            p.camera.cullingMatrix = projection;
            Matrix4x4f::Invert_Full(projection, p.camera.clipToWorld);
            p.camera.viewDirection = Vector3f(0, 0, -1);
            p.camera.nearClip = 0.3f;
            p.camera.farClip = 300.0f;
            ExtractProjectionPlanes(projection, p.cullingPlanes);
            p.cullingPlaneCount = 6;
            // Reads the parameters filled in above, so it has to come after the camera matrices
            // and the planes. It fills the shadow record from which the direct loops take their
            // frustum planes, position and far factor.
            SetupShadowCullData(p, nullptr, &results, true, results.GetOrCreateShadowCullData(), 100.0f);
            results.activeLights.lights.reserve(1 + kPointLights);
            // The order fixes the light indices used by the benchmarks: the sun is 0 and point
            // light i is 1 + i.
            for (SharedLightData* light : { sun, points[0], points[1], points[2], points[3], points[4], points[5], points[6], points[7] })
            {
                // The scene's lights go into the results of every benchmark, so each entry counts
                // its own hold on the light.
                light->AddRef();
                ActiveLight& entry = results.activeLights.lights.emplace_back();
                entry.light = light;
                entry.type = light->m_Type;
            }
        }
    };

    Scene& GetScene()
    {
        // Built on the first call and never deleted. The benchmarks call this before their timed
        // loops, so the construction is not measured.
        static Scene* scene = new Scene();
        return *scene;
    }

    // The caster boxes of a light's list, for its masks.
    void CollectCasters(const Scene& scene, const VisibleIndexList& list, std::vector<AABB>& boxes)
    {
        // clear keeps the capacity, so later iterations refill the vector without allocating. Box
        // i belongs to entry i of the list, and mask i later belongs to box i.
        boxes.clear();
        for (int32_t i = 0; i < list.count; ++i)
            boxes.push_back(scene.bounds[size_t(list.indices[i])]);
    }

    void DirectionalProject(benchmark::State& state)
    {
        Scene& scene = GetScene();
        CullResults results;
        RendererCullList list;
        scene.Prepare(results, list, int(state.range(0)));
        std::vector<AABB> boxes;
        std::vector<uint8_t> masks;
        size_t casters = 0;
        for (auto _ : state)
        {
            // Drops the light of the previous iteration, so that the list again holds just one
            // entry and index 0 below is the freshly culled one.
            results.ReleaseShadowedLights();
            results.shadowedLights.reserve(1);
            AppendShadowedLight(results.shadowedLights, 0);
            CullDirectionalShadowCasters(1, results);
            ShadowedLightCullData& shadowed = results.shadowedLights[0];
            // The caster jobs write visible[0], so the list may be read only after this wait.
            SyncFence(shadowed.doneFence);
            CollectCasters(scene, shadowed.visible[0], boxes);
            // The masks are written through a bare pointer, one byte per box, so the buffer must
            // have its size before the call. Four cascades fit in the bits of a byte.
            masks.resize(boxes.size());
            PrepareSplitCasterCulling(masks.data(), boxes.data(), int(boxes.size()), scene.splits, 4, scene.frame, *results.shadowCullData, true);
            casters = boxes.size();
            benchmark::DoNotOptimize(masks.data());
        }
        // The caster count of the last iteration. The direct loop reports the same counter, which
        // shows whether both sides found equally many casters.
        state.counters["casters"] = double(casters);
    }

    // The same tests in one loop: candidate and caster bits, the camera's planes moved into
    // caster planes, then the masks.
    void DirectionalLoop(benchmark::State& state)
    {
        Scene& scene = GetScene();
        CullResults results;
        RendererCullList list;
        scene.Prepare(results, list, int(state.range(0)));
        const ShadowCullData& record = *results.shadowCullData;
        const size_t count = size_t(state.range(0));
        std::vector<AABB> boxes;
        std::vector<uint8_t> masks;
        // The mask step gets its own copy, so the record from which the planes are rebuilt in each
        // iteration stays as Prepare left it.
        ShadowCullData splitRecord = record;
        for (auto _ : state)
        {
            const bool noSkip[6] = {};
            Plane planes[10];
            // Rebuilt in each iteration although the input does not change, because the project's
            // side pays for its planes in each cull as well.
            const int planeCount = CalculateShadowCasterCullingPlanes(false, record.frustumPlanes, record.clipToWorld, record.position, kLightDirectional,
                                                                      scene.frame.z, planes, noSkip, 1.0f, record.farFactor);
            boxes.clear();
            for (size_t i = 0; i < count; ++i)
            {
                const SceneNode& node = scene.nodes[i];
                // The cheap tests on the node come first and short-circuit, so the box is tested
                // against the planes only for nodes that can cast at all.
                if (node.renderer == nullptr || node.layer >= 32 || (node.lodWord & SceneNode::kShadowCastingMask) == 0 ||
                    !BoxPlanesVisible(scene.bounds[i], planes, planeCount))
                    continue;
                boxes.push_back(scene.bounds[i]);
            }
            masks.resize(boxes.size());
            PrepareSplitCasterCulling(masks.data(), boxes.data(), int(boxes.size()), scene.splits, 4, scene.frame, splitRecord, true);
            benchmark::DoNotOptimize(masks.data());
        }
        state.counters["casters"] = double(boxes.size());
    }

    void PointLightsProject(benchmark::State& state)
    {
        Scene& scene = GetScene();
        CullResults results;
        RendererCullList list;
        scene.Prepare(results, list, int(state.range(0)));
        std::vector<AABB> boxes;
        std::vector<uint8_t> masks;
        size_t casters = 0;
        for (auto _ : state)
        {
            results.ReleaseShadowedLights();
            results.shadowedLights.reserve(kPointLights);
            // Offset by one because active light 0 is the sun. The shadowed lights themselves are
            // numbered from 0, hence the range 0 to kPointLights in the cull call.
            for (int i = 0; i < kPointLights; ++i)
                AppendShadowedLight(results.shadowedLights, 1 + i);
            // One call starts the culling of all eight lights, so the jobs of later lights can run
            // while the masks of earlier ones are being computed below.
            CullLocalShadowCasters(0, kPointLights, results, JobFence());
            // Summed over the lights of one iteration; without the reset the counter would grow
            // with the number of iterations.
            casters = 0;
            for (ShadowedLightCullData& shadowed : results.shadowedLights)
            {
                SyncFence(shadowed.doneFence);
                CollectCasters(scene, shadowed.visible[0], boxes);
                // The buffer is reused from light to light, so after the loop it holds only the
                // masks of the last one.
                masks.resize(boxes.size());
                CalculatePointLightFaceMasks(masks.data(), boxes.data(), int(boxes.size()), scene.faceViews, scene.faceProjections, nullptr);
                casters += boxes.size();
            }
            benchmark::DoNotOptimize(masks.data());
        }
        state.counters["casters"] = double(casters);
    }

    void PointLightsLoop(benchmark::State& state)
    {
        Scene& scene = GetScene();
        CullResults results;
        RendererCullList list;
        scene.Prepare(results, list, int(state.range(0)));
        const ShadowCullData& record = *results.shadowCullData;
        const size_t count = size_t(state.range(0));
        std::vector<AABB> boxes;
        std::vector<uint8_t> masks;
        size_t casters = 0;
        for (auto _ : state)
        {
            casters = 0;
            // Scans the whole node list once per light: with 100000 nodes that makes 800000 node
            // tests per iteration.
            for (const SharedLightData* light : scene.points)
            {
                const bool noSkip[6] = {};
                Plane planes[10];
                const Vector3f position = light->m_LocalToWorld.GetPosition();
                // For a point light the vector argument is its position, where the directional
                // call passes a direction.
                const int planeCount = CalculateShadowCasterCullingPlanes(false, record.frustumPlanes, record.clipToWorld, record.position, kLightPoint, position,
                                                                          planes, noSkip, 1.0f, record.farFactor);
                const Sphere range(position, light->m_Range);
                boxes.clear();
                for (size_t i = 0; i < count; ++i)
                {
                    const SceneNode& node = scene.nodes[i];
                    // The planes bound the volume from which a caster can shadow the view, but not
                    // the reach of the light, so the range sphere is tested as well. It comes last
                    // and runs only for boxes that passed the planes.
                    if (node.renderer == nullptr || node.layer >= 32 || (node.lodWord & SceneNode::kShadowCastingMask) == 0 ||
                        !BoxPlanesVisible(scene.bounds[i], planes, planeCount) || !BoxSphereOverlap(scene.bounds[i], range))
                        continue;
                    boxes.push_back(scene.bounds[i]);
                }
                masks.resize(boxes.size());
                CalculatePointLightFaceMasks(masks.data(), boxes.data(), int(boxes.size()), scene.faceViews, scene.faceProjections, nullptr);
                casters += boxes.size();
            }
            benchmark::DoNotOptimize(masks.data());
        }
        state.counters["casters"] = double(casters);
    }
}

// Wall time, because the culling jobs run on worker threads whose CPU time the calling thread's
// clock would miss. The direct loops use it too, so that the figures compare.
BENCHMARK(DirectionalProject)->Name("ShadowCastersDirectional/project")->Arg(10000)->Arg(100000)->UseRealTime();
BENCHMARK(DirectionalLoop)->Name("ShadowCastersDirectional/peer-directloop")->Arg(10000)->Arg(100000)->UseRealTime();
BENCHMARK(PointLightsProject)->Name("ShadowCastersPointLights/project")->Arg(10000)->Arg(100000)->UseRealTime();
BENCHMARK(PointLightsLoop)->Name("ShadowCastersPointLights/peer-directloop")->Arg(10000)->Arg(100000)->UseRealTime();
