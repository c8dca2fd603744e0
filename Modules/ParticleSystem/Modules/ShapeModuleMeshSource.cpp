// The mesh-like sources of the shape (mesh, mesh renderer, skinned mesh renderer, sprite, sprite
// renderer): finding and checking the geometry, condensing it into a table of weighted primitives
// (triangles, or segments of lines and index-less sub-meshes) with a bucketed lookup and the
// sub-meshes' colours, and holding a counted reference to the geometry (and a skinned
// renderer's pose) while the system emits from it.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Renderer/SkinnedMeshRenderer.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/Modules/ShapeModule"

// Named: the area builds in batches, where file-local names of several files meet.
namespace ShapeMeshTables
{
    const ColorRGBA32 kWhite(255, 255, 255, 255);

    // A function-local static is initialised on the first call, so Init does not run during static
    // initialisation and later calls only return the reference.
    FastPropertyName& ColorProperty()
    {
        static FastPropertyName name = [] {
            FastPropertyName n;
            n.Init("_Color");
            return n;
        }();
        return name;
    }

    FastPropertyName& TintColorProperty()
    {
        static FastPropertyName name = [] {
            FastPropertyName n;
            n.Init("_TintColor");
            return n;
        }();
        return name;
    }

    // A sub-mesh's indices as stored (16- or 32-bit), only those inside the index data.
    struct SubMeshIndices
    {
        const SharedMeshData& data;
        const SubMesh& subMesh;
        uint32_t count;

        SubMeshIndices(const SharedMeshData& d, const SubMesh& s) : data(d), subMesh(s), count(d.GetReadableIndexCount(s)) {}
        uint32_t operator[](uint32_t i) const { return data.GetIndex(subMesh, i); }
    };

    bool IsSupportedTopology(int32_t topology)
    {
        return topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStrip || topology == kPrimitiveLines || topology == kPrimitiveLineStrip;
    }

    // The primitives of one sub-mesh, each handed to add(i0, i1, i2) (a segment repeats its
    // second vertex); answers the corners of its primitives.
    template<class Add>
    int32_t ForEachPrimitive(const SharedMeshData& data, const SubMesh& subMesh, Add&& add)
    {
        const uint32_t vertexCount = data.GetVertexData().GetVertexCount();
        // A sub-mesh without indices is one chain through all vertices of the mesh, whatever its
        // topology says: five vertices give segments 0-1, 1-2, 2-3 and 3-4, while none or one
        // gives nothing.
        if (subMesh.indexCount == 0)
        {
            for (uint32_t k = 1; k < vertexCount; ++k)
                add(k - 1, k, k);
            return 2;
        }
        const SubMeshIndices s(data, subMesh);
        switch (subMesh.topology)
        {
            case kPrimitiveTriangles:
                // Adding to j, rather than subtracting from the unsigned count, avoids wrapping at
                // counts of 0 or 1. Leftover indices are dropped: seven indices give two
                // triangles.
                for (uint32_t j = 0; j + 2 < s.count; j += 3)
                    add(s[j], s[j + 1], s[j + 2]);
                return 3;
            case kPrimitiveTriangleStrip:
                for (uint32_t j = 0; j + 2 < s.count; ++j)
                {
                    const uint32_t a = s[j], b = s[j + 1], c = s[j + 2];
                    // Strips repeat indices to join separate runs, and those triangles have no
                    // area. j still advances over them, so the parity test below follows the
                    // position in the strip, not the number of triangles handed out.
                    if (a == b || b == c || a == c)
                        continue;
                    // Neighbouring strip triangles run opposite ways round, so the odd ones swap
                    // their first two corners to keep one facing: indices 0, 1, 2, 3 give (0, 1,
                    // 2), then (2, 1, 3).
                    if ((j & 1) == 0)
                        add(a, b, c);
                    else
                        add(b, a, c);
                }
                return 3;
            case kPrimitiveLines:
                for (uint32_t j = 0; j + 1 < s.count; j += 2)
                    add(s[j], s[j + 1], s[j + 1]);
                return 2;
            // Line strips land here, since BuildPrimitiveTables turns down unsupported topologies
            // first. A repeated index makes no segment: 0, 1, 1, 2 gives 0-1 and 1-2.
            default:
                for (uint32_t k = 1; k < s.count; ++k)
                    if (s[k - 1] != s[k])
                        add(s[k - 1], s[k], s[k]);
                return 2;
        }
    }

    // memcpy avoids assuming that the stream is aligned for floats, and widening i to size_t keeps
    // the byte offset from wrapping at 32 bits. A vertex number past the end answers zero instead
    // of reading beyond the stream.
    Vector3f Position(const uint8_t* positions, uint32_t stride, uint32_t vertexCount, uint32_t i)
    {
        if (i >= vertexCount)
            return Vector3f::zero;
        float p[3];
        std::memcpy(p, positions + size_t(i) * stride, sizeof(p));
        return Vector3f(p[0], p[1], p[2]);
    }
}

bool ShapeModule::IsSourceMeshReadable(const Mesh& mesh)
{
    return mesh.IsReadable() || mesh.GetKeepVertices();
}

// ResolveSource sets at most one of the two pointers, so the order of the tests does not matter.
// Null means no usable source, which BuildPrimitiveTables answers by emptying the tables.
const SharedMeshData* ShapeModule::GetSourceGeometry() const
{
    if (m_CachedMesh != nullptr)
        return &m_CachedMesh->GetSharedMeshData();
    if (m_CachedSprite != nullptr)
        return m_CachedSprite->GetRenderData().GetSharedData();
    return nullptr;
}

// The order matters: forget the old source, look up the one for the current type, check that a
// mesh can be read, then rebuild. The rebuild also runs when nothing was found, so tables of a
// previous source do not linger.
void ShapeModule::ResolveSource()
{
    m_CachedMesh = nullptr;
    m_CachedSprite = nullptr;
    m_SourceBounds = AABB(Vector3f::zero, Vector3f::zero);
    switch (type)
    {
        case kShapeMesh:
            if (Mesh* mesh = m_Mesh)
            {
                m_CachedMesh = mesh;
                if (mesh->GetSubMeshCount() != 0)
                    m_SourceBounds = mesh->GetSubMesh(0).localAABB;
            }
            break;
        case kShapeMeshRenderer:
            if (MeshRenderer* renderer = m_MeshRenderer)
            {
                renderer->UpdateCachedMesh();
                m_CachedMesh = renderer->GetCachedMesh();
                if (m_CachedMesh != nullptr)
                    m_SourceBounds = renderer->GetLocalBoundsCopy();
            }
            break;
        case kShapeSkinnedMeshRenderer:
            if (SkinnedMeshRenderer* renderer = GetSkinnedSource())
            {
                m_CachedMesh = renderer->GetMesh();
                if (m_CachedMesh != nullptr)
                    m_SourceBounds = renderer->GetLocalBoundsCopy();
            }
            break;
        case kShapeSprite: m_CachedSprite = m_Sprite; break;
        case kShapeSpriteRenderer:
            if (SpriteRenderer* renderer = m_SpriteRenderer)
                m_CachedSprite = renderer->GetSpritePPtr();
            break;
        default: break;
    }
    if (m_CachedMesh != nullptr)
    {
        if (IsSourceMeshReadable(*m_CachedMesh))
        {
            if (m_MeshUserNode.has_value())
            {
                // One node serves whichever mesh is the source, so it leaves the previous mesh's
                // list before joining the new one's.
                m_MeshUserNode->Detach();
                m_CachedMesh->GetObjectUsers().AttachLink(*m_MeshUserNode);
            }
            // Must come before the build below, which selects by this index and would match no
            // sub-mesh if it were too large.
            ClampMeshMaterialIndex();
        }
        else
        {
            TRELM_WARNING("Mesh %s requires Read/Write Enabled to be set in the importer to work on the particle system shape module",
                          m_CachedMesh->GetName());
            // The setting itself is dropped, not just the cached pointer, so the next acquisition
            // finds no source and the warning is not repeated.
            if (type == kShapeMesh)
                m_Mesh = PPtr<Mesh>();
            else if (type == kShapeMeshRenderer)
                m_MeshRenderer = PPtr<MeshRenderer>();
            else if (type == kShapeSkinnedMeshRenderer)
                m_SkinnedMeshRenderer = 0;
            m_CachedMesh = nullptr;
            m_SourceBounds = AABB(Vector3f::zero, Vector3f::zero);
        }
    }
    BuildPrimitiveTables();
}

void ShapeModule::ClampMeshMaterialIndex()
{
    if (m_CachedMesh == nullptr)
        return;
    // With two sub-meshes an index of 5 becomes 1 and -3 becomes 0. With none, last is -1 and the
    // max below lifts the upper bound to 0, because std::clamp needs a range that is not reversed.
    const int32_t last = int32_t(std::min<size_t>(m_CachedMesh->GetSubMeshCount(), INT32_MAX)) - 1;
    m_MeshMaterialIndex = std::clamp(m_MeshMaterialIndex, 0, std::max(last, 0));
}

void ShapeModule::ClearPrimitiveTables()
{
    m_Primitives.clear();
    m_PrimitiveLookup.clear();
    m_SubMeshColors.clear();
    m_TotalWeight = 0.0f;
}

// Walks the selected sub-meshes twice with ForEachPrimitive, first to check topologies and count,
// then to store weighted primitives. The lookup is derived last because its step needs the final
// total weight.
void ShapeModule::BuildPrimitiveTables()
{
    using namespace ShapeMeshTables;
    const SharedMeshData* data = GetSourceGeometry();
    if (data == nullptr)
        return ClearPrimitiveTables();
    const VertexData& vertices = data->GetVertexData();
    const uint32_t vertexCount = vertices.GetVertexCount();
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    // Position() reads three floats per vertex, so other layouts leave the primitive table empty
    // and the total weight at zero. The sub-mesh colours are still set up.
    const bool positions = vertices.HasChannel(kShaderChannelVertex) && position.format == kVertexFormatFloat && (position.dimension & 0xF) >= 3 &&
                           vertices.GetDataPtr() != nullptr;
    // Compared as signed 64-bit, so a negative index matches nothing instead of turning into a
    // huge unsigned number.
    const auto selected = [&](size_t j) { return !m_UseMeshMaterialIndex || int64_t(j) == m_MeshMaterialIndex; };

    // Counting first: an unsupported topology empties everything.
    size_t total = 0, selectedCount = 0;
    for (size_t j = 0; j < data->subMeshes.size(); ++j)
    {
        if (!selected(j))
            continue;
        const SubMesh& subMesh = data->subMeshes[j];
        if (subMesh.indexCount != 0 && !IsSupportedTopology(subMesh.topology))
        {
            ClearPrimitiveTables();
            // With the sources gone too, AcquireMeshData takes no geometry. The user's setting
            // stays, so a later acquisition sees a difference and resolves again.
            m_CachedMesh = nullptr;
            m_CachedSprite = nullptr;
            return;
        }
        ++selectedCount;
        // This also counts primitives the second pass drops for bad vertex numbers, so the total
        // is an upper bound for the reserve.
        if (positions)
            ForEachPrimitive(*data, subMesh, [&](uint32_t, uint32_t, uint32_t) { ++total; });
    }

    m_Primitives.clear();
    m_Primitives.reserve(total);
    m_TotalWeight = 0.0f;
    if (positions)
    {
        const uint8_t* base = vertices.GetChannelDataPtr(kShaderChannelVertex);
        const uint32_t stride = vertices.GetChannelStride(kShaderChannelVertex);
        // Numbers the selected sub-meshes only: if just sub-mesh 1 is selected, its primitives get
        // ordinal 0. m_SubMeshColors uses the same numbering.
        uint32_t ordinal = 0;
        for (size_t j = 0; j < data->subMeshes.size(); ++j)
        {
            if (!selected(j))
                continue;
            m_CornersPerPrimitive = ForEachPrimitive(*data, data->subMeshes[j], [&](uint32_t i0, uint32_t i1, uint32_t i2) {
                // Vertex numbers past the vertices are kept out (their data was checked at load).
                if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
                    return;
                const Vector3f p0 = Position(base, stride, vertexCount, i0), p1 = Position(base, stride, vertexCount, i1);
                float weight;
                // Equal last corners are weighed by length, others by area as half the cross
                // product: (0, 0), (2, 0), (0, 1) gives 0.5 * 2 = 1.
                if (i1 == i2)
                    weight = Magnitude(p1 - p0);
                else
                    weight = 0.5f * Magnitude(Cross(p1 - p0, Position(base, stride, vertexCount, i2) - p0));
                // A single NaN or infinity would spoil the running total and the buckets derived
                // from it, so the primitive stays in the table with no weight.
                if (!std::isfinite(weight))
                    weight = 0.0f;
                m_Primitives.push_back(ShapePrimitive{weight, i0, i1, i2, ordinal});
                m_TotalWeight += weight;
            });
            ++ordinal;
        }
    }

    m_SubMeshColors.resize_uninitialized(selectedCount);
    // The resize leaves the entries undefined. White is neutral in a multiplication and stays
    // wherever UpdateSubMeshColors writes nothing.
    std::fill(m_SubMeshColors.begin(), m_SubMeshColors.end(), kWhite);

    if (placementMode != kMeshPlacementVertex)
    {
        // Bucket k stores the first primitive ending beyond weight step * k, and the weight before
        // it. Weights 1 and 3 make two buckets of step 2: the first holds (0, primitive 0), the
        // second, at target 2, holds (1, primitive 1).
        const size_t n = std::min<size_t>(m_Primitives.size(), kShapeLookupBuckets);
        m_PrimitiveLookup.resize_uninitialized(n);
        const float step = n != 0 ? m_TotalWeight / float(n) : 0.0f;
        float cumulative = 0.0f;
        size_t j = 0;
        for (size_t k = 0; k < n; ++k)
        {
            const float target = step * float(k);
            // Targets only grow, so j and cumulative carry over between buckets and the table
            // takes one pass. If the total weight is zero, j runs to the end and the buckets hold
            // the primitive count, one past the last primitive.
            while (j < m_Primitives.size() && cumulative + m_Primitives[j].weight <= target)
                cumulative += m_Primitives[j++].weight;
            m_PrimitiveLookup[k] = j < m_Primitives.size() ? ShapePrimitiveLookup{cumulative, uint32_t(j)}
                                                           : ShapePrimitiveLookup{m_TotalWeight, uint32_t(m_Primitives.size())};
        }
    }
}

// Runs whenever mesh data is acquired, not just when tables are built, so a changed material
// colour shows without a rebuild. A plain mesh source has no renderer and stays white.
void ShapeModule::UpdateSubMeshColors()
{
    using namespace ShapeMeshTables;
    if (!m_UseMeshColors || m_SubMeshColors.empty() || m_CachedMesh == nullptr)
        return;
    Renderer* renderer = type == kShapeMeshRenderer          ? static_cast<Renderer*>(static_cast<MeshRenderer*>(m_MeshRenderer))
                         : type == kShapeSkinnedMeshRenderer ? static_cast<Renderer*>(GetSkinnedSource())
                                                             : nullptr;
    size_t ordinal = 0;
    for (size_t j = 0; j < m_CachedMesh->GetSubMeshCount() && ordinal < m_SubMeshColors.size(); ++j)
    {
        // Skips the same sub-meshes as BuildPrimitiveTables, which keeps ordinal in step with the
        // ordinals stored in the primitives.
        if (m_UseMeshMaterialIndex && int64_t(j) != m_MeshMaterialIndex)
            continue;
        ColorRGBA32 color = kWhite;
        Material* material = renderer != nullptr && int32_t(j) < renderer->GetMaterialCount() ? static_cast<Material*>(renderer->GetMaterial(int32_t(j)))
                                                                                                : nullptr;
        if (material != nullptr)
        {
            const int32_t id = material->HasProperty(ColorProperty().index)       ? ColorProperty().index
                               : material->HasProperty(TintColorProperty().index) ? TintColorProperty().index
                                                                                  : -1;
            if (id >= 0)
            {
                const Vector4f c = material->GetVectorProperty(id);
                color = ToColorRGBA32(ColorRGBAf(c.x, c.y, c.z, c.w));
            }
        }
        m_SubMeshColors[ordinal++] = color;
    }
}

// Compares settings and source pointers only. A mesh edited in place keeps its pointer and still
// counts as current.
bool ShapeModule::IsCachedSourceCurrent()
{
    if (m_UseMeshMaterialIndex != m_CachedUseMeshMaterialIndex || m_MeshMaterialIndex != m_CachedMeshMaterialIndex ||
        m_UseMeshColors != m_CachedUseMeshColors)
        return false;
    switch (type)
    {
        case kShapeMesh: return static_cast<Mesh*>(m_Mesh) == m_CachedMesh;
        case kShapeMeshRenderer:
        {
            MeshRenderer* renderer = m_MeshRenderer;
            if (renderer == nullptr)
                return m_CachedMesh == nullptr;
            renderer->UpdateCachedMesh();
            return renderer->GetCachedMesh() == m_CachedMesh;
        }
        case kShapeSkinnedMeshRenderer:
        {
            SkinnedMeshRenderer* renderer = GetSkinnedSource();
            return (renderer != nullptr ? renderer->GetMesh() : nullptr) == m_CachedMesh;
        }
        case kShapeSprite: return static_cast<Sprite*>(m_Sprite) == m_CachedSprite;
        case kShapeSpriteRenderer:
        {
            SpriteRenderer* renderer = m_SpriteRenderer;
            return (renderer != nullptr ? static_cast<Sprite*>(renderer->GetSpritePPtr()) : nullptr) == m_CachedSprite;
        }
        default: return true;
    }
}

SkinnedMeshRenderer* ShapeModule::GetSkinnedSource() const
{
    return PPtr<SkinnedMeshRenderer>(m_SkinnedMeshRenderer);
}

void ShapeModule::AcquireMeshData(int32_t systemInstanceID, const ParticleSystemTransformFrame& frame)
{
    // A source already held is left alone, so a second call before ReleaseMeshData takes no
    // further reference and one release balances both.
    if (IsMeshLikeShape(type) && m_SourceData == nullptr)
    {
        // Two missing sources compare as equal, so an empty cache is resolved even when it counts
        // as current. That empties the old tables after OnMeshDeleted.
        if (!IsCachedSourceCurrent())
        {
            // Remembered before ResolveSource, which may clamp the index: a 5 clamped to 1 is kept
            // here as 5, so the next acquisition resolves once more.
            m_CachedUseMeshMaterialIndex = m_UseMeshMaterialIndex;
            m_CachedMeshMaterialIndex = m_MeshMaterialIndex;
            m_CachedUseMeshColors = m_UseMeshColors;
            ResolveSource();
        }
        else if (m_CachedMesh == nullptr && m_CachedSprite == nullptr)
            ResolveSource();
        if (m_CachedMesh != nullptr)
        {
            m_SourceData = m_CachedMesh->AcquireSharedMeshData();
            UpdateSubMeshColors();
            if (type == kShapeSkinnedMeshRenderer)
                AcquireSkinningSnapshot(frame);
        }
        else if (m_CachedSprite != nullptr)
        {
            m_CachedSprite->PrepareRenderData(false);
            m_SourceData = m_CachedSprite->GetRenderData().AcquireSharedData();
        }
        if (m_TotalWeight == 0.0f && placementMode != kMeshPlacementVertex)
            TRELM_WARNING_OBJECT(systemInstanceID, "Particle System is trying to spawn on a mesh with zero surface area");
    }
    AcquireTextureData();
}

void ShapeModule::AcquireSkinningSnapshot(const ParticleSystemTransformFrame& frame)
{
    SkinnedMeshRenderer* renderer = GetSkinnedSource();
    if (renderer == nullptr)
        return;
    // Posed into the emitter's own frame, where the placement takes shape-space points from.
    Matrix4x4f worldToEmitter;
    // A matrix without an inverse, such as one with a zero scale, leaves the renderer's pose
    // untaken.
    if (!Matrix4x4f::Invert_Full(frame.emitterToWorld, worldToEmitter))
        return;
    m_SkinningSnapshot.Hold(renderer->CreateSkinningData(worldToEmitter));
    if (m_SkinningSnapshot.HasRecordsOutOfRange())
        TRELM_WARNING("Mesh %s has skin weights on bones its renderer does not have: the particle system shape module ignores them",
                      m_CachedMesh->GetName());
}

// May be called with nothing held, as the test bench's destructor does after Emit has already
// released.
void ShapeModule::ReleaseMeshData()
{
    if (m_SourceData != nullptr)
        SharedObject::Release(m_SourceData);
    m_SkinningSnapshot.Clear();
}

// Forgets the raw pointer before it dangles. The tables stay until the next acquisition, and a
// held m_SourceData keeps its reference until ReleaseMeshData.
void ShapeModule::OnMeshDeleted()
{
    m_CachedMesh = nullptr;
}
