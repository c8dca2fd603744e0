// Directional shadow maps rendered on the OpenGL ES device (the host's driver, a pbuffer
// context) with the lit shader's shadow-caster pass, then read back texel by texel: a probe
// pass compares each texel's depth with 0.9999, so a texel reads 0 where a caster was drawn
// and 1 where the map kept its clear. A long box under a sun straight down lies in all four
// cascades: each cell of the 2 x 2 atlas is drawn exactly over the box's footprint through that
// cascade's world-to-shadow matrix and nowhere else; a ground box under one cascade covers the
// whole map but its outermost texel ring.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Rendering/Shadows/ShadowMapRendering.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPassState.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ShadowMapDrawGLES
{
    using namespace ShaderDescriptionParts;

    // The camera's screen: a 256 x 256 map at resolution level 2 (3.8 x 128 to 512, halved).
    constexpr int kScreenWidth = 128, kScreenHeight = 96;

    // 1 where the map's depth is at least 0.9999 (its clear), 0 where something was drawn.
    ShaderDescription DescribeTexelProbeShader()
    {
        ShaderDescription description;
        description.assetName = "ShadowTexelProbe.shader";
        description.name = "Hidden/ShadowTexelProbe";
        ShaderVariantDescription variant;
        // The vertex stage passes the quad's positions through as clip coordinates, so no matrix
        // has to be set. The sampler is a shadow sampler, which returns the result of comparing
        // the third coordinate with the stored depth, not the depth itself.
        variant.code = "#ifdef VERTEX\n#version 300 es\n"
                       "in highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD0;\nout highp vec2 vs_TEXCOORD0;\n"
                       "void main() { gl_Position = vec4(in_POSITION0.xy, 0.0, 1.0); vs_TEXCOORD0 = in_TEXCOORD0; }\n#endif\n"
                       "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\n"
                       "uniform highp sampler2DShadow _ShadowMapTexture;\nin highp vec2 vs_TEXCOORD0;\n"
                       "layout(location = 0) out highp vec4 SV_Target0;\n"
                       "void main() { SV_Target0 = vec4(vec3(texture(_ShadowMapTexture, vec3(vs_TEXCOORD0, 0.9999))), 1.0); }\n#endif\n";
        variant.channels.push_back(ShaderBindChannel { kChannelVertex, kChannelVertex });
        variant.channels.push_back(ShaderBindChannel { kChannelTexCoord0, kChannelTexCoord0 });
        variant.textures.push_back(Texture2DParameter("_ShadowMapTexture", 0));
        // The variant is moved into the pass, so its code, channels and texture must all be filled
        // in before this line.
        ShaderPassDescription pass = OnePass(std::move(variant));
        // The probe quad must reach each pixel of the target whatever its depth buffer holds and
        // whichever way its triangles wind, so the depth test, depth writes and culling are all
        // switched off.
        pass.state.zTest.val = ShaderDescriptionParts::kCompareAlways;
        pass.state.zWrite.val = 0.0f;
        pass.state.culling.val = kCullOff;
        ShaderSubShaderDescription subShader;
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }

    // Holds a position in atlas texels. Doubles keep the cross products and distances below
    // precise.
    struct Point2
    {
        double x, y;
    };

    // The convex hull of the points, counter-clockwise.
    std::vector<Point2> ConvexHull(std::vector<Point2> points)
    {
        // Both chains below need the points ordered by x, then by y: the first pass builds the
        // lower side from left to right, the second the upper side back again. The list must hold
        // at least one point, since size() - 1 is unsigned.
        std::sort(points.begin(), points.end(), [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        // Positive when the path from o over a to b turns left, zero when the three lie on one
        // line or two neighbours coincide.
        const auto cross = [](const Point2& o, const Point2& a, const Point2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
        std::vector<Point2> hull(points.size() * 2);
        size_t k = 0;
        for (size_t i = 0; i < points.size(); ++i)
        {
            // Testing with <= drops collinear and repeated points as well as right turns. For
            // (0,0), (1,0), (2,0) the product is 0, so (1,0) is removed. Repeats do occur, because
            // a box seen along the light can put its top and bottom corners on one spot, and a
            // repeat left in would give InsideDistance an edge of length zero to divide by.
            while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
                --k;
            hull[k++] = points[i];
        }
        // The decrement in the condition makes the first point visited the last but one, as the
        // last is already on the hull. The bound t keeps this pass from popping points of the
        // finished lower chain.
        for (size_t i = points.size() - 1, t = k + 1; i-- > 0;)
        {
            while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
                --k;
            hull[k++] = points[i];
        }
        // The upper chain ends on the point the lower one began with, so that repeat is cut off.
        // Four corners of a rectangle give k = 5 and a hull of 4.
        hull.resize(k - 1);
        return hull;
    }

    // The least distance from p inside to the hull's edges (negative outside: then at most the
    // true distance).
    double InsideDistance(const std::vector<Point2>& hull, const Point2& p)
    {
        // Takes the smallest signed distance to the edge lines, which is positive inside only
        // because the hull runs counter-clockwise. In a square from (0,0) to (10,10), the point
        // (3,5) gives 5, 7, 5 and 3, so 3. The point (12,13) gives -3 although the nearest corner
        // is about 3.6 away, so texels near a corner tend to fall into the band the test skips.
        double least = 1e30;
        for (size_t i = 0; i < hull.size(); ++i)
        {
            const Point2& a = hull[i];
            // The modulo joins the last corner to the first and so closes the outline.
            const Point2& b = hull[(i + 1) % hull.size()];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            least = std::min(least, ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length);
        }
        return least;
    }

    // A test calls MakeBox first, then RenderMap, and after that ReadUntouched and Footprint,
    // which both read m_Header. RenderMap is meant for one call per test, since m_Header and m_Map
    // each hold a single result that TearDown gives back.
    class ShadowMapDrawGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            // The preparation runs on a worker.
            InitializeJobSystem();
            GLESDrawFixture::SetUp();
            // TearDown runs even after this early return, which is why it checks its pointers for
            // null.
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Platform.screenWidth = kScreenWidth;
            m_Platform.screenHeight = kScreenHeight;
            m_Quality = CreateObjectFromCode<QualitySettings>();
            // Each id is noted right after its object is made, so a failing assertion further down
            // still leaves it to TearDown.
            m_Made.push_back(m_Quality->GetInstanceID());
            // The manager in the slot is remembered before it is replaced, so that TearDown can
            // put it back.
            m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
            SetManagerBySlot(ManagerContext::kQualitySettings, m_Quality);
            // The settings go into the current level, the same one in which RenderMap later sets
            // the cascade count.
            QualitySetting& level = m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())];
            level.shadows = 1;
            level.shadowDistance = 20.0f;
            level.shadowProjection = 1;
            level.shadowResolution = 2;
            level.shadowCascade4Split = Vector3f(0.1f, 0.25f, 0.5f);
            GraphicsSettings& graphics = *CreateObjectFromCode<GraphicsSettings>();
            m_Made.push_back(graphics.GetInstanceID());
            m_PreviousGraphics = GetManagerBySlot(ManagerContext::kGraphicsSettings);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, &graphics);
            graphics.GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = true;

            m_LitShader = WriteAndLoadShader(DescribeLitDiffuseShader(), m_Scratch, m_Manager, "lit.assets");
            ASSERT_NE(nullptr, m_LitShader);
            m_Made.push_back(m_LitShader->GetInstanceID());
            m_Shader = WriteAndLoadShader(DescribeTexelProbeShader(), m_Scratch, m_Manager, "probe.assets");
            ASSERT_NE(nullptr, m_Shader);
            // The shader is built before its support is checked and before a pass is taken from
            // its implementation. m_Pass only borrows that pointer.
            m_Shader->EnsureBuilt();
            ASSERT_TRUE(m_Shader->IsSupported());
            m_Pass = m_Shader->GetShaderImpl()->subShaders[0]->passes[0];
            m_LitMaterial = Material::CreateMaterial(*m_LitShader, 0);
            m_Made.push_back(m_LitMaterial->GetInstanceID());
            // An edge length of 1 lets MakeBox use a box's size directly as its scale, and lets
            // Footprint place the corners half a size from the centre.
            m_Cube = MakePrimitiveMesh("Cube", MakeCubeGeometry(1.0f));
            ASSERT_NE(nullptr, m_Cube);
            m_Made.push_back(m_Cube->GetInstanceID());

            GameObject& camera = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
            m_Made.push_back(camera.GetInstanceID());
            camera.GetTransformPtr()->SetPosition(Vector3f(0, 1, -10));
            m_Camera = static_cast<Camera*>(camera.FindComponentByExactType(Camera::GetTypeStatic()));
            GameObject& sun = GameObjectUtility::CreateGameObject("Sun", true, "Transform", "Light", nullptr);
            m_Made.push_back(sun.GetInstanceID());
            // Straight down.
            sun.GetTransformPtr()->SetRotation(Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f));
            Light& light = *static_cast<Light*>(sun.FindComponentByExactType(Light::GetTypeStatic()));
            SharedLightData& data = light.GetWritableLightData();
            data.m_Type = kLightDirectional;
            data.m_Shadows.m_Type = 1;
            // Called after the type and the shadow type are written, so that it works from the
            // final values.
            light.Precompute();
        }

        void TearDown() override
        {
            // The map goes back to the pool before the pool itself is emptied below.
            if (m_Map != nullptr)
                GetRenderBufferManager().ReleaseTempBuffer(m_Map);
            // The pool's textures go with the device.
            GetRenderBufferManager().Cleanup();
            if (m_Header != nullptr)
                m_Header->Release();
            m_Results.reset();
            // No assertion stands between the creation of m_Quality and the second manager swap,
            // so a non-null m_Quality means that both slots were replaced and both previous
            // managers are valid to restore.
            if (m_Quality != nullptr)
            {
                SetManagerBySlot(ManagerContext::kQualitySettings, m_PreviousQuality);
                SetManagerBySlot(ManagerContext::kGraphicsSettings, m_PreviousGraphics);
            }
            // Runs backwards through the creation order: the boxes go before the cube mesh and the
            // lit material they draw with, and the material before its shader. An id whose object
            // no longer exists looks up as null and is skipped.
            for (size_t i = m_Made.size(); i-- > 0;)
                if (Object* object = Object::IDToPointer(m_Made[i]))
                {
                    // A game object is destroyed together with its components, which is why SetUp
                    // and MakeBox note only the game object's id.
                    if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
                        GameObjectUtility::DestroyObjectFully(gameObject);
                    else
                        Object::DestroyObject(object);
                }
            GLESDrawFixture::TearDown();
            // The job system was started before the base fixture, so it is stopped after it.
            ShutdownJobSystem();
            CleanupJobSystem();
        }

        // A caster drawing the lit shader: the unit cube scaled and placed.
        void MakeBox(const Vector3f& center, const Vector3f& size)
        {
            GameObject& object = GameObjectUtility::CreateGameObject("Box", true, "Transform", "MeshRenderer", nullptr);
            m_Made.push_back(object.GetInstanceID());
            object.GetTransformPtr()->SetPosition(center);
            object.GetTransformPtr()->SetLocalScale(size);
            MeshRenderer& renderer = *static_cast<MeshRenderer*>(object.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
            renderer.SetSharedMesh(PPtr<Mesh>(m_Cube->GetInstanceID()));
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Material>(m_LitMaterial->GetInstanceID()), 0);
            renderer.SetShadowCastingMode(1);
            // Footprint works from this record and not from the transform, so the box must stay
            // unrotated and where it was placed.
            m_Boxes.push_back({ center, size });
        }

        // The sun's map of the camera's view, rendered; false (a failure) when there is none.
        bool RenderMap(int cascades)
        {
            // Must be set before culling and preparation, so that both see the cascade count of
            // this test.
            m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())].shadowCascades = cascades;
            GetLightManager().UpdateChangedLights();
            m_Results.reset(new CullResults());
            m_Camera->Cull(*m_Results);
            // Waits for the culling jobs, as the results are read right below.
            m_Results->SyncJobs();
            // ASSERT macros return without a value and cannot be used in a function returning
            // bool. The expectations record the failure, the checks after them return false, and
            // the caller's ASSERT_TRUE ends the test.
            EXPECT_NE(nullptr, m_Results->shadowCullData);
            EXPECT_FALSE(m_Results->activeLights.lights.empty());
            if (m_Results->shadowCullData == nullptr || m_Results->activeLights.lights.empty())
                return false;
            // Fixed receiver bounds, wide enough to hold the long box, which spans -9 to 27 in z
            // and 0 to 1 in y.
            const MinMaxAABB receivers(Vector3f(-40, -2, -15), Vector3f(40, 2, 40));
            // The sun is the one light the fixture creates, so the first active light is taken.
            m_Header = PrepareShadowMap(*m_Results->shadowCullData, m_Results->activeLights.lights[0], receivers, *m_Results);
            EXPECT_NE(nullptr, m_Header);
            if (m_Header == nullptr)
                return false;
            m_Map = ShadowMaps::RenderShadowMap(*m_Header, GetDefaultPassContext(), 0);
            EXPECT_NE(nullptr, m_Map);
            return m_Map != nullptr;
        }

        // Per texel of the map, bottom row first: true where it kept its clear.
        std::vector<bool> ReadUntouched(const char* png)
        {
            // The target gets the map's own size, so each pixel centre samples the centre of one
            // texel: in a 256 wide map, pixel 10 reads at 10.5 / 256.
            const int width = m_Header->width, height = m_Header->height;
            // The map stays the device's active target after its render.
            RenderTexture::SetActive(nullptr);
            BeginTarget(width, height);
            m_Material.SetTextureById(GetPropertyId("_ShadowMapTexture"), int32_t(m_Map->GetTextureID()), 2, 0);
            // The key is computed after the texture is set on the material, and the same key must
            // then go to both the cache entry and the pass that is applied.
            const int32_t key = int32_t(ComputeMaterialStateKey(m_Shader->GetShaderImpl()->statePropertyList, &m_Material, &GetDefaultPassContext().m_Properties));
            m_Pass->state.AddCacheEntry(key, &m_Material, &GetDefaultPassContext().m_Properties);
            m_Pass->ApplyPass(key, &m_Material, m_Context, m_Shader, nullptr);
            DrawTriangles(ClipSpaceQuad());
            const std::vector<uint8_t> pixels = ReadBackRGBA(width, height, png);
            std::vector<bool> untouched(size_t(width * height));
            // Each pixel has four bytes, of which the red one is tested. The probe writes 0 or 1,
            // read back as 0 or 255, so 128 separates the two. Texel (3, 2) of a 256 wide map is
            // entry 2 * 256 + 3 = 515.
            for (size_t i = 0; i < untouched.size(); ++i)
                untouched[i] = pixels[i * 4] >= 128;
            return untouched;
        }

        // The boxes' corners through the cascade's world-to-shadow matrix, in texels.
        std::vector<Point2> Footprint(int cascade) const
        {
            // The three bits of the corner number choose the side on x, y and z. For the box
            // centred at (0, 0.5, 9) with size (1, 1, 36), corner 5 has bits 0 and 2 set and is
            // (0.5, 0, 27).
            std::vector<Point2> points;
            for (const auto& [center, size] : m_Boxes)
                for (int corner = 0; corner < 8; ++corner)
                {
                    const Vector3f p(center.x + ((corner & 1) ? 0.5f : -0.5f) * size.x, center.y + ((corner & 2) ? 0.5f : -0.5f) * size.y,
                                     center.z + ((corner & 4) ? 0.5f : -0.5f) * size.z);
                    // The light is directional, so its projection is affine and no divide by w is
                    // needed.
                    const Vector3f t = m_Header->worldToShadow[cascade].MultiplyPoint3x4(p);
                    // A corner outside the depth range could be clipped or flattened when drawn,
                    // and the hull would no longer tell which texels to expect.
                    EXPECT_TRUE(t.z > 0.0f && t.z < 1.0f) << "cascade " << cascade << " corner " << corner << " at depth " << t.z;
                    // The matrix leads to coordinates of the whole atlas, not of one cell: an x of
                    // 0.75 in a 256 wide map is texel 192, in the right-hand column. The hull is
                    // not cut to its cell, so callers must look only at that cell's texels.
                    points.push_back({ double(t.x) * m_Header->width, double(t.y) * m_Header->height });
                }
            // One hull is laid around all boxes together, so with several boxes it would also take
            // in the gaps between them.
            return ConvexHull(points);
        }

        QualitySettings* m_Quality = nullptr;
        Object* m_PreviousQuality = nullptr;
        Object* m_PreviousGraphics = nullptr;
        Shader* m_LitShader = nullptr;
        Material* m_LitMaterial = nullptr;
        Mesh* m_Cube = nullptr;
        Camera* m_Camera = nullptr;
        // Centre and full size of each box, in world units.
        std::vector<std::pair<Vector3f, Vector3f>> m_Boxes;
        std::unique_ptr<CullResults> m_Results;
        ShadowMapJobHeader* m_Header = nullptr;
        RenderTexture* m_Map = nullptr;
        TestPlatformCalls m_Platform;
        // Ids are kept instead of pointers, so an object that has already been destroyed can be
        // recognised.
        std::vector<int32_t> m_Made;
    };
}

using namespace ShadowMapDrawGLES;

// Each of the four cells is drawn over the box's footprint through its own cascade and kept
// clear elsewhere (texels within 1.5 of the footprint's edge are left out: there coverage
// rules and the normal bias decide).
TEST_F(ShadowMapDrawGLESTests, FourCascadesDrawTheBoxFootprintIntoEachCellOfTheAtlas)
{
    // The box begins one unit in front of the camera's z of -10 and ends at 27, beyond the shadow
    // distance of 20, so it runs through the depth range of all four cascades.
    MakeBox(Vector3f(0, 0.5f, 9), Vector3f(1, 1, 36));
    ASSERT_TRUE(RenderMap(4));
    ASSERT_EQ(4, m_Header->cascadeCount);
    ASSERT_EQ(m_Header->width, m_Header->height);
    // The cell offsets below rely on this 2 x 2 layout.
    ASSERT_EQ(m_Header->width / 2, m_Header->cellWidth);
    const std::vector<bool> untouched = ReadUntouched("shadowmap-4-cascades.png");
    const int width = m_Header->width;
    for (int cascade = 0; cascade < 4; ++cascade)
    {
        ASSERT_TRUE(m_Header->splits[cascade].enabled) << cascade;
        const std::vector<Point2> hull = Footprint(cascade);
        // Cells are numbered along x first, then upwards: with cells of 128 texels, cascade 1
        // starts at (128, 0), cascade 2 at (0, 128) and cascade 3 at (128, 128).
        const int x0 = (cascade % 2) * m_Header->cellWidth, y0 = (cascade / 2) * m_Header->cellHeight;
        int drawn = 0, kept = 0, wrong = 0;
        std::string first;
        for (int y = y0; y < y0 + m_Header->cellHeight; ++y)
            for (int x = x0; x < x0 + m_Header->cellWidth; ++x)
            {
                // The half added to x and y measures from the texel's centre, the point at which
                // rasterization decides coverage.
                const double inside = InsideDistance(hull, Point2 { x + 0.5, y + 0.5 });
                if (inside > -1.5 && inside < 1.5)
                    continue;
                const bool expectDrawn = inside >= 1.5;
                const bool isDrawn = !untouched[size_t(y * width + x)];
                (expectDrawn ? drawn : kept) += 1;
                // The short circuit raises the count for mismatches only, and the text is built
                // for the first of them.
                if (isDrawn != expectDrawn && wrong++ == 0)
                    first = std::to_string(x) + ", " + std::to_string(y) + (expectDrawn ? " kept its clear" : " was drawn");
            }
        EXPECT_EQ(0, wrong) << "cascade " << cascade << ": first texel " << first;
        // Without these two minimum counts the test could pass on nothing: a footprint that missed
        // its cell would leave it clear, as expected, with no wrong texel.
        EXPECT_GT(drawn, 50) << "cascade " << cascade << ": the footprint reaches into its cell";
        EXPECT_GT(kept, 50) << "cascade " << cascade;
    }
}

// One cascade covers the whole map with the ground box, except the ring of texels its
// scissor keeps out.
TEST_F(ShadowMapDrawGLESTests, OneCascadeLeavesTheOutermostTexelRingUntouched)
{
    // The top of the box lies at y = 0, and it reaches from -200 to 200 in x and -190 to 210 in z,
    // far past the receiver bounds. Its edges therefore stay off the map, and no hull is needed.
    MakeBox(Vector3f(0, -0.5f, 10), Vector3f(400, 1, 400));
    ASSERT_TRUE(RenderMap(1));
    ASSERT_EQ(1, m_Header->cascadeCount);
    const std::vector<bool> untouched = ReadUntouched("shadowmap-1-cascade.png");
    const int width = m_Header->width, height = m_Header->height;
    int wrong = 0;
    std::string first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // In a 256 x 256 map the ring has 4 * 256 - 4 = 1020 texels. Comparing for inequality
            // below catches both a ring texel that was drawn and an inner one that was not.
            const bool ring = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            if (untouched[size_t(y * width + x)] != ring && wrong++ == 0)
                first = std::to_string(x) + ", " + std::to_string(y);
        }
    EXPECT_EQ(0, wrong) << "first texel " << first;
}
