/*
 * Fits a box around the proxy-volume renderers under a game object, divides it into a grid of
 * cells and stores the light probes' interpolated harmonics and occlusion for each cell in 3D
 * textures that shaders sample. The steps depend on each other in this order: UpdateBounds,
 * UpdateResolution, EnsureTextures, ComputeSH, UploadTextures, FillRenderData. Bounds give the
 * cell counts, counts give the texture sizes, and both give the cell positions. Each pair of
 * textures is double buffered, and ComputeSH flips the shared bufferIndex that the later steps
 * read. Changes found on the way are reported through the dirty flag.
 */
#include "Runtime/Rendering/Probes/LightProbeProxyVolume.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr uint32_t kLightProbeUsageProxyVolume = 2;
    constexpr uint32_t kTextureHideFlags = 61;
    // Indexed by pair: the first name is for textures[0] and [1], the second for textures[2] and
    // [3].
    const char* const kPairNames[2] = { "LPPV_CombinedSHCoefficients", "LPPV_RealtimeSHCoefficients" };
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    bool IsProxyVolumeRenderer(Component* component)
    {
        if (component == nullptr || !component->IsDerivedFrom(Renderer::GetTypeStatic()))
            return false;
        GameObject* owner = component->GetGameObjectPtr();
        return owner != nullptr && owner->IsActive() && static_cast<Renderer*>(component)->GetLightProbeUsage() == kLightProbeUsageProxyVolume;
    }

    // Both corners are updated by each point, so the first point put into EmptyBounds becomes the
    // minimum and the maximum at once.
    void Extend(MinMaxAABB& bounds, const Vector3f& p)
    {
        bounds.m_Min = Vector3f(std::min(bounds.m_Min.x, p.x), std::min(bounds.m_Min.y, p.y), std::min(bounds.m_Min.z, p.z));
        bounds.m_Max = Vector3f(std::max(bounds.m_Max.x, p.x), std::max(bounds.m_Max.y, p.y), std::max(bounds.m_Max.z, p.z));
    }

    // One axis is enough to test, because Extend writes all three together and a finite point
    // replaces both infinities.
    bool IsEmpty(const MinMaxAABB& bounds)
    {
        return bounds.m_Min.x == kInfinity || bounds.m_Max.x == -kInfinity;
    }

    MinMaxAABB EmptyBounds()
    {
        return MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));
    }

    // Needs a box that has been extended: for an empty one the centre would be infinity minus
    // infinity, which is NaN. The callers run a collector first, and those fall back to a unit
    // box.
    AABB ToCentreExtents(const MinMaxAABB& bounds)
    {
        return AABB((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
    }

    // Grows the box in the space of worldToVolume. An inactive object ends the walk of its whole
    // subtree, children included.
    void CollectCombined(const Matrix4x4f& worldToVolume, GameObject& gameObject, MinMaxAABB& bounds)
    {
        if (!gameObject.IsActive())
            return;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (!IsProxyVolumeRenderer(component))
                continue;
            const TransformInfo& info = static_cast<Renderer*>(component)->GetWorldBounds();
            // The limit is on the squared length, so boxes whose half diagonal is below about
            // 0.00035 are left out. Renderers without real geometry would otherwise pull the
            // volume towards their position.
            if (SqrMagnitude(info.localAABB.GetExtent()) <= 1.1920929e-7f)
                continue;
            Vector3f corners[8];
            // The eight corners of the renderer's own local box are transformed, not those of its
            // world box. A world box around a rotated renderer is already enlarged, and boxing it
            // again in volume space would enlarge it further.
            BoxCornersCenterExtent(info.localAABB, corners);
            for (const Vector3f& corner : corners)
                Extend(bounds, worldToVolume.MultiplyPoint3x4(info.worldMatrix.MultiplyPoint3x4(corner)));
        }
        if (Transform* transform = gameObject.GetTransformPtr())
            for (size_t c = 0; c < transform->GetChildrenCount(); ++c)
                if (GameObject* child = transform->GetChild(c).GetGameObjectPtr())
                    CollectCombined(worldToVolume, *child, bounds);
    }

    // The last cell found by the first proxy-volume renderer, depth first.
    int32_t FindStartTetrahedron(GameObject& gameObject)
    {
        if (!gameObject.IsActive())
            return -1;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            // The cached value may itself be -1 when no cell has been found yet; the caller then
            // goes on to the next child.
            if (IsProxyVolumeRenderer(component))
                return *static_cast<Renderer*>(component)->GetLightProbeCache();
        }
        if (Transform* transform = gameObject.GetTransformPtr())
            for (size_t c = 0; c < transform->GetChildrenCount(); ++c)
                if (GameObject* child = transform->GetChild(c).GetGameObjectPtr())
                {
                    const int32_t found = FindStartTetrahedron(*child);
                    if (found != -1)
                        return found;
                }
        return -1;
    }

    // One job's cells: positions and where their texels go.
    struct CellBatch
    {
        // Each batch has its own copy of the sampling context, while the two pixel pointers lead
        // into image memory shared by all batches. Jobs can write there without locks because the
        // texel indices of different cells do not overlap.
        ProbeSamplingContext context;
        int32_t startTetrahedron;
        float* combined;
        float* realtime;
        std::vector<Vector3f> positions;
        std::vector<uint32_t> texels;  // four per cell
    };

    // Spreads one cell over four texels of four floats: one for each colour channel's harmonics
    // and the last for occlusion. The indices count texels, hence the factor of 4 to reach floats.
    void WriteCell(float* pixels, const uint32_t* texels, const SphericalHarmonicsL2& sh, const Vector4f& occlusion)
    {
        for (int channel = 0; channel < 3; ++channel)
        {
            float* texel = pixels + size_t(texels[channel]) * 4;
            // In the usual coefficient order 1, 2 and 3 are the y, z and x terms, so reading 3, 1,
            // 2 stores them as x, y, z. Coefficient 6 goes with 3z² - 1, and its constant part is
            // folded into w by the subtraction. The other second-order terms are not stored.
            texel[0] = sh.GetCoefficient(channel, 3);
            texel[1] = sh.GetCoefficient(channel, 1);
            texel[2] = sh.GetCoefficient(channel, 2);
            texel[3] = sh.GetCoefficient(channel, 0) - sh.GetCoefficient(channel, 6);
        }
        float* texel = pixels + size_t(texels[3]) * 4;
        texel[0] = occlusion.x;
        texel[1] = occlusion.y;
        texel[2] = occlusion.z;
        texel[3] = occlusion.w;
    }

    // Job entry point: userData is the batch array and index selects one batch, so a job touches
    // no other batch's lists.
    void EvaluateBatch(void* userData, unsigned index)
    {
        CellBatch& batch = static_cast<CellBatch*>(userData)[index];
        int32_t hint = batch.startTetrahedron;
        for (size_t cell = 0; cell < batch.positions.size(); ++cell)
        {
            LightProbeCoordinates location;
            FindProbeTetrahedron(batch.context, batch.positions[cell], hint, location);
            // Neighbouring cells tend to lie in the same or an adjacent tetrahedron, so each
            // search starts from the last result. The order of the positions therefore affects the
            // cost of the search.
            hint = location.tetrahedronIndex;
            const Vector4f occlusion = GetProbesOcclusionVector(batch.context, location);
            SphericalHarmonicsL2 sh;
            InterpolateProbeSH(batch.context, location, kProbeSamplingBoth, sh);
            WriteCell(batch.combined, &batch.texels[cell * 4], sh, occlusion);
            if (batch.realtime != nullptr)
            {
                // The location and occlusion are reused, since the position is the same; only the
                // set of probe data being interpolated differs. This overwrites sh, so the
                // combined cell has to be written first.
                InterpolateProbeSH(batch.context, location, kProbeSamplingAdditional, sh);
                WriteCell(batch.realtime, &batch.texels[cell * 4], sh, occlusion);
            }
        }
    }

    Texture3D* CreateSHTexture(const uint32_t resolution[3], const char* name)
    {
        Texture3D* texture = CreateObjectFromCode<Texture3D>();
        texture->SetHideFlags(kTextureHideFlags);
        // Four blocks of resolution[0] texels lie side by side along x, one for each texel
        // WriteCell fills, so the width is four times the cell count.
        texture->InitTexture(int(resolution[0] * 4), int(resolution[1]), int(resolution[2]), kFormatRGBA32_SFloat, false);
        texture->SetName(name);
        TextureSettings& settings = texture->GetSettingsForWriting();
        settings.m_FilterMode = TextureSettings::kFilterBilinear;
        // Clamping keeps a sample at the edge of the grid from blending with the opposite side.
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = TextureSettings::kWrapClamp;
        texture->ApplySettings();
        return texture;
    }
}

// World-space counterpart of CombinedProxyVolumeBounds. The box only grows, so the caller starts
// from EmptyBounds. Unlike CollectCombined, an inactive object here skips just its own renderers
// and its children are still visited.
void CollectRendererBounds(Transform& transform, MinMaxAABB& bounds)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
    {
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (!IsProxyVolumeRenderer(component))
                continue;
            const AABB box = static_cast<Renderer*>(component)->GetWorldBoundsCopy();
            if (SqrMagnitude(box.GetExtent()) <= 1.1920929e-7f)
                continue;
            // These boxes are aligned with the world axes already, so two opposite corners are
            // enough.
            Extend(bounds, box.GetCenter() - box.GetExtent());
            Extend(bounds, box.GetCenter() + box.GetExtent());
        }
    }
    for (size_t c = 0; c < transform.GetChildrenCount(); ++c)
        CollectRendererBounds(transform.GetChild(c), bounds);
    if (IsEmpty(bounds))
    {
        const Vector3f position = transform.GetPosition();
        Extend(bounds, position - Vector3f(0.5f, 0.5f, 0.5f));
        Extend(bounds, position + Vector3f(0.5f, 0.5f, 0.5f));
    }
}

// The result is in the space worldToVolume leads to. With no usable renderer it is a box of side 1
// around that space's origin.
void CombinedProxyVolumeBounds(const Matrix4x4f& worldToVolume, GameObject& gameObject, MinMaxAABB& bounds)
{
    CollectCombined(worldToVolume, gameObject, bounds);
    // Once, after the whole walk: an empty first subtree must not put the origin into the box.
    if (IsEmpty(bounds))
    {
        Extend(bounds, Vector3f(-0.5f, -0.5f, -0.5f));
        Extend(bounds, Vector3f(0.5f, 0.5f, 0.5f));
    }
}

// Rounds up so that a partly filled last batch is counted: kCellsPerBatch + 1 cells need two
// batches, and 0 cells need none.
size_t ProxyVolumeBatchCount(size_t cells)
{
    return (cells + LightProbeProxyVolume::kCellsPerBatch - 1) / LightProbeProxyVolume::kCellsPerBatch;
}

uint32_t AutomaticCellCount(float density, float size)
{
    const float d = std::clamp(density, 0.01f, 1.0f);
    const float scaled = d * size + 0.5f;
    // A size from stored bounds may be anything: the count is bounded before it is rounded.
    const uint32_t n = scaled >= 1e6f ? 1000000u : scaled > 0.0f ? uint32_t(scaled) : 0u;
    uint32_t p = 1;
    while (p < n)
        p <<= 1;
    const uint32_t count = p - n <= n - p / 2 ? p : p / 2;
    return std::max(count, 1u);
}

// In mode 1 the box is kept in world space, so the matrix is the identity and the result false.
// The matrix is written in either case, which is why GetBoxToWorldMatrix can ignore the result.
bool LightProbeProxyVolume::GetVolumeToWorldMatrix(Matrix4x4f& out) const
{
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (boundingBoxMode == 1 || transform == nullptr)
    {
        out.SetIdentity();
        return false;
    }
    transform->GetLocalToWorldMatrix(out);
    return true;
}

// Mode 1 also gets the world-to-local matrix here; FillRenderData tells the two cases apart
// through localSpace.
Matrix4x4f LightProbeProxyVolume::GetWorldToVolumeMatrix() const
{
    Matrix4x4f worldToLocal;
    worldToLocal.SetIdentity();
    if (Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
        transform->GetWorldToLocalMatrix(worldToLocal);
    if (boundingBoxMode != 2)
        return worldToLocal;
    // The shift comes after the move to local space, so the centre of a custom box lands on zero:
    // with boxOrigin (1, 0, 0), the local point (1, 0, 0) becomes (0, 0, 0).
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(-boxOrigin.x, -boxOrigin.y, -boxOrigin.z));
    Matrix4x4f out;
    MultiplyMatrices4x4(translation, worldToLocal, out);
    return out;
}

// Leads from the space of localBounds to the world. For a custom box the origin is added first and
// the transform applied after, the reverse of GetWorldToVolumeMatrix; the two must change
// together.
Matrix4x4f LightProbeProxyVolume::GetBoxToWorldMatrix() const
{
    Matrix4x4f volumeToWorld;
    GetVolumeToWorldMatrix(volumeToWorld);
    if (boundingBoxMode != 2)
        return volumeToWorld;
    Matrix4x4f origin;
    origin.SetTranslate(boxOrigin);
    Matrix4x4f out;
    MultiplyMatrices4x4(volumeToWorld, origin, out);
    return out;
}

void LightProbeProxyVolume::UpdateBounds()
{
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    Matrix4x4f worldToLocal;
    transform->GetWorldToLocalMatrix(worldToLocal);
    // Infinity on all three axes marks a custom box that has no size yet. It is fitted to the
    // renderers once and stored, so later calls find a finite size and keep it even if the
    // renderers move.
    if (boundingBoxMode == 2 && boxSize.x == kInfinity && boxSize.y == kInfinity && boxSize.z == kInfinity)
    {
        MinMaxAABB local = EmptyBounds();
        CombinedProxyVolumeBounds(worldToLocal, *gameObject, local);
        boxSize = local.m_Max - local.m_Min;
        boxOrigin = (local.m_Max + local.m_Min) * 0.5f;
    }
    if (boundingBoxMode == 2)
    {
        // Centred on zero because boxOrigin is applied by the matrices; adding it here too would
        // shift the box twice.
        localBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), boxSize * 0.5f);
    }
    else if (boundingBoxMode == 1)
    {
        MinMaxAABB world = EmptyBounds();
        CollectRendererBounds(*transform, world);
        localBounds = ToCentreExtents(world);
    }
    else
    {
        MinMaxAABB local = EmptyBounds();
        CombinedProxyVolumeBounds(worldToLocal, *gameObject, local);
        localBounds = ToCentreExtents(local);
    }
    const Matrix4x4f volumeToWorld = GetBoxToWorldMatrix();
    AABB world;
    TransformBoxCorners(localBounds, volumeToWorld, world);
    // While the world is playing, only refresh mode 0 reacts to changes; outside play each mode
    // does. UpdateResolution uses the same rule.
    const bool watch = !Object::IsWorldPlaying() || refreshMode == 0;
    if (watch && (world.GetCenter() != worldBounds.GetCenter() || world.GetExtent() != worldBounds.GetExtent()))
        dirty = true;
    // Stored even when changes are not watched, so the next comparison is with the latest box.
    worldBounds = world;
}

// Reads localBounds, so UpdateBounds has to run first.
void LightProbeProxyVolume::UpdateResolution()
{
    Vector3f size = localBounds.GetExtent() * 2.0f;
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (boundingBoxMode != 1 && transform != nullptr)
    {
        const Vector3f scale = transform->GetLocalScale();
        // Local extents do not include the object's scale, so it is applied here to make density
        // count cells per scaled unit. The absolute value matters for mirrored objects: a negative
        // size would end up as a single cell.
        size = Scale(size, Vector3f(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)));
    }
    const float sizes[3] = { size.x, size.y, size.z };
    const bool watch = !Object::IsWorldPlaying() || refreshMode == 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Custom counts are raised to 1 before the cast, so a negative value cannot wrap to a huge
        // unsigned one. ComputeSH divides by these counts and also relies on them not being zero.
        const uint32_t count = resolutionMode == 0 ? AutomaticCellCount(probeDensity, sizes[axis]) : uint32_t(std::max(customResolution[axis], 1));
        if (watch && count != resolution[axis])
            dirty = true;
        resolution[axis] = std::min(count, kMaxResolution);
    }
}

Texture3D* LightProbeProxyVolume::GetCurrentTexture(int pair) const
{
    // The low bit of bufferIndex selects the half of the pair: pair 1 with bufferIndex 3 reads
    // textures[3]. An id of 0, a lost object or one of another type gives null.
    const int32_t id = textures[pair * 2 + int(bufferIndex & 1)];
    Object* object = id != 0 ? Object::IDToPointerMaybeLoad(id, 0) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Texture3D::GetTypeStatic()) ? static_cast<Texture3D*>(object) : nullptr;
}

namespace
{
    Texture3D* Resolve(int32_t id)
    {
        Object* object = id != 0 ? Object::IDToPointerMaybeLoad(id, 0) : nullptr;
        return object != nullptr && object->IsDerivedFrom(Texture3D::GetTypeStatic()) ? static_cast<Texture3D*>(object) : nullptr;
    }

    void DestroyPair(int32_t* pair)
    {
        for (int k = 0; k < 2; ++k)
        {
            if (Texture3D* texture = Resolve(pair[k]))
                Object::DestroyObject(texture);
            // Clearing the id makes a second call harmless and lets EnsurePair see the slot as
            // empty.
            pair[k] = 0;
        }
    }

    void EnsurePair(int32_t* pair, const uint32_t resolution[3], const char* name)
    {
        bool fits = true;
        for (int k = 0; k < 2; ++k)
        {
            const Texture3D* texture = Resolve(pair[k]);
            // Both halves must match, otherwise both are replaced; a pair of mixed sizes would
            // fail at the next flip. A matching pair keeps its contents.
            fits = fits && texture != nullptr && texture->GetDataWidth() == int(resolution[0] * 4) && texture->GetDataHeight() == int(resolution[1]) &&
                   texture->GetDepth() == int(resolution[2]);
        }
        if (fits)
            return;
        DestroyPair(pair);
        for (int k = 0; k < 2; ++k)
            pair[k] = CreateSHTexture(resolution, name)->GetInstanceID();
    }
}

// Uses the counts from UpdateResolution. Without realtime GI the second pair is removed, and the
// null that GetCurrentTexture(1) then returns is how ComputeSH and FillRenderData know to leave it
// out.
void LightProbeProxyVolume::EnsureTextures(bool realtimeGI)
{
    EnsurePair(textures, resolution, kPairNames[0]);
    if (realtimeGI)
        EnsurePair(textures + 2, resolution, kPairNames[1]);
    else
        DestroyPair(textures + 2);
}

void LightProbeProxyVolume::DestroyTextures()
{
    DestroyPair(textures);
    DestroyPair(textures + 2);
}

// Gives the box that the cells divide evenly. ComputeSH places cells in it and FillRenderData
// passes it to the shaders, so both have to use this method to agree on where a cell lies.
void LightProbeProxyVolume::GetGridParameters(Vector3f& centre, Vector3f& extents) const
{
    centre = localBounds.GetCenter();
    extents = localBounds.GetExtent();
    if (probePositionMode != 0)
        return;
    float* axes[3] = { &extents.x, &extents.y, &extents.z };
    for (int axis = 0; axis < 3; ++axis)
        if (resolution[axis] > 1)
            *axes[axis] *= float(resolution[axis]) / float(resolution[axis] - 1);
}

void LightProbeProxyVolume::ComputeSH()
{
    // Flipping first directs the writes to the other half of each pair and leaves the texture
    // filled by the previous call untouched. GetCurrentTexture names the new half from here on.
    bufferIndex ^= 1;
    Texture3D* combined = GetCurrentTexture(0);
    if (combined == nullptr)
        return;
    Texture3D* realtime = GetCurrentTexture(1);
    ProbeSamplingContext context;
    context.Init(GetLightmapSettingsPtr(), GetRenderSettings());
    const int32_t start = gameObject != nullptr ? FindStartTetrahedron(*gameObject) : -1;

    const uint32_t nx = resolution[0], ny = resolution[1], nz = resolution[2];
    const size_t cells = size_t(nx) * ny * nz;
    std::vector<CellBatch> batches(ProxyVolumeBatchCount(cells));
    for (CellBatch& batch : batches)
    {
        batch.context = context;
        batch.startTetrahedron = start;
        // The format has four 32-bit floats per texel, so the image memory can be addressed as
        // floats.
        batch.combined = reinterpret_cast<float*>(combined->GetImageData());
        batch.realtime = realtime != nullptr ? reinterpret_cast<float*>(realtime->GetImageData()) : nullptr;
    }
    Vector3f centre, extents;
    GetGridParameters(centre, extents);
    // A custom box sits at its origin in the game object's space, as the world-to-volume matrix
    // the shaders read has it.
    const bool local = boundingBoxMode != 1;
    const Matrix4x4f volumeToWorld = GetBoxToWorldMatrix();
    size_t cell = 0;
    for (uint32_t z = 0; z < nz; ++z)
        for (uint32_t y = 0; y < ny; ++y)
            for (uint32_t x = 0; x < nx; ++x, ++cell)
            {
                // The half step puts the position in the middle of the cell: two cells over -1 to
                // 1 are sampled at -0.5 and 0.5.
                Vector3f p(centre.x - extents.x + (float(x) + 0.5f) / float(nx) * 2.0f * extents.x,
                           centre.y - extents.y + (float(y) + 0.5f) / float(ny) * 2.0f * extents.y,
                           centre.z - extents.z + (float(z) + 0.5f) / float(nz) * 2.0f * extents.z);
                if (local)
                    p = volumeToWorld.MultiplyPoint3x4(p);
                // Cells are numbered with x running fastest, so a batch holds consecutive
                // neighbours, as the search hint in EvaluateBatch wants.
                CellBatch& batch = batches[cell / kCellsPerBatch];
                batch.positions.push_back(p);
                // A texture row is four blocks of nx texels. For nx = ny = 2, the cell x = 1, y =
                // 1, z = 0 has row 8 and writes texels 9, 11, 13 and 15.
                const uint32_t row = (z * ny + y) * nx * 4;
                for (uint32_t k = 0; k < 4; ++k)
                    batch.texels.push_back(row + k * nx + x);
            }
    JobFence fence;
    ScheduleJobForEach(fence, &EvaluateBatch, batches.data(), int(batches.size()), nullptr);
    // The jobs point into the local batches vector and the textures' memory, so the method must
    // wait for them before it returns.
    SyncFence(fence);
}

// Belongs after ComputeSH and before its next call, as it applies the halves bufferIndex selects
// at that moment.
void LightProbeProxyVolume::UploadTextures()
{
    for (int pair = 0; pair < 2; ++pair)
        if (Texture3D* texture = GetCurrentTexture(pair))
            texture->Apply(false);
}

void LightProbeProxyVolume::FillRenderData(ProxyVolumeRenderData& out) const
{
    const Texture3D* combined = GetCurrentTexture(0);
    if (combined == nullptr)
    {
        InitDefaultProxyVolumeRenderData(out);
        return;
    }
    // Defaults go in first, so a field that is not set below, such as realtimeSHTexture without a
    // realtime pair, still holds a defined value.
    InitDefaultProxyVolumeRenderData(out);
    out.shTexture = combined->GetInstanceID();
    if (const Texture3D* realtime = GetCurrentTexture(1))
        out.realtimeSHTexture = realtime->GetInstanceID();
    // The width of one texel along x in texture coordinates, over all four blocks: 8 cells make 32
    // texels and a size of 0.03125.
    out.texelSize = 1.0f / float(4 * resolution[0]);
    GetGridParameters(out.gridCenter, out.gridExtents);
    out.worldToVolume = GetWorldToVolumeMatrix();
    out.localSpace = boundingBoxMode == 0 || boundingBoxMode == 2;
    out.qualityMode1 = qualityMode == 1;
}
