#pragma once
// The halo manager: the soft discs lights keep while "m_DrawHalo" is set, drawn once per camera
// in one strip draw whose vertices geometry jobs write. It exists from the render manager's
// creation to its destruction and follows a halo's transform when its game object's transform
// is replaced. Main thread; the jobs read copies of the entries.

#include "Runtime/Rendering/Environment/TransformReplacementWatch.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;
class Material;
class Object;
class Transform;
struct ShaderPassContext;
struct Matrix4x4f;
struct TransformAccess;

class HaloManager
{
public:
    static constexpr int kChunkHalos = 64;
    static constexpr int kVerticesPerHalo = 21;

    struct Entry
    {
        Transform* transform = nullptr;
        // The transform's ID: a transform destroyed under the entry is not read.
        int32_t transformID = 0;
        Vector3f worldPosition = Vector3f::zero;
        Vector3f viewPosition = Vector3f::zero;
        ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
        float size = 1.0f;
        int32_t handle = 0;
        uint32_t layerMask = 1;
        int32_t changeSystem = 0;
    };

    HaloManager();
    ~HaloManager();
    HaloManager(const HaloManager&) = delete;
    HaloManager& operator=(const HaloManager&) = delete;

    // A new entry's handle: the last entry's + 1, or 1 when there is none.
    int32_t AddHalo();
    // Sets the entry's transform, colour (halo strength folded in), layer mask (1 << layer) and
    // radius in world units; a handle no entry carries is ignored.
    void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, Object* owner, float size);
    // Removes the entry (its transform no longer watched); a handle no entry carries is ignored.
    void DeleteHalo(int32_t handle);

    // An entry exists and there is no replacement shader.
    bool ShouldRender(const CullResults* results) const;
    // The visible halos of the current camera: in front of it by at least their size and on a
    // layer it renders. Nothing without the "m_LightHalo" shader.
    void RenderHalos(const CullResults* results, ShaderPassContext& context, const Matrix4x4f& worldToCamera);

    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }
    // The transform-replacement system of index 0 or 1 (-1 when not registered).
    int32_t GetChangeSystem(int index) const { return m_Watch.GetSystem(index); }
    // The material drawn with, made on first use (null without the shader).
    Material* GetMaterial();

private:
    static void OnTransformHierarchyChanged(const TransformAccess* pairs, uint32_t count);
    Entry* Find(int32_t handle);
    void SetHaloTransform(Entry& entry, Transform* transform);

    TransformReplacementWatch m_Watch;
    dynamic_array<Entry> m_Entries;
    int32_t m_MaterialID = 0;
    int32_t m_ShaderID = 0;
};

// One halo as a vertex job reads it.
struct HaloVertexSource
{
    Vector3f worldPosition;
    Vector3f viewPosition;
    ColorRGBA32 color;
    float size;
};

struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == 24, "a halo vertex is position, colour and uv");

// The 21-vertex strips of count halos: camera space, or world space facing cameraPosition in
// stereo; colours faded by distance and, when linear, converted from gamma.
void WriteHaloVertices(const HaloVertexSource* halos, int count, const Vector3f& cameraPosition, bool stereo, bool linear, HaloVertex* out);
// The distance fade of a halo at view depth z of radius size, and the linear conversion.
ColorRGBA32 HaloVertexColor(ColorRGBA32 color, float z, float size, bool linear);

void CreateHaloManager();
void DestroyHaloManager();
// Null outside the render manager's lifetime.
HaloManager* GetHaloManagerPtr();
