#pragma once
// What a sprite draw needs: the texture references, the sprite's area on the texture (the atlas
// page's once packed), the packing settings, the mesh and its device buffers. The mesh and the
// buffers are reference counted and copy-on-write: render work of the current frame may hold
// them while the main thread replaces them, and a writer copies first when someone else holds
// one. Two dirty flags make texture coordinates and uploads lazy. Main thread, except that
// readers on other threads may acquire the mesh.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MeshBuffers;
class SharedMeshData;
class Texture2D;

struct SecondarySpriteTexture
{
    core::string name{ kMemString };
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SecondarySpriteTexture"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// settingsRaw bits.
namespace SpriteSettings
{
    constexpr uint32_t kPacked = 1u << 0;
    constexpr uint32_t kPackingMode = 1u << 1;
    constexpr uint32_t kRotationShift = 2;
    constexpr uint32_t kRotationMask = 0xFu << kRotationShift;
    constexpr uint32_t kTightMesh = 1u << 6;
    constexpr uint32_t kKeepUVs = 1u << 7;
    constexpr uint32_t kPrepareWithoutTexture = 1u << 8;
}

class SpriteRenderData
{
public:
    SpriteRenderData();
    // Shares the mesh and the buffers; the first writer unshares.
    SpriteRenderData(const SpriteRenderData& other);
    SpriteRenderData& operator=(const SpriteRenderData& other);
    ~SpriteRenderData();

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    dynamic_array<SecondarySpriteTexture> secondaryTextures;
    Rectf textureRect = Rectf(0, 0, 0, 0);
    Vector2f textureRectOffset = Vector2f(0, 0);
    Vector2f atlasRectOffset = Vector2f(-1, -1);
    Vector4f uvTransform = Vector4f(1, 0, 1, 0); // ppu, pivot x in texture pixels, ppu, pivot y
    float downscaleMultiplier = 1.f;
    uint32_t settingsRaw = 0;

    // --- The mesh and its buffers ---------------------------------------------------------
    // One more reference for the caller, who releases it (SharedObject::Release).
    SharedMeshData* AcquireSharedData() const;
    // Unshares first: for writers.
    SharedMeshData* AcquireUniqueSharedData();
    // Read without a reference (main thread, or while holding one). Null after ReleaseSharedData.
    const SharedMeshData* GetSharedData() const { return m_SharedData; }
    const MeshBuffers* GetMeshBuffers() const { return m_MeshBuffers; }
    void UnshareData();
    void UnshareBuffers();
    // Unshares the buffers, deletes their device buffers and sets both dirty flags.
    void InvalidateBuffers();
    // Deletes the device buffers and drops both references (the sprite's clean-up).
    void ReleaseSharedData();

    bool AreUVsDirty() const { return m_UVsDirty; }
    bool AreBuffersDirty() const { return m_BuffersDirty; }
    void SetDirty() { m_UVsDirty = m_BuffersDirty = true; }

    // --- Generation -----------------------------------------------------------------------
    // A four-vertex rectangle around the pivot (offset: pixels from the rectangle's centre).
    void GenerateQuad(const Rectf& rect, const Vector2f& offset, float pixelsPerUnit);
    // The mesh of the texture's opaque pixels in rect, or of the outline when one is given;
    // the quad when it comes out without triangles. bounds: the used area in rect pixels.
    void GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& bounds, bool isPolygon,
        const dynamic_array<dynamic_array<Vector2f> >* outline, float pixelsPerUnit, float detail);
    // Texture coordinates from the positions, when dirty or forced and the texture resolves.
    void GenerateUVs(bool force, const Vector2f& pivot, const Rectf& rect);
    // The mesh into fresh device buffers, when dirty.
    void UploadBuffers();

    Texture2D* GetTexture() const;
    uint32_t GetPackingRotation() const { return (settingsRaw & SpriteSettings::kRotationMask) >> SpriteSettings::kRotationShift; }

    // The stored form ("SpriteRenderData" version 3).
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Whether the loaded mesh is one a draw may read: one submesh inside the indices, indices
    // below the vertex count, the vertex range inside the vertices.
    bool IsMeshSound() const;
    // An empty mesh: no vertices, no indices, one empty submesh.
    void ClearMesh();

private:
    template<class TransferFunction>
    void TransferOldMesh(TransferFunction& transfer);

    SharedMeshData* m_SharedData;
    MeshBuffers* m_MeshBuffers;
    bool m_UVsDirty = true;
    bool m_BuffersDirty = true;
};
