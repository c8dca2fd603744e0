#pragma once
// VRDistortion: the lens-distortion pass of the eye-texture mirror. A device plug-in describes
// its lenses as a grid per eye (getDistortionMesh); the pass turns each grid into a mesh over
// its eye's half of the screen and draws the eye textures through those meshes with the
// distortion material ("Hidden/VR/Internal-VRDistortion"). Meshes are built once and kept until
// the plug-in asks for new ones (updateDistortionMaterial). The eye-texture manager owns one.
// Main thread.
//
// The plug-in's grid is outside data: a grid larger than kMaxGridSize a side, an index that
// names no vertex or a value that is not finite leaves the previous mesh in place, with one
// warning.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Material;
class Mesh;
class RenderTexture;
class Shader;
struct VRDeviceContext;

// A distortion grid as a plug-in fills it.
struct VRDistortionGrid
{
    uint32_t width = 0;
    uint32_t height = 0;
    const float* positions = nullptr; // width x height (x, y) pairs
    const float* uvs = nullptr;       // width x height (u, v) pairs
    const int32_t* indices = nullptr; // IndexCount()

    uint32_t VertexCount() const { return width * height; }
    uint32_t IndexCount() const { return width < 2 || height < 2 ? 0 : 6 * (width - 1) * (height - 1); }
};

namespace VRDistortionMesh
{
    constexpr uint32_t kDefaultGridSize = 40;
    // 256 x 256 vertices: every index fits 16 bits.
    constexpr uint32_t kMaxGridSize = 256;

    // The grid size a context asks for (0 means 40); false when a side exceeds kMaxGridSize.
    bool GridSize(const VRDeviceContext& context, uint32_t& width, uint32_t& height);
    // True when every index names one of the grid's vertices and every value is finite.
    bool IsSound(const VRDistortionGrid& grid);

    // A grid as the mesh takes it.
    struct Vertices
    {
        dynamic_array<Vector3f> positions{kMemTempAlloc};
        dynamic_array<Vector2f> uvs{kMemTempAlloc};
        dynamic_array<uint16_t> indices{kMemTempAlloc};
    };
    // The grid placed for its eye (below); false (out untouched) when it is not sound.
    bool Read(const VRDistortionGrid& grid, int eye, float uvScale, bool offsetRight, Vertices& out);
    // The grid into mesh: eye 0 over x 0-0.5, eye 1 over 0.5-1; texture coordinates divided by
    // uvScale and, for eye 1 with offsetRight, moved right by 0.5. False (mesh untouched) when the
    // grid is not sound.
    bool Build(Mesh& mesh, const VRDistortionGrid& grid, int eye, float uvScale, bool offsetRight);
}

class VRDistortion
{
public:
    VRDistortion();
    ~VRDistortion();
    VRDistortion(const VRDistortion&) = delete;
    VRDistortion& operator=(const VRDistortion&) = delete;

    // A plug-in call may destroy the owner of this object: callers keep the serial and ask
    // IsLive before they touch it again.
    uint64_t GetSerial() const { return m_Serial; }
    static bool IsLive(uint64_t serial);

    // Draws the left and right textures through the eye meshes (the separate and array
    // layouts), or the single double-wide texture through the combined mesh, into the active
    // target. The plug-in's calls may release the textures: they are held by ID. False when its
    // call destroyed this object.
    bool DrawEyes(const VRDeviceContext& context, PPtr<RenderTexture> left, PPtr<RenderTexture> right);
    bool DrawCombined(const VRDeviceContext& context, PPtr<RenderTexture> texture);

    // The material, the meshes; the shader stays (it is not ours).
    void Destroy();

    Material* GetMaterial() const;
    Mesh* GetEyeMesh(int eye) const;
    Mesh* GetCombinedMesh() const;

private:
    enum class Ensured
    {
        kGone,
        kNoMaterial,
        kReady,
    };
    // The material and the eye meshes; rebuilt is set when the plug-in asked for new meshes.
    Ensured EnsureEyeMeshes(const VRDeviceContext& context, float uvScale, bool offsetRight, bool& rebuilt);
    // False when the plug-in's call destroyed this object.
    bool BuildEyeMesh(const VRDeviceContext& context, int eye, float uvScale, bool offsetRight);
    void Draw(Mesh& mesh, RenderTexture* texture);

    const uint64_t m_Serial;
    PPtr<Shader> m_Shader;
    PPtr<Material> m_Material;
    PPtr<Mesh> m_EyeMesh[2];
    PPtr<Mesh> m_CombinedMesh;
    // The uv form the eye meshes were built for: the combined mesh wants its own.
    float m_EyeMeshUVScale = 0.0f;
    bool m_WarnedGrid = false;
};
