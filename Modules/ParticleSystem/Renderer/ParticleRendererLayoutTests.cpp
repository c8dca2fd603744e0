// The renderer's vertex layout (stream lists into fixed channels and packed texture-coordinate
// slots, stride, record size, the hash against libxxhash) and the per-camera constants of its
// geometry jobs (size limits, depth plane, flags, the camera's inverse).
#include "Modules/ParticleSystem/Renderer/ParticleGeometryConstants.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ParticleRendererLayoutTestsDetail
{
    // Floats per texture-coordinate slot 0-7 (0: absent).
    std::vector<uint32_t> SlotFloats(const ParticleRendererLayout& layout)
    {
        std::vector<uint32_t> floats;
        for (int slot = 0; slot < 8; ++slot)
            floats.push_back((layout.channelMask >> (kShaderChannelTexCoord0 + slot) & 1) != 0 ? layout.channels[kShaderChannelTexCoord0 + slot].GetDimension() : 0);
        // Trailing empty slots are dropped so the expected lists stay short; a gap between used
        // slots would still show as 0.
        while (!floats.empty() && floats.back() == 0)
            floats.pop_back();
        return floats;
    }

    // The result is dereferenced unchecked, so the system's game object must carry a renderer.
    ParticleSystemRenderer& RendererOf(ParticleSystem& system)
    {
        return *static_cast<ParticleSystemRenderer*>(system.GetGameObject().FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
    }
}
using namespace ParticleRendererLayoutTestsDetail;

// Lays out one stream list per case and checks sizes, slots, hash and reported errors, then that a
// second call rebuilds only when forced.
TEST(ParticleRendererLayoutTests, StreamListsLayOut)
{
    constexpr uint32_t kFixed = 1u << kShaderChannelVertex | 1u << kShaderChannelNormal | 1u << kShaderChannelColor;
    // The stride is the fixed channels plus the record. The built-in list takes 12 + 12 + 4 bytes
    // and 8 for its uv, 36 in all. Custom 0, 3, 4, 10 takes 12 + 4 and a record of 20: two uv
    // floats and three more make five, so slot 0 closes with 4 and slot 1 keeps 1. Nine 4-float
    // streams still count 144 bytes, though the last two close the same slot 7.
    const struct Case
    {
        const char* what;
        bool custom;
        std::vector<uint8_t> streams;
        uint16_t stride;
        uint16_t record;
        uint16_t uvStreams;
        std::vector<uint32_t> slots;
        uint32_t fixedMask;
        int errors;
    } cases[] = {
        {"the built-in billboard list", false, {}, 36, 8, 1, {2}, kFixed, 0},
        {"custom 0, 3, 4, 10", true, {0, 3, 4, 10}, 36, 20, 1, {4, 1}, 1u | 1u << kShaderChannelColor, 0},
        {"custom 0, 26, 13", true, {0, 26, 13}, 36, 24, 0, {4, 2}, 1u, 0},
        {"custom 0, 1, 3, 4 as the built-in list", true, {0, 1, 3, 4}, 36, 8, 1, {2}, kFixed, 0},
        {"an unknown 50 is left out", true, {0, 50, 3, 4, 10}, 36, 20, 1, {4, 1}, 1u | 1u << kShaderChannelColor, 1},
        {"a tangent, two texture coordinates in one slot", true, {0, 2, 4, 5}, 44, 16, 2, {4}, 1u | 1u << kShaderChannelTangent, 0},
        {"nine 4-component streams: the ninth shares slot 7", true, {30, 30, 30, 30, 30, 30, 30, 30, 30}, 144, 144, 0, {4, 4, 4, 4, 4, 4, 4, 4}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystemRenderer& renderer = *CreateObjectFromCode<ParticleSystemRenderer>();
        renderer.GetWritableSettings().useCustomVertexStreams = c.custom;
        if (c.custom)
            renderer.SetVertexStreams(c.streams.data(), c.streams.size());
        // Starts after the streams are set, so the count covers the layout builds alone.
        TestLogCapture log;
        // Unforced, this builds only because a new renderer's layout hash is still 0.
        renderer.UpdateVertexLayout(false);
        const ParticleRendererLayout& layout = renderer.GetSettings().layout;
        EXPECT_EQ(c.stride, layout.stride);
        EXPECT_EQ(c.record, layout.recordSize);
        EXPECT_EQ(c.uvStreams, layout.uvStreamCount);
        EXPECT_EQ(c.slots, SlotFloats(layout));
        // The low four bits are the fixed channels; the texture-coordinate bits are covered by the
        // slot check.
        EXPECT_EQ(c.fixedMask, layout.channelMask & 0xF);
        // Asserted, not just expected, as the next line dereferences the format.
        ASSERT_NE(nullptr, layout.format);
        EXPECT_EQ(layout.channelMask, layout.format->GetChannelMask());
        // The hash runs over the whole 47-byte list, including the zeros after the end marker, so
        // bytes left there from an earlier, longer list would change it.
        EXPECT_EQ(XXH32(layout.activeStreams, 47, 0x8f37154b), layout.hash);
        EXPECT_EQ(size_t(c.errors), log.Count());
        // A fresh layout is not rebuilt; a forced one is, and reports again.
        renderer.UpdateVertexLayout(false);
        EXPECT_EQ(size_t(c.errors), log.Count());
        renderer.UpdateVertexLayout(true);
        EXPECT_EQ(size_t(2 * c.errors), log.Count());
        // The first message is read only where one is expected, since the other cases leave the
        // log empty.
        if (c.errors != 0)
            EXPECT_EQ("Unexpected Particle System vertex stream (50)", log.Messages()[0]);
        Object::DestroyObject(&renderer);
    }
}

// Builds the layout twice, first with no mesh and then with one that has normals and two uv sets
// but no tangents.
TEST(ParticleRendererLayoutTests, MeshModeCopiesTheMeshChannels)
{
    Mesh& mesh = *CreateObjectFromCode<Mesh>();
    const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(mesh.SetVertices(vertices, 3));
    // The positions double as normals: the layout asks whether the channel exists, not what it
    // holds.
    mesh.SetNormals(vertices, 3);
    const float uvs[6] = {};
    mesh.SetUVs(0, uvs, 2, 3);
    mesh.SetUVs(1, uvs, 2, 3);
    const uint16_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
    ParticleSystemRenderer& renderer = *CreateObjectFromCode<ParticleSystemRenderer>();
    renderer.SetRenderMode(kParticleRenderMesh);
    renderer.UpdateVertexLayout(false);
    // With no mesh in slot 0 the list is just its end marker.
    EXPECT_EQ(kParticleStreamEndOfStreams, renderer.GetSettings().layout.activeStreams[0]) << "no mesh: nothing to draw";
    renderer.SetMeshReference(0, PPtr<Mesh>(&mesh));
    // The layout reads the mesh list in the settings, so the new reference has to be resolved into
    // it first.
    renderer.UpdateMeshList();
    // Forced, because the empty list above already left a hash and an unforced call would return
    // early.
    renderer.UpdateVertexLayout(true);
    const ParticleRendererLayout& layout = renderer.GetSettings().layout;
    // Id 2, the tangent, is missing because the mesh has none; 4 and 5 are its two uv sets and 46
    // ends the list.
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 3, 4, 5, 46}), std::vector<uint8_t>(layout.activeStreams, layout.activeStreams + 6));
    // Position 12, normal 12, colour 4 and two uv sets of 8 make 44; the other 8 bytes are the
    // start value ChooseStreams returns for two or more uv sets.
    EXPECT_EQ(52, layout.stride);
    // Without custom streams each uv set closes a slot of its own, and slot 1 is 4 floats wide.
    // The 6 floats take 24 bytes: the two sets' 16 and the 8 extra in the stride.
    EXPECT_EQ((std::vector<uint32_t>{2, 4}), SlotFloats(layout));
    // The renderer goes first, while the mesh its settings point to still exists.
    Object::DestroyObject(&renderer);
    Object::DestroyObject(&mesh);
}

// Checks the size limits case by case, then the flags, depth plane and settings copy of one local
// system with a 4 by 2 sheet.
TEST(ParticleRendererLayoutTests, GeometryConstantsOfAPass)
{
    const float inf = std::numeric_limits<float>::infinity();
    // In the perspective case 0.1 * -2 / -1 gives 0.2 and 0.5 gives 1; in the orthographic one
    // 0.05 * 4 gives 0.2. The pair the pass does not use is expected to be zero.
    const struct Case
    {
        const char* what;
        bool orthographic;
        float sizeScale, depthDivisor;
        float minSize, maxSize;
        Vector2f perspective, orthographicLimits;
    } cases[] = {
        {"perspective", false, 2.0f, -1.0f, 0.1f, 0.5f, Vector2f(0.2f, 1.0f), Vector2f(0, 0)},
        {"orthographic", true, 4.0f, 0.0f, 0.0f, 0.05f, Vector2f(0, 0), Vector2f(0.0f, 0.2f)},
        {"an infinite factor: no limits", false, 2.0f, 0.0f, 0.0f, 0.5f, Vector2f(0.0f, -1.0f), Vector2f(0, 0)},
        {"an infinite size: no upper limit", true, 1.0f, 0.0f, 0.25f, inf, Vector2f(0, 0), Vector2f(0.25f, -1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleTestScene scene;
        ParticleSystem& system = scene.Add();
        ParticleSystemRenderer& renderer = RendererOf(system);
        renderer.GetWritableSettings().minParticleSize = c.minSize;
        renderer.GetWritableSettings().maxParticleSize = c.maxSize;
        ParticleRenderPassContext pass;
        pass.orthographic = c.orthographic;
        pass.sizeScale = c.sizeScale;
        pass.depthDivisor = c.depthDivisor;
        ParticleGeometryConstants constants;
        ParticleRendererSettings settings;
        renderer.FillGeometryConstants(system, pass, constants, settings, false);
        EXPECT_EQ(c.perspective, constants.perspectiveSizeLimits);
        EXPECT_EQ(c.orthographicLimits, constants.orthographicSizeLimits);
        EXPECT_EQ(c.orthographic, (constants.flags & kParticleOrthographic) != 0);
    }

    // Flags, the depth plane and the settings copy of a local system.
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    system.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -5));
    // FillGeometryConstants reads the stored transform frame, not the Transform, so the move has
    // no effect on it until this call.
    system.UpdateTransformFrame();
    system.GetModules().uv.enabled = true;
    system.GetModules().uv.tilesX = 4;
    system.GetModules().uv.tilesY = 2;
    system.GetModules().shape.enabled = true;
    system.GetModules().shape.alignToDirection = true;
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.GetWritableSettings().flip = Vector3f(0.5f, 0, 0);
    ParticleRenderPassContext pass;
    // A camera at the origin looking down -z: depth is -z.
    pass.depthMatrix.Get(2, 2) = -1.0f;
    ParticleGeometryConstants constants;
    ParticleRendererSettings settings;
    renderer.FillGeometryConstants(system, pass, constants, settings, true);
    // World z is the local z minus 5 and depth is its negative, so the plane is -z + 5, or 5 at
    // the system's origin.
    EXPECT_EQ(Vector4f(0, 0, -1, 5), constants.depthPlane) << "a simulation-space point at the system is 5 in front";
    EXPECT_EQ(4u, constants.GetTilesX());
    EXPECT_EQ(2u, constants.GetTilesY());
    EXPECT_EQ(8.0f, constants.totalFrames);
    const uint32_t expected = kParticleAnimatedUVs | kParticleRandomFlip | kParticleShadowCasterPass | kParticleLocalUsesSystemMatrix;
    // The mask keeps the top six bits and leaves out the tile counts and uv channel mask, which
    // have their own checks.
    EXPECT_EQ(expected, constants.flags & 0xFC000000u);
    EXPECT_EQ(0x3Fu, constants.GetUVChannelMask());
    EXPECT_EQ(kParticleAlignLocal, settings.renderAlignment) << "the shape aligns particles to their direction";
    // The override went to the job's copy, so the renderer keeps its own alignment.
    EXPECT_EQ(kParticleAlignView, renderer.GetSettings().renderAlignment);
}

// Multiplies the computed inverse by the view and expects the identity, then feeds in a view that
// has no inverse.
TEST(ParticleRendererLayoutTests, TheCameraInverse)
{
    const struct Case
    {
        const char* what;
        Matrix4x4f view;
    } cases[] = {
        {"a rotated, moved camera", [] {
             Matrix4x4f m;
             // The quaternion is a turn of 45 degrees about y: sin and cos of 22.5 degrees.
             m.SetTRInverse(Vector3f(1, 2, 3), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
             return m;
         }()},
        {"a scaled view", [] {
             Matrix4x4f m = Matrix4x4f::identity;
             // Column lengths of 2, 1 and 1 give a mean square of 2 and a normalised determinant
             // of about 0.71, so this takes the direct 3x3 inverse. The camera's y comes out as
             // -4.
             m.Get(0, 0) = 2.0f;
             m.Get(1, 3) = 4.0f;
             return m;
         }()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleGeometryConstants constants;
        FillViewAndSystemMatrices(constants, c.view, Quaternionf::identity, Matrix4x4f::identity, Quaternionf::identity);
        // All 16 elements are compared, so a wrong translation or bottom row fails as well as a
        // wrong axis.
        Matrix4x4f product = constants.cameraToWorld;
        product *= c.view;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(Matrix4x4f::identity[i], product[i], 1e-5f) << i;
    }
    ParticleGeometryConstants degenerate;
    Matrix4x4f zero = Matrix4x4f::identity;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            zero.Get(r, c) = 0.0f;
    // The squared lengths sum to 0, below the 1e-30 threshold, so the inverse stays zero and
    // nothing is divided.
    FillViewAndSystemMatrices(degenerate, zero, Quaternionf::identity, Matrix4x4f::identity, Quaternionf::identity);
    EXPECT_EQ(Vector3f(0, 0, 0), degenerate.cameraToWorld.GetAxisX()) << "no inverse of a degenerate view";
}
