/*
 * Draws the eye textures to the screen through meshes warped by a grid that the VR plug-in
 * supplies. DrawEyes takes one texture for each eye, DrawCombined a single texture with the eyes
 * side by side, and both first call EnsureEyeMeshes to get the shader, material and meshes ready.
 * Plug-in callbacks run during that step and may destroy the pass itself, so its serial is checked
 * after each of them. A false result from a draw means that the pass is gone and must not be
 * touched again.
 */
#include "Modules/VR/VRDistortion.h"

#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/VRLiveSerials.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/VR/VRDistortion"

namespace
{
    constexpr uint32_t kDistortionHideFlags = 61;
    constexpr uint32_t kMaterialHideFlags = 125;
    // Position and first texture coordinate are the two channels that Build fills.
    constexpr uint32_t kDistortionChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    const char* const kShaderName = "Hidden/VR/Internal-VRDistortion";

    // Serials of the passes that still exist. One can be looked up without touching the object it
    // belongs to.
    VRLiveSerials s_LiveDistortions;

    int32_t MainTexID()
    {
        static FastPropertyName s_MainTex;
        // The name is resolved on first use and the index is then kept for later draws.
        if (!s_MainTex.IsValid())
            s_MainTex.Init("_MainTex");
        return s_MainTex.index;
    }

    bool Finite(const float* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (!std::isfinite(values[i]))
                return false;
        return true;
    }
}

// ---------------------------------------------------------------- the grid

bool VRDistortionMesh::GridSize(const VRDeviceContext& context, uint32_t& width, uint32_t& height)
{
    // Zero in the context means the default, separately for each side. Both results are written
    // even when the size is refused, so the caller can name them in its warning.
    width = context.distortionGridWidth != 0 ? context.distortionGridWidth : kDefaultGridSize;
    height = context.distortionGridHeight != 0 ? context.distortionGridHeight : kDefaultGridSize;
    return width <= kMaxGridSize && height <= kMaxGridSize;
}

bool VRDistortionMesh::IsSound(const VRDistortionGrid& grid)
{
    // The sides are checked before the counts are computed, so the counts come from bounded
    // numbers.
    if (grid.width > kMaxGridSize || grid.height > kMaxGridSize || grid.positions == nullptr || grid.uvs == nullptr)
        return false;
    const uint32_t vertices = grid.VertexCount(), indexCount = grid.IndexCount();
    if (indexCount != 0 && grid.indices == nullptr)
        return false;
    // With 4 vertices the indices 0 to 3 pass, while -1 and 4 are refused. A bad index would make
    // the draw read outside the vertex data.
    for (uint32_t i = 0; i < indexCount; ++i)
        if (grid.indices[i] < 0 || uint32_t(grid.indices[i]) >= vertices)
            return false;
    // Two floats for each vertex. A single NaN or infinity refuses the whole grid.
    return Finite(grid.positions, 2 * size_t(vertices)) && Finite(grid.uvs, 2 * size_t(vertices));
}

bool VRDistortionMesh::Read(const VRDistortionGrid& grid, int eye, float uvScale, bool offsetRight, Vertices& out)
{
    if (!IsSound(grid))
        return false;
    const uint32_t count = grid.VertexCount(), indexCount = grid.IndexCount();
    // The arrays start with undefined contents, so the loops below must write every element.
    out.positions.resize_uninitialized(count);
    out.uvs.resize_uninitialized(count);
    out.indices.resize_uninitialized(indexCount);
    // Each eye covers its half of the screen.
    const float x0 = eye == 1 ? 0.5f : 0.0f;
    const float u0 = eye == 1 && offsetRight ? 0.5f : 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The grid's x runs over one eye and is halved to fit half the screen: for the right eye 0
        // to 1 becomes 0.5 to 1. y is kept.
        out.positions[i] = Vector3f(0.5f * grid.positions[2 * i] + x0, grid.positions[2 * i + 1], 0.0f);
        // For a shared texture uvScale is 2, so the right eye's u of 0.5 becomes 0.25 + 0.5 =
        // 0.75, inside the right half. With separate textures the scale is 1 and u is unchanged.
        out.uvs[i] = Vector2f(grid.uvs[2 * i] / uvScale + u0, grid.uvs[2 * i + 1]);
    }
    for (uint32_t i = 0; i < indexCount; ++i)
        out.indices[i] = uint16_t(grid.indices[i]);
    return true;
}

bool VRDistortionMesh::Build(Mesh& mesh, const VRDistortionGrid& grid, int eye, float uvScale, bool offsetRight)
{
    Vertices vertices;
    // The grid is read in full before the mesh is cleared, so a refused grid leaves the mesh as it
    // was.
    if (!Read(grid, eye, uvScale, offsetRight, vertices))
        return false;
    const uint32_t count = uint32_t(vertices.positions.size());
    mesh.Clear(false);
    mesh.ResizeVertices(count, kDistortionChannels);
    mesh.SetVertices(vertices.positions.data(), count);
    mesh.SetUVs(0, &vertices.uvs[0].x, 2, count);
    mesh.SetIndices(vertices.indices.data(), uint32_t(vertices.indices.size()), 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0);
    return true;
}

// ---------------------------------------------------------------- the pass

VRDistortion::VRDistortion() : m_Serial(s_LiveDistortions.Add()) {}

VRDistortion::~VRDistortion()
{
    // The objects go first and then the serial, after which IsLive answers false to any method of
    // this pass that is still waiting for a callback to return.
    Destroy();
    s_LiveDistortions.Remove(m_Serial);
}

bool VRDistortion::IsLive(uint64_t serial)
{
    return s_LiveDistortions.IsLive(serial);
}

Material* VRDistortion::GetMaterial() const { return m_Material; }
// The mask keeps the index at 0 or 1 for any value, so 3 gives the right eye.
Mesh* VRDistortion::GetEyeMesh(int eye) const { return m_EyeMesh[eye & 1]; }
Mesh* VRDistortion::GetCombinedMesh() const { return m_CombinedMesh; }

void VRDistortion::Destroy()
{
    for (PPtr<Mesh>* mesh : {&m_EyeMesh[0], &m_EyeMesh[1], &m_CombinedMesh})
    {
        // The pointer reads as null if the object was already destroyed elsewhere, so it is not
        // destroyed twice.
        if (Mesh* object = *mesh)
            Object::DestroyObject(object);
        *mesh = PPtr<Mesh>();
    }
    if (Material* material = m_Material)
        Object::DestroyObject(material);
    m_Material = PPtr<Material>();
    // The shader was looked up and not created here, so it is only let go.
    m_Shader = PPtr<Shader>();
}

// Returns false only if the pass was destroyed during the plug-in's call. A refused grid still
// returns true.
bool VRDistortion::BuildEyeMesh(const VRDeviceContext& context, int eye, float uvScale, bool offsetRight)
{
    uint32_t width = 0, height = 0;
    const bool sized = VRDistortionMesh::GridSize(context, width, height);
    VRDistortionGrid grid;
    grid.width = width;
    grid.height = height;
    // Without the plug-in's grid the mesh keeps its zeroed vertices.
    const uint32_t count = sized ? grid.VertexCount() : 0;
    // The plug-in writes straight into these buffers, which the grid points to. With no callback
    // the zeros are read as a sound grid, because index 0 names an existing vertex.
    dynamic_array<float> positions(2 * size_t(count), 0.0f, kMemTempAlloc);
    dynamic_array<float> uvs(2 * size_t(count), 0.0f, kMemTempAlloc);
    dynamic_array<int32_t> indices(sized ? grid.IndexCount() : 0, 0, kMemTempAlloc);
    grid.positions = positions.data();
    grid.uvs = uvs.data();
    grid.indices = indices.data();
    bool written = sized;
    if (sized && context.getDistortionMesh != nullptr)
    {
        // Copied to a local, since m_Serial cannot be read once the object is gone.
        const uint64_t serial = m_Serial;
        written = context.getDistortionMesh(eye, width, height, positions.data(), uvs.data(), indices.data());
        if (!IsLive(serial))
            return false;
    }
    // Created after the callback, so the early return above leaves no mesh behind.
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("DistortMesh");
    mesh->SetHideFlags(kDistortionHideFlags);
    const bool built = written && VRDistortionMesh::Build(*mesh, grid, eye, uvScale, offsetRight);
    // Warns only when the plug-in says it wrote a grid and Build refused it; a plug-in that
    // answers false is passed over silently. This warning and the one for size share a flag, so a
    // pass logs one of them at most.
    if (!built && sized && written && !m_WarnedGrid)
    {
        m_WarnedGrid = true;
        TRELM_WARNING("VR distortion: the device's distortion grid names a vertex it lacks or holds a value that is not finite; the previous mesh stays");
    }
    else if (!sized && !m_WarnedGrid)
    {
        m_WarnedGrid = true;
        TRELM_WARNING("VR distortion: a %ux%u distortion grid is larger than %u a side; the previous mesh stays", width, height,
                      VRDistortionMesh::kMaxGridSize);
    }
    // A refused grid keeps the mesh the eye had; a first mesh is built empty.
    Mesh* old = m_EyeMesh[eye];
    if (!built && old != nullptr)
    {
        Object::DestroyObject(mesh);
        return true;
    }
    // The old mesh is destroyed only now that its replacement is built.
    if (old != nullptr)
        Object::DestroyObject(old);
    m_EyeMesh[eye] = mesh;
    return true;
}

VRDistortion::Ensured VRDistortion::EnsureEyeMeshes(const VRDeviceContext& context, float uvScale, bool offsetRight, bool& rebuilt)
{
    rebuilt = false;
    // Looked up on each call until it is found, so a shader that becomes available later is still
    // picked up.
    if (m_Shader.Get() == nullptr)
        if (const ScriptMapper* mapper = GetScriptMapperPtr())
            m_Shader = mapper->FindShader(core::string(kShaderName));
    Shader* shader = m_Shader;
    if (shader == nullptr)
        return Ensured::kNoMaterial;
    if (m_Material.Get() == nullptr)
        m_Material = Material::CreateMaterial(*shader, kMaterialHideFlags);
    if (context.updateDistortionMaterial != nullptr)
    {
        const uint64_t serial = m_Serial;
        // The answer says whether the grids have changed, and true rebuilds both eyes.
        rebuilt = context.updateDistortionMaterial(m_Material);
        if (!IsLive(serial))
            return Ensured::kGone;
        // The callback may have destroyed the material while the pass itself lives on.
        if (m_Material.Get() == nullptr)
            return Ensured::kNoMaterial;
    }
    // The scale stands for the whole form: the callers pair 1 with no offset and 2 with the
    // offset. A new pairing would need offsetRight compared as well, or old meshes would be
    // reused.
    const bool otherForm = m_EyeMeshUVScale != uvScale;
    for (int eye = 0; eye < 2; ++eye)
        if (m_EyeMesh[eye].Get() == nullptr || rebuilt || otherForm)
        {
            if (!BuildEyeMesh(context, eye, uvScale, offsetRight))
                return Ensured::kGone;
            // The condition above reads this too, so rebuilding the left eye also rebuilds the
            // right. If only the right mesh is missing, the left is kept.
            rebuilt = true;
        }
    m_EyeMeshUVScale = uvScale;
    return Ensured::kReady;
}

void VRDistortion::Draw(Mesh& mesh, RenderTexture* texture)
{
    Material* material = m_Material;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr)
        return;
    const int32_t mainTex = MainTexID();
    material->SetTexture(mainTex, texture);
    material->SetTextureScaleAndOffset(mainTex, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    // A negative subshader index is raised to 0. A negative result means that the pass could not
    // be set, and the draw is skipped.
    const int32_t channels = material->SetPassWithShader(0, GetDefaultPassContext(), std::max(shader->GetActiveSubShaderIndex(), 0));
    if (channels >= 0)
    {
        GfxDevice& device = GetGfxDevice();
        // Puts the device's matrices back at the end of this block, so the full-screen projection
        // does not leak into later drawing.
        ScopedDeviceMatrices saved(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        DrawUtil::DrawMeshWithMatrix(uint32_t(channels), mesh, 0, Matrix4x4f::identity);
    }
    // The material outlives the draw and must not go on pointing to the texture.
    material->SetTexture(mainTex, nullptr);
}

bool VRDistortion::DrawEyes(const VRDeviceContext& context, PPtr<RenderTexture> left, PPtr<RenderTexture> right)
{
    bool rebuilt = false;
    const Ensured ensured = EnsureEyeMeshes(context, 1.0f, false, rebuilt);
    // A missing material draws nothing but returns true, because the pass still exists.
    if (ensured != Ensured::kReady)
        return ensured != Ensured::kGone;
    // The textures are resolved only here, after the callbacks, since one of those could have
    // destroyed them.
    RenderTexture* textures[2] = {left, right};
    for (int eye = 0; eye < 2; ++eye)
        if (Mesh* mesh = m_EyeMesh[eye])
            Draw(*mesh, textures[eye]);
    return true;
}

bool VRDistortion::DrawCombined(const VRDeviceContext& context, PPtr<RenderTexture> texture)
{
    bool rebuilt = false;
    const Ensured ensured = EnsureEyeMeshes(context, 2.0f, true, rebuilt);
    if (ensured != Ensured::kReady)
        return ensured != Ensured::kGone;
    // The combined mesh holds copies of both eye meshes, so a change to either makes it stale.
    if (rebuilt)
        if (Mesh* old = m_CombinedMesh)
        {
            Object::DestroyObject(old);
            m_CombinedMesh = PPtr<Mesh>();
        }
    Mesh* left = m_EyeMesh[0];
    Mesh* right = m_EyeMesh[1];
    if (left == nullptr || right == nullptr)
        return true;
    // The combined mesh goes whenever an eye mesh is rebuilt: one that is still there is current.
    Mesh* combined = m_CombinedMesh;
    if (combined == nullptr)
    {
        combined = CreateObjectFromCode<Mesh>();
        combined->SetName("DistortMesh");
        combined->SetHideFlags(kDistortionHideFlags);
        // Stored before it is filled, so the pass owns the mesh and Destroy will find it.
        m_CombinedMesh = combined;
        CombineInstance entries[2];
        entries[0].mesh = left;
        entries[1].mesh = right;
        MeshCombiner::CombineMeshes(entries, 2, *combined, true, true);
    }
    Draw(*combined, texture);
    return true;
}
