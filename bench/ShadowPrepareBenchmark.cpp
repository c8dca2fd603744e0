// Shadow-map preparation of a directional light with 4 cascades over 100 and 10,000 casters:
// the preparation job's work after its caster collection (the casters' box, each cascade fitted
// around its frustum slice on a texel-snapped view with its atlas matrix, the casters' cascade
// masks), beside a direct loop over the same bounds computing the same frustum-slice spheres,
// light-space box fits and sphere-against-box masks.

#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Shadows/ShadowCasterSplits.h"
#include "Runtime/Rendering/Shadows/ShadowMapFitting.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Math/Random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // The scene holds this many casters and a run reads the first state.range(0) of them, so a
    // larger benchmark argument would read past the end of the list.
    constexpr int kMaxCasters = 10000;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    struct Scene
    {
        ShadowCullData camera;
        std::vector<AABB> casters;
        // Cascade boundaries as fractions of the range from the near plane to the shadow distance;
        // cascade k spans entries k and k + 1. With 0.3 and 150, cascade 0 ends at 0.3 + 0.067 *
        // 149.7, about 10.3.
        float fractions[5] = { 0.0f, 0.067f, 0.2f, 0.467f, 1.0f };
        // The three light axes must stay unit length and perpendicular, because the texel snapping
        // projects onto lightX and lightY and subtracts along them.
        Vector3f lightX = Vector3f(1, 0, 0);
        Vector3f lightY = Vector3f(0, 0.6f, 0.8f);
        Vector3f lightForward = Vector3f(0, -0.8f, 0.6f);

        Scene()
        {
            // A camera at the origin looking down +z: fov 60, aspect 16:9, near 0.3, far 1000,
            // shadow distance 150.
            Matrix4x4f projection, flip;
            projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f);
            // Negating z turns a view down +z into the -z view space the projection expects. The
            // flip is its own inverse, so one matrix serves both camera directions.
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            camera.worldToCamera = flip;
            camera.cameraToWorld = flip;
            MultiplyMatrices4x4(projection, flip, camera.worldToClip);
            Matrix4x4f::Invert_Full(camera.worldToClip, camera.clipToWorld);
            camera.cullingMatrix = camera.worldToClip;
            camera.viewDirection = Vector3f(0, 0, 1);
            camera.nearPlane = 0.3f;
            camera.farPlane = 1000.0f;
            camera.fieldOfView = 60.0f;
            camera.shadowDistance = 150.0f;
            Plane planes[6];
            ExtractProjectionPlanes(camera.worldToClip, planes);
            std::copy(planes, planes + 6, camera.frustumPlanes);
            Random random;
            // A fixed seed keeps the casters the same from run to run, and both benchmarks read
            // this one list.
            random.SetSeed(31);
            for (int i = 0; i < kMaxCasters; ++i)
                casters.push_back(AABB(Vector3f((random.GetFloat() * 2.0f - 1.0f) * 80.0f, random.GetFloat() * 10.0f, random.GetFloat() * 160.0f),
                                       Vector3f(0.5f + random.GetFloat(), 0.5f + random.GetFloat() * 3.0f, 0.5f + random.GetFloat())));
        }
    };

    const Scene& GetScene()
    {
        // Built on the first call, which both benchmarks make before their timed loop, so set-up
        // is not measured.
        static const Scene scene;
        return scene;
    }

    MinMaxAABB Bounds(const std::vector<AABB>& boxes, size_t count)
    {
        // Starts inside out so that the first box replaces both corners; a count of 0 returns this
        // inverted box.
        MinMaxAABB bounds(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f min = boxes[i].GetMin(), max = boxes[i].GetMax();
            bounds.m_Min = Vector3f(std::min(bounds.m_Min.x, min.x), std::min(bounds.m_Min.y, min.y), std::min(bounds.m_Min.z, min.z));
            bounds.m_Max = Vector3f(std::max(bounds.m_Max.x, max.x), std::max(bounds.m_Max.y, max.y), std::max(bounds.m_Max.z, max.z));
        }
        return bounds;
    }

    void PrepareProject(benchmark::State& state)
    {
        const Scene& scene = GetScene();
        const size_t count = size_t(state.range(0));
        // The shared scene is const, so the run works on its own copy of the camera, made once
        // outside the timing.
        ShadowCullData record = scene.camera;
        // One byte per caster, with bit k standing for cascade k.
        std::vector<uint8_t> masks(count);
        for (auto _ : state)
        {
            DirectionalShadowFit fit;
            fit.camera = &record;
            fit.lightX = scene.lightX;
            fit.lightY = scene.lightY;
            fit.lightForward = scene.lightForward;
            fit.casterBounds = Bounds(scene.casters, count);
            fit.shadowBounds = fit.casterBounds;
            fit.projection = 1;
            fit.cascadeCount = 4;
            fit.fractions = scene.fractions;
            fit.width = fit.height = 4096;
            ShadowMapSplit splits[4];
            Vector4f spheres[4];
            Matrix4x4f worldToShadow[4];
            FitDirectionalCascades(fit, splits, spheres, worldToShadow);
            ShadowSplitDescription descriptions[4];
            for (int k = 0; k < 4; ++k)
            {
                descriptions[k].enabled = splits[k].enabled;
                descriptions[k].sphereCenter = Vector3f(spheres[k].x, spheres[k].y, spheres[k].z);
                // The fit's w is taken as a squared radius: 25 gives 5. Clamping at zero keeps a
                // negative w from becoming NaN.
                descriptions[k].sphereRadius = std::sqrt(std::max(spheres[k].w, 0.0f));
                descriptions[k].nearDistance = splits[k].nearDepth;
                descriptions[k].farDistance = splits[k].farDepth;
            }
            ShadowLightFrame frame;
            frame.x = scene.lightX;
            frame.y = scene.lightY;
            frame.z = scene.lightForward;
            PrepareSplitCasterCulling(masks.data(), scene.casters.data(), int(count), descriptions, 4, frame, record, true);
            benchmark::DoNotOptimize(masks.data());
            benchmark::DoNotOptimize(worldToShadow);
        }
    }

    // The same spheres, boxes and masks written out: slice, bounding sphere, light-space cube
    // snapped to the texel, and a mask bit per sphere the caster's box meets.
    void PrepareLoop(benchmark::State& state)
    {
        const Scene& scene = GetScene();
        const size_t count = size_t(state.range(0));
        std::vector<uint8_t> masks(count);
        for (auto _ : state)
        {
            const MinMaxAABB bounds = Bounds(scene.casters, count);
            // The masks below don't use the box, so this keeps the compiler from dropping work
            // that the project side also does.
            benchmark::DoNotOptimize(bounds);
            Vector3f corners[8];
            FrustumCornersFromInverse(scene.camera.clipToWorld, corners);
            // Rescales the cascade fractions from the shadow range to the whole near-to-far range
            // that the corners span: 149.7 / 999.7, about 0.15.
            const float f = (scene.camera.shadowDistance - scene.camera.nearPlane) / (scene.camera.farPlane - scene.camera.nearPlane);
            Vector3f centres[4];
            float radii[4];
            float texels[4];
            for (int k = 0; k < 4; ++k)
            {
                Vector3f slice[8];
                FrustumSlice(corners, f * scene.fractions[k], f * scene.fractions[k + 1], slice);
                FrustumBoundingSphere(slice, centres[k], radii[k]);
                // The sphere's diameter over 2048 texels, half the 4096 width and height given to
                // the project's fit, which leaves room for four cascades in a 2 x 2 layout.
                texels[k] = 2.0f * radii[k] / 2048.0f;
                const float x = Dot(centres[k], scene.lightX), y = Dot(centres[k], scene.lightY);
                // Removes the remainder along each light axis, leaving the centre on a whole texel
                // while its depth along the light is unchanged. With a texel of 0.5, x = 5.3 moves
                // to 5.0 and -5.3 to -5.0, since fmod keeps the sign.
                centres[k] -= scene.lightX * std::fmod(x, texels[k]) + scene.lightY * std::fmod(y, texels[k]);
            }
            for (size_t i = 0; i < count; ++i)
            {
                const AABB& box = scene.casters[i];
                uint8_t mask = 0;
                for (int k = 0; k < 4; ++k)
                {
                    // The gap on each axis between the sphere's centre and the box, zero where the
                    // centre lies within the box's span. A centre distance of 5 with extent 2
                    // leaves 3.
                    const Vector3f d(std::max(std::fabs(box.m_Center.x - centres[k].x) - box.m_Extent.x, 0.0f),
                                     std::max(std::fabs(box.m_Center.y - centres[k].y) - box.m_Extent.y, 0.0f),
                                     std::max(std::fabs(box.m_Center.z - centres[k].z) - box.m_Extent.z, 0.0f));
                    // Comparing squares avoids a root, and touching counts as meeting: gaps of 3,
                    // 4 and 0 give 25, which meets a radius of 5. A caster in cascades 0 and 2
                    // ends with mask 5, one in none with 0.
                    if (SqrMagnitude(d) <= radii[k] * radii[k])
                        mask |= uint8_t(1u << k);
                }
                masks[i] = mask;
            }
            benchmark::DoNotOptimize(masks.data());
        }
    }
}

// Both sides take the same caster counts so that their times pair up.
BENCHMARK(PrepareProject)->Name("ShadowPrepare4Cascades/project")->Arg(100)->Arg(10000);
BENCHMARK(PrepareLoop)->Name("ShadowPrepare4Cascades/peer-directloop")->Arg(100)->Arg(10000);
