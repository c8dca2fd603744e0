// Shadow-map preparation through a camera's cull: a shadowed directional light over mesh
// renderers whose materials have a shadow-caster pass gets a header whose job collects the
// casters, fits its cascades and culls them per split; equal headers with 0, 1 and 8 workers;
// no header for empty receivers or a light without casters; references balanced; a thousand
// frames on eight workers with every header freed within the temporary allocator's four frames.
#include "Runtime/Rendering/Shadows/ShadowMapJobHeader.h"

#include "Runtime/Rendering/Shadows/ShadowMapTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowMapRendering.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    class ShadowMapJobHeaderTests : public ShadowMapSceneFixture
    {
    };

    // What the job wrote, for comparing runs.
    struct Prepared
    {
        std::vector<int32_t> ranges;
        std::vector<uint8_t> masks;
        std::vector<float> floats;
    };

    Prepared Capture(const ShadowMapJobHeader& header)
    {
        Prepared out;
        for (const ShadowCasterRange& range : header.casterRanges)
            out.ranges.insert(out.ranges.end(), { range.nodeIndex, range.firstEntry, range.endEntry });
        out.masks.assign(header.splitMasks.begin(), header.splitMasks.end());
        for (int k = 0; k < header.cascadeCount; ++k)
        {
            out.floats.insert(out.floats.end(), header.worldToShadow[k].m_Data, header.worldToShadow[k].m_Data + 16);
            out.floats.insert(out.floats.end(), { header.splitSpheres[k].x, header.splitSpheres[k].y, header.splitSpheres[k].z, header.splitSpheres[k].w,
                                                  header.splits[k].nearDepth, header.splits[k].farDepth });
        }
        return out;
    }
}

TEST_F(ShadowMapJobHeaderTests, ADirectionalLightsHeaderCollectsFitsAndCullsItsCastersEquallyOnAnyWorkerCount)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 3, -10));
    const SharedLightData* record = &MakeSun().GetLightData();
    // Near, far and a renderer whose material casts no shadows.
    // Depths 6 and 25 of a shadow distance of 30.
    MakeCaster(Vector3f(0, 0, -4), *m_Material);
    MakeCaster(Vector3f(3, 0, 15), *m_Material);
    MakeCaster(Vector3f(-3, 0, 5), *m_Plain);
    std::vector<Prepared> runs;
    for (const int workers : { 0, 1, 8 })
    {
        SCOPED_TRACE(workers);
        CullingTestJobQueue jobs(workers);
        const int32_t references = record->GetRefCount();
        {
            const auto results = Cull(camera);
            ASSERT_EQ(1u, results->shadowedLights.size());
            const ActiveLight& sun = results->activeLights.lights[0];
            ShadowMapJobHeader* header = PrepareShadowMap(*results->shadowCullData, sun, Receivers(), *results);
            ASSERT_NE(nullptr, header);
            SyncFence(header->fence);
            EXPECT_EQ(record, header->light);
            // 2 cascades: twice as wide as high, the cells side by side.
            EXPECT_EQ(2, header->cascadeCount);
            EXPECT_EQ(header->width, 2 * header->height);
            EXPECT_EQ(2, header->gridColumns);
            EXPECT_EQ(1, header->gridRows);
            EXPECT_EQ(header->height, header->cellWidth);
            EXPECT_EQ(uint32_t(kFormatShadowAuto), header->colorFormat);
            EXPECT_EQ(1, header->depthFormat);
            EXPECT_EQ(1, header->resolutionShift);
            EXPECT_FALSE(header->cube);
            // Two casters, each with the shadow-caster pass (index 1) of its one sub-mesh.
            ASSERT_EQ(2u, header->casterRanges.size());
            ASSERT_EQ(2u, header->casterEntries.size());
            for (const ShadowCasterEntry& entry : header->casterEntries)
            {
                EXPECT_EQ(1, entry.passIndex);
                EXPECT_EQ(m_Shader, entry.shader);
                EXPECT_EQ(0, entry.subMesh);
            }
            for (int k = 0; k < 2; ++k)
                EXPECT_TRUE(header->splits[k].enabled) << k;
            // The near caster reaches the first cascade; the far one lies beyond it.
            ASSERT_EQ(2u, header->splitMasks.size());
            for (size_t i = 0; i < 2; ++i)
            {
                const float z = header->nodes.GetNode(uint32_t(header->casterRanges[i].nodeIndex)).worldAABB.GetCenter().z;
                if (z < 0.0f)
                    EXPECT_NE(0, header->splitMasks[i] & 1) << "near caster";
                else
                    EXPECT_EQ(2, header->splitMasks[i]) << "far caster";
            }
            EXPECT_LT(header->splitDistances[3], header->splitDistances[4]);
            runs.push_back(Capture(*header));
            EXPECT_EQ(1, header->GetRefCount()) << "the job's reference went with it";
            header->Release();
        }
        EXPECT_EQ(references, record->GetRefCount()) << "the header's light reference went with it";
    }
    ASSERT_EQ(3u, runs.size());
    for (size_t i = 1; i < runs.size(); ++i)
    {
        EXPECT_EQ(runs[0].ranges, runs[i].ranges) << i;
        EXPECT_EQ(runs[0].masks, runs[i].masks) << i;
        ASSERT_EQ(runs[0].floats.size(), runs[i].floats.size());
        EXPECT_EQ(0, std::memcmp(runs[0].floats.data(), runs[i].floats.data(), runs[0].floats.size() * sizeof(float))) << i;
    }
}

TEST_F(ShadowMapJobHeaderTests, NoHeaderForEmptyReceiversOrALightWithoutCasters)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 3, -10));
    MakeSun();
    CullingTestJobQueue jobs(2);
    {
        // A renderer that casts no shadows is no caster; one whose material has no
        // shadow-caster pass is, but draws nothing.
        MakeCaster(Vector3f(0, 0, 0), *m_Material).SetShadowCastingMode(0);
        const auto results = Cull(camera);
        ASSERT_EQ(1u, results->shadowedLights.size());
        const ActiveLight& sun = results->activeLights.lights[0];
        EXPECT_EQ(nullptr, PrepareShadowMap(*results->shadowCullData, sun, Receivers(), *results)) << "no caster";
        MakeCaster(Vector3f(1, 0, 0), *m_Plain);
        const auto again = Cull(camera);
        ShadowMapJobHeader* header = PrepareShadowMap(*again->shadowCullData, again->activeLights.lights[0], Receivers(), *again);
        ASSERT_NE(nullptr, header);
        SyncFence(header->fence);
        EXPECT_EQ(1u, header->nodes.GetNodeCount());
        EXPECT_TRUE(header->casterRanges.empty());
        header->Release();
    }
    MakeCaster(Vector3f(1, 0, 0), *m_Material);
    const auto results = Cull(camera);
    const ActiveLight& sun = results->activeLights.lights[0];
    const MinMaxAABB empties[] = {
        MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(1, 1, 1)),
        MinMaxAABB(Vector3f(0, 0, 0), Vector3f(-kInfinity, -kInfinity, -kInfinity)),
        MinMaxAABB(Vector3f(std::nanf(""), 0, 0), Vector3f(1, 1, 1)),
    };
    for (const MinMaxAABB& empty : empties)
        EXPECT_EQ(nullptr, PrepareShadowMap(*results->shadowCullData, sun, empty, *results));
    ShadowMapJobHeader* header = PrepareShadowMap(*results->shadowCullData, sun, Receivers(), *results);
    ASSERT_NE(nullptr, header);
    // Released at once: the job still holds the header until it ends, then frees it.
    const int32_t references = sun.light->GetRefCount();
    JobFence fence = header->fence;
    header->Release();
    SyncFence(fence);
    EXPECT_EQ(references - 1, sun.light->GetRefCount());
}

TEST_F(ShadowMapJobHeaderTests, AThousandFramesOnEightWorkersFreeEveryHeaderAndScratchWithinFourFrames)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 3, -10));
    const SharedLightData* record = &MakeSun().GetLightData();
    MakeCaster(Vector3f(0, 0, -4), *m_Material);
    MakeCaster(Vector3f(3, 0, 15), *m_Material);
    CullingTestJobQueue jobs(8);
    const int32_t references = record->GetRefCount();
    const int pool = GetRenderBufferManager().GetTextures().GetInUseCount();
    TestLogCapture log;
    // Each header is held two frames more, as a loop that renders a frame behind would.
    std::deque<ShadowMapJobHeader*> held;
    for (int frame = 0; frame < 1000; ++frame)
    {
        {
            const auto results = Cull(camera);
            ShadowMapJobHeader* header = PrepareShadowMap(*results->shadowCullData, results->activeLights.lights[0], Receivers(), *results);
            ASSERT_NE(nullptr, header) << frame;
            RenderTexture* map = ShadowMaps::RenderShadowMap(*header, GetDefaultPassContext(), 0);
            ASSERT_NE(nullptr, map) << frame;
            GetRenderBufferManager().ReleaseTempBuffer(map);
            held.push_back(header);
        }
        if (held.size() > 2)
        {
            held.front()->Release();
            held.pop_front();
        }
        // The temporary job allocator logs an allocation freed past its four frames.
        GetMemoryManager().FrameMaintenance(false);
    }
    for (ShadowMapJobHeader* header : held)
        header->Release();
    EXPECT_EQ(references, record->GetRefCount()) << "the light's references balanced";
    EXPECT_EQ(pool, GetRenderBufferManager().GetTextures().GetInUseCount());
    EXPECT_EQ(0u, log.Count()) << "nothing outlived its frames";
}
