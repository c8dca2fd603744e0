/*
 * Draws a material as the background around a camera. RenderSkyboxMaterial runs the whole path: it
 * saves the device matrices, sets a world matrix and, in most set-ups, its own projection,
 * prepares the light, then picks cube or sphere from the active sub-shader. Both draw functions
 * apply a shader pass first and fetch geometry after, building the vertex buffer on the first
 * request and keeping it in the SkyboxDetail statics. SetupSkyboxLighting has to run before the
 * draws, because the passes are applied with the default pass context it edits.
 * ReleaseSkyboxGeometry empties the cached buffers so that a later draw can build them again.
 */
#include "Runtime/Rendering/Environment/Skybox.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Probes/CubemapFiltering.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Culling/LightCulling.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const char* const kSkyboxGeometryTag = "SkyboxGeometry";
const char* const kSkyboxGeometrySphere = "Sphere";

namespace SkyboxDetail
{
    const ProfilerMarker s_RenderSkyboxMarker(0, "Camera.RenderSkybox", 8);

    // Memory layout of one cube vertex as the device reads it: 12 bytes of position, 4 of colour,
    // 8 of texture coordinates. Field order and size must keep matching the format built for the
    // channel mask.
    struct CubeVertex
    {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    // The buffer is filled with sizeof(CubeVertex) but drawn with kSkyboxCubeVertexSize as its
    // stride, so the two must agree or vertices after the first would be read from the wrong
    // offset.
    static_assert(sizeof(CubeVertex) == kSkyboxCubeVertexSize, "cube vertices are 24 bytes");

    // Differs from the cube vertex in its three-component texture coordinate, which makes it 12 +
    // 4 + 12 = 28 bytes. That is why the sphere needs a vertex format of its own.
    struct SphereVertex
    {
        Vector3f position;
        uint32_t color;
        Vector3f uvw;
    };
    static_assert(sizeof(SphereVertex) == kSkyboxSphereVertexSize, "sphere vertices are 28 bytes");

    constexpr uint32_t kWhite = 0xFFFFFFFFu;

    // Corners A, B, C, D of each face in pass order.
    const float kCubeFaces[6][4][3] = {
        { { -1, 1, 1 }, { 1, 1, 1 }, { 1, -1, 1 }, { -1, -1, 1 } },
        { { 1, 1, -1 }, { -1, 1, -1 }, { -1, -1, -1 }, { 1, -1, -1 } },
        { { 1, 1, 1 }, { 1, 1, -1 }, { 1, -1, -1 }, { 1, -1, 1 } },
        { { -1, 1, -1 }, { -1, 1, 1 }, { -1, -1, 1 }, { -1, -1, -1 } },
        { { -1, 1, -1 }, { 1, 1, -1 }, { 1, 1, 1 }, { -1, 1, 1 } },
        { { -1, -1, 1 }, { 1, -1, 1 }, { 1, -1, -1 }, { -1, -1, -1 } },
    };

    StaticVertexFormat s_CubeFormat;
    MeshVertexFormat* s_SphereFormat = nullptr;
    GfxBuffer* s_CubeBuffer = nullptr;
    GfxBuffer* s_SphereBuffer = nullptr;
    // Set together with s_SphereBuffer and zero whenever a build fails, so a draw can't ask for
    // vertices that no buffer holds.
    uint32_t s_SphereVertexCount = 0;

    MeshVertexFormat* GetCubeFormat()
    {
        // The function-local static makes the registration run once, on the first call, however
        // often the format is asked for. The resolve below is separate and repeats whenever the
        // format pointer is null.
        static const bool s_Registered = RegisterStaticVertexFormat(s_CubeFormat, kSkyboxChannelMask);
        (void)s_Registered;
        if (s_CubeFormat.format == nullptr)
            ResolveStaticVertexFormat(s_CubeFormat);
        return s_CubeFormat.format;
    }

    // Creates a vertex buffer and uploads the data into it at once, starting at offset 0. Returns
    // null when creation fails, and the upload is then skipped. The caller keeps the pointer and
    // has to delete it through the device.
    GfxBuffer* MakeStaticBuffer(const void* data, uint32_t size, uint32_t stride)
    {
        GfxDevice& device = GetGfxDevice();
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = kGfxBufferTargetVertex;
        desc.usage = kGfxBufferUsageStatic;
        desc.stride = stride;
        GfxBuffer* buffer = device.CreateBuffer(desc);
        if (buffer != nullptr)
            device.UpdateBuffer(buffer, data, 0);
        return buffer;
    }

    // Normalizing pushes the midpoint out onto the unit sphere; without it, subdivision would only
    // cut the flat faces into smaller flat pieces. The two points must not be opposite each other,
    // since their sum would have no direction. The starting octahedron's edges span 90 degrees, so
    // this doesn't arise.
    Vector3f Midpoint(const Vector3f& a, const Vector3f& b) { return Normalize((a + b) * 0.5f); }

    struct Triangle
    {
        Vector3f a, b, c;
    };

    // Replaces each triangle by four: one at each corner and one joining the three edge midpoints.
    // All four list their corners in the same turning direction as the source triangle, so the
    // facing is kept.
    void Subdivide(dynamic_array<Triangle>& triangles)
    {
        // The results go to a second array because pushing into the one being walked could move
        // its storage and leave t dangling. The swap at the end hands the result back.
        dynamic_array<Triangle> out(kMemTempAlloc);
        out.reserve(triangles.size() * 4);
        for (const Triangle& t : triangles)
        {
            const Vector3f ab = Midpoint(t.a, t.b), bc = Midpoint(t.b, t.c), ca = Midpoint(t.c, t.a);
            out.push_back({ t.a, ab, ca });
            out.push_back({ ab, t.b, bc });
            out.push_back({ bc, ca, ab });
            out.push_back({ t.c, ca, bc });
        }
        triangles.swap(out);
    }

    // Triangles near the horizon (every |y| at most threshold) split in three across the edge
    // whose corners differ least in height, so the horizon line stays smooth.
    void RefineHorizon(dynamic_array<Triangle>& triangles, float threshold)
    {
        dynamic_array<Triangle> out(kMemTempAlloc);
        // Three per triangle is the upper bound, reached when none is passed through unsplit.
        out.reserve(triangles.size() * 3);
        for (const Triangle& t : triangles)
        {
            if (std::max({ std::fabs(t.a.y), std::fabs(t.b.y), std::fabs(t.c.y) }) > threshold)
            {
                out.push_back(t);
                continue;
            }
            // Finds the edge closest to level and names its ends d and e, with p as the opposite
            // corner. For heights 0, 0 and 0.2 the differences are 0, 0.2 and 0.2, so edge ab is
            // chosen and c becomes p. Ties fall through to the later branches, and in all three
            // the order p, d, e is a rotation of a, b, c, which keeps the winding.
            const float dab = std::fabs(t.a.y - t.b.y), dbc = std::fabs(t.b.y - t.c.y), dca = std::fabs(t.c.y - t.a.y);
            Vector3f d, e, p;
            if (dab < dbc && dab < dca)
                d = t.a, e = t.b, p = t.c;
            else if (dbc <= dab && dbc < dca)
                d = t.b, e = t.c, p = t.a;
            else
                d = t.c, e = t.a, p = t.b;
            // The level edge d-e stays whole and the two others are cut. This leaves a small
            // triangle at p and a four-sided strip m1, d, e, m2 below it.
            const Vector3f m1 = Midpoint(p, d), m2 = Midpoint(p, e);
            out.push_back({ p, m1, m2 });
            // Cuts the strip along its shorter diagonal, which avoids long thin triangles. When
            // d-m2 is the longer one, the cut runs from m1 to e; otherwise, equal lengths
            // included, it runs from d to m2.
            if (Magnitude(m2 - d) > Magnitude(m1 - e))
            {
                out.push_back({ m1, d, e });
                out.push_back({ m2, m1, e });
            }
            else
            {
                out.push_back({ m2, m1, d });
                out.push_back({ m2, d, e });
            }
        }
        triangles.swap(out);
    }

    bool IsDrawableSkyPass(const ShaderPass& pass)
    {
        // Grab passes draw nothing here; a pass of a light mode the engine never runs is skipped.
        return (pass.kind == kPassNormal || pass.kind == kPassUse) && pass.lightModeIndex != kLightModeNeverExecuted;
    }

    // Finds the sub-shader in use, or null when the material has no shader, the shader has no
    // implementation, or the index is past the end of the list. A negative active index is treated
    // as 0, so the first sub-shader is taken.
    SubShader* ActiveSubShader(const Material& material)
    {
        Shader* shader = material.GetShader();
        ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
        if (impl == nullptr)
            return nullptr;
        const int32_t index = std::max(shader->GetActiveSubShaderIndex(), 0);
        return size_t(index) < impl->subShaders.size() ? impl->subShaders[size_t(index)] : nullptr;
    }

    // The pass count must be exactly six: five or seven passes select the sphere. A missing
    // sub-shader also gives false, and DrawSkyboxSphere then returns without drawing.
    bool DrawsSixSided(const Material& material)
    {
        const SubShader* subShader = ActiveSubShader(material);
        if (subShader == nullptr || subShader->passes.size() != size_t(kSixSidedSkyboxPassCount))
            return false;
        return subShader->GetTag(ShaderTags::FindTagID(kSkyboxGeometryTag)) != ShaderTags::FindTagID(kSkyboxGeometrySphere);
    }

    // The far plane moved to infinity; eps keeps the sky's depth just inside the clip range.
    void MakeFarPlaneInfinite(Matrix4x4f& projection, float zNear)
    {
        const float epsilon = 1e-6f;
        projection.Get(2, 2) = epsilon - 1.0f;
        projection.Get(3, 2) = -1.0f;
        projection.Get(2, 3) = zNear * (epsilon - 2.0f);
    }
}

// Builds the cube on the first call and returns the cached buffer afterwards. A failed creation
// leaves the pointer null, so the next call tries again.
GfxBuffer* GetSixSidedSkyboxVertexBuffer()
{
    using namespace SkyboxDetail;
    if (s_CubeBuffer != nullptr)
        return s_CubeBuffer;
    CubeVertex vertices[kSkyboxCubeVertexCount];
    // A(0,1), B(1,1), C(1,0), A(0,1), C(1,0), D(0,0).
    const int kCorner[6] = { 0, 1, 2, 0, 2, 3 };
    const float kUV[4][2] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } };
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 6; ++i)
        {
            const float* corner = kCubeFaces[face][kCorner[i]];
            // Faces lie one after another, six vertices apiece, so face 2 fills vertices 12 to 17.
            // DrawSixSidedSkyboxFace relies on this order to find a face from its pass number.
            vertices[face * 6 + i] = { corner[0], corner[1], corner[2], kWhite, kUV[kCorner[i]][0], kUV[kCorner[i]][1] };
        }
    s_CubeBuffer = MakeStaticBuffer(vertices, sizeof(vertices), sizeof(CubeVertex));
    return s_CubeBuffer;
}

GfxBuffer* GetSkyboxSphereVertexBuffer()
{
    using namespace SkyboxDetail;
    if (s_SphereBuffer != nullptr)
        return s_SphereBuffer;
    // The six corners of an octahedron, already at distance 1 from the centre. The eight faces
    // below wind consistently, facing inward like the cube's.
    const Vector3f top(0, 1, 0), bottom(0, -1, 0), px(1, 0, 0), nx(-1, 0, 0), pz(0, 0, 1), nz(0, 0, -1);
    dynamic_array<Triangle> triangles(kMemTempAlloc);
    for (const Triangle& t : { Triangle{ top, nz, px }, Triangle{ top, px, pz }, Triangle{ top, pz, nx }, Triangle{ top, nx, nz },
                               Triangle{ bottom, px, nz }, Triangle{ bottom, pz, px }, Triangle{ bottom, nx, pz }, Triangle{ bottom, nz, nx } })
        triangles.push_back(t);
    // Each step multiplies the count by four: 8, 32, 128, then 512 triangles.
    for (int step = 0; step < 3; ++step)
        Subdivide(triangles);
    // The wide band is refined before the narrow one, so a triangle close to the horizon can be
    // split twice, into as many as nine, while those higher up keep their size.
    RefineHorizon(triangles, 0.5f);
    RefineHorizon(triangles, 0.25f);

    dynamic_array<SphereVertex> vertices(kMemTempAlloc);
    vertices.reserve(triangles.size() * 3);
    // Vertices are written out per triangle with no index buffer, so shared corners are repeated.
    // The position doubles as the texture coordinate, because on a unit sphere it is also the view
    // direction from the centre.
    for (const Triangle& t : triangles)
        for (const Vector3f& p : { t.a, t.b, t.c })
            vertices.push_back({ p, kWhite, p });
    s_SphereBuffer = MakeStaticBuffer(vertices.data(), uint32_t(vertices.size() * sizeof(SphereVertex)), sizeof(SphereVertex));
    s_SphereVertexCount = s_SphereBuffer != nullptr ? uint32_t(vertices.size()) : 0;
    return s_SphereBuffer;
}

uint32_t GetSkyboxSphereVertexCount()
{
    return SkyboxDetail::s_SphereVertexCount;
}

MeshVertexFormat* GetSkyboxSphereVertexFormat()
{
    using namespace SkyboxDetail;
    if (s_SphereFormat == nullptr)
    {
        VertexFormatAndDimension formats[kShaderChannelCount];
        // Starts from the default channel formats and changes just the first texture coordinate to
        // three floats, matching SphereVertex::uvw. With the default left in place, the layout
        // would not be tied to the 28-byte vertex.
        std::memcpy(formats, kDefaultVertexChannelFormats, sizeof(formats));
        formats[kShaderChannelTexCoord0] = MakeVertexFormatAndDimension(kVertexFormatFloat, 3);
        ChannelInfo channels[kShaderChannelCount] = {};
        BuildChannelLayout(channels, formats, kSkyboxChannelMask, 0);
        s_SphereFormat = GetMeshVertexFormatManager().GetVertexFormat(channels);
    }
    return s_SphereFormat;
}

void ReleaseSkyboxGeometry()
{
    using namespace SkyboxDetail;
    // The format comes from the vertex format manager, so it is dropped here rather than deleted.
    // This happens before the device check, so it is forgotten even when no device is left.
    s_SphereFormat = nullptr;
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    if (s_CubeBuffer != nullptr)
        device.DeleteBuffer(s_CubeBuffer);
    if (s_SphereBuffer != nullptr)
        device.DeleteBuffer(s_SphereBuffer);
    // Clearing the pointers after deletion is what makes the next request rebuild the geometry
    // instead of returning a deleted buffer.
    s_CubeBuffer = nullptr;
    s_SphereBuffer = nullptr;
    s_SphereVertexCount = 0;
}

void DrawSixSidedSkyboxFace(Material& material, int pass)
{
    using namespace SkyboxDetail;
    SubShader* subShader = ActiveSubShader(material);
    // The pass number must fit both the cube's six faces and the sub-shader's own list, since it
    // indexes both. The sub-shader is looked up again on every call, so the check holds for the
    // list about to be read.
    if (subShader == nullptr || pass < 0 || pass >= kSixSidedSkyboxPassCount || size_t(pass) >= subShader->passes.size())
        return;
    // A negative result means the pass could not be applied. Drawing anyway would use whatever
    // shader state was set before.
    if (material.ApplyShaderPass(*subShader->passes[size_t(pass)], GetDefaultPassContext(), material.GetShader(), nullptr) < 0)
        return;
    GfxBuffer* buffer = GetSixSidedSkyboxVertexBuffer();
    MeshVertexFormat* format = GetCubeFormat();
    if (buffer == nullptr || format == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    VertexStreamSource source;
    source.buffer = buffer;
    source.stride = kSkyboxCubeVertexSize;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    // Pass 2 starts at vertex 12 and pass 5 at vertex 30, which ends exactly at the 36th and last
    // vertex.
    range.firstVertex = uint32_t(pass) * 6u;
    range.vertexCount = 6;
    device.DrawBuffers(nullptr, 2, &source, 1, &range, 1, format->GetVertexDeclaration(device, kSkyboxChannelMask));
}

void DrawSkyboxSphere(Material& material)
{
    using namespace SkyboxDetail;
    SubShader* subShader = ActiveSubShader(material);
    if (subShader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The passes are read by index: applying one may not grow or shrink the list, but a pass
    // count read once would outlive a shader reload.
    for (size_t p = 0; p < subShader->passes.size(); ++p)
    {
        ShaderPass& pass = *subShader->passes[p];
        if (!IsDrawableSkyPass(pass))
            continue;
        // A failed apply skips this pass alone, while missing geometry below ends the function,
        // since later passes would need the same buffer and format.
        if (material.ApplyShaderPass(pass, GetDefaultPassContext(), material.GetShader(), nullptr) < 0)
            continue;
        GfxBuffer* buffer = GetSkyboxSphereVertexBuffer();
        MeshVertexFormat* format = GetSkyboxSphereVertexFormat();
        if (buffer == nullptr || format == nullptr)
            return;
        VertexStreamSource source;
        source.buffer = buffer;
        source.stride = kSkyboxSphereVertexSize;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        // Read after GetSkyboxSphereVertexBuffer on purpose: the count is 0 until that call has
        // built the sphere.
        range.vertexCount = GetSkyboxSphereVertexCount();
        device.DrawBuffers(nullptr, 2, &source, 1, &range, 1, format->GetVertexDeclaration(device, kSkyboxChannelMask));
    }
}

void RenderSkyboxMaterial(Material* material, Camera& camera)
{
    using namespace SkyboxDetail;
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    ProfilerMarkerScope marker(s_RenderSkyboxMarker);
    device.BeginProfileEvent(s_RenderSkyboxMarker.name);
    {
        // The inner block ends this scope before EndProfileEvent, so restoring the matrices still
        // falls inside the profile event. The stereo matrices are pushed after it and popped
        // before it ends, keeping the two nested.
        ScopedDeviceMatrices saved(device);
        const bool twoEyes = device.GetStereoMode() != 0;
        if (twoEyes)
            device.PushStereoMatrices();
        const IVRDevice* vr = GetIVRDevice();
        Matrix4x4f world;
        world.SetTranslate(camera.GetPosition());
        if (camera.GetStereoEnabled() && vr != nullptr && !vr->GetSkyboxStereoFlag())
        {
            // The device's own projections stay: the cube's corners (at sqrt(3)) just inside
            // the far plane.
            const float scale = camera.GetFar() * 0.99f * 0.57735026f;
            world.Scale(Vector3f(scale, scale, scale));
        }
        else
        {
            // With a far plane of 1000 the sphere's radius becomes 10000. The camera's own
            // projection would clip that, so this branch has to replace the projection as well.
            const float scale = camera.GetFar() * 10.0f;
            world.Scale(Vector3f(scale, scale, scale));
            if (twoEyes)
            {
                const float zNear = camera.GetNear() * 0.01f;
                // One draw covers both eyes here, so both projections and views must be in place
                // before the first face or sphere pass is drawn.
                for (int eye = 0; eye < 2; ++eye)
                {
                    Matrix4x4f projection;
                    camera.GetStereoSkyboxProjectionMatrix(eye, projection, zNear);
                    MakeFarPlaneInfinite(projection, zNear);
                    device.SetStereoMatrix(eye, kStereoMatrixProjection, projection);
                    device.SetStereoMatrix(eye, kStereoMatrixView, camera.GetStereoViewMatrix(eye));
                }
            }
            else
            {
                Matrix4x4f projection;
                GetSkyboxInfiniteProjection(camera, projection);
                device.SetProjectionMatrix(projection);
                device.UpdateViewProjectionMatrix();
            }
        }
        device.SetWorldMatrix(world);

        // Runs once for the whole sky, ahead of the first ApplyShaderPass, so that the passes see
        // the sun and keywords chosen here.
        SetupSkyboxLighting(camera, device);
        if (DrawsSixSided(*material))
            for (int face = 0; face < kSixSidedSkyboxPassCount; ++face)
                DrawSixSidedSkyboxFace(*material, face);
        else
            DrawSkyboxSphere(*material);
        if (twoEyes)
            device.PopStereoMatrices();
    }
    device.EndProfileEvent();
}

void GetSkyboxInfiniteProjection(Camera& camera, Matrix4x4f& out)
{
    const float zNear = camera.GetNear() * 0.01f;
    if (camera.GetOrthographic())
        out.SetIdentity();
    else
        camera.GetSkyboxProjectionMatrix(zNear, out);
    SkyboxDetail::MakeFarPlaneInfinite(out, zNear);
}

void SetupSkyboxLighting(Camera& camera, GfxDevice& device)
{
    const RenderSettings* settings = GetRenderSettings();
    Light* sun = settings != nullptr ? settings->GetSun(camera.GetSceneCullingMask()) : nullptr;
    // These defaults stand when there is no sun: a fixed direction with black colour. The w of 0
    // marks a direction rather than a position.
    Vector4f direction(0.0f, 0.0f, -1.0f, 0.0f);
    Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
    if (sun != nullptr)
    {
        if (Transform* transform = sun->GetGameObjectPtr() != nullptr ? sun->GetGameObject().GetTransformPtr() : nullptr)
        {
            // Turns the light's local -z axis into world space, pointing back towards where the
            // light comes from. The direction is set even during a probe capture, when just the
            // colour stays black, so a sky shader can still place its sun.
            const Vector3f d = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
            direction = Vector4f(d.x, d.y, d.z, 0.0f);
        }
        // A probe capture must not bake the sun's light into the sky it reflects.
        const ColorRGBAf& c = sun->GetLightData().m_FinalColor;
        if (GetReflectionProbeCaptureCount() == 0)
            color = Vector4f(c.r, c.g, c.b, c.a);
    }
    // The parameter indices are looked up by name on the first call and reused after that.
    static const int s_LightPosition = BuiltinVectorParamIndex("_WorldSpaceLightPos0");
    static const int s_LightColor = BuiltinVectorParamIndex("_LightColor0");
    device.SetBuiltinVector(s_LightPosition, direction);
    device.SetBuiltinVector(s_LightColor, color);
    ShaderPassContext& context = GetDefaultPassContext();
    // A count of zero with a null list clears the vertex light set-up in the shared context, so
    // lights from an earlier draw don't affect the sky.
    SetupVertexLights(0, nullptr, context.m_Keywords);
    static const int s_SH[7] = { BuiltinVectorParamIndex("trelm_SHAr"), BuiltinVectorParamIndex("trelm_SHAg"), BuiltinVectorParamIndex("trelm_SHAb"),
                                 BuiltinVectorParamIndex("trelm_SHBr"), BuiltinVectorParamIndex("trelm_SHBg"), BuiltinVectorParamIndex("trelm_SHBb"),
                                 BuiltinVectorParamIndex("trelm_SHC") };
    // Zeroes the seven probe vectors and then turns the matching keyword off, so neither the
    // values nor the shader variant carry over probe lighting from objects drawn before.
    for (int index : s_SH)
        device.SetBuiltinVector(index, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    context.m_Keywords.Disable(kKeywordLightProbeSH);
}
