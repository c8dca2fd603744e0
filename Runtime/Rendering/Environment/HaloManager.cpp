/*
 * Keeps a list of halos, each following a transform, and draws them as one triangle strip per
 * camera. Callers hold integer handles and push position source, colour, size and layers through
 * them, while a hierarchy watch repoints entries when a transform is replaced. On drawing, the
 * halos that pass the layer and depth tests are copied into a shared memory block, split into
 * chunks, and turned into vertices by geometry jobs. The draw then uses the same job slot and
 * vertex buffer. A single instance is created and destroyed by free functions, and the static
 * hierarchy callback reaches it through the shared pointer.
 */
#include "Runtime/Rendering/Environment/HaloManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Environment/ColorUVVertexFormat.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace HaloManagerDetail
{
    // Null before CreateHaloManager and after DestroyHaloManager, so users must test it.
    HaloManager* s_HaloManager = nullptr;
    // Not saved, not shown, kept through scene clean-up.
    constexpr uint32_t kKeptHideFlags = 61;
    // Fraction of a halo's size by which its centre is moved towards the camera, which makes the
    // fan a shallow cone instead of a flat square.
    constexpr float kCentreLift = 0.333f;

    // One vertex job's halos and what they are drawn for.
    struct Chunk
    {
        // Only the first count elements are filled; the last chunk may be partly empty.
        HaloVertexSource halos[HaloManager::kChunkHalos];
        int32_t count;
        Vector3f cameraPosition;
        bool stereo;
        bool linear;
    };

    // The block the jobs share: a header with the chunk count, the device's records (the jobs'
    // user data points at them), then the chunks.
    struct alignas(16) Header
    {
        // Number of chunks, not halos. ChunksOf needs it to find where the records end.
        int32_t count;
    };

    // Rounded up to a multiple of 16 so that the chunks after the records start on a 16-byte
    // boundary: 120 bytes of records take up 128.
    size_t RecordsBytes(int count) { return (sizeof(DynamicGeometryJobData) * size_t(count) + 15) / 16 * 16; }

    // Takes the records pointer, not the start of the block, because that is the user data the
    // jobs get. It steps back over the header to read the count, then forward past the padded
    // records.
    Chunk* ChunksOf(void* records)
    {
        const Header& header = *reinterpret_cast<const Header*>(static_cast<uint8_t*>(records) - sizeof(Header));
        return reinterpret_cast<Chunk*>(static_cast<uint8_t*>(records) + RecordsBytes(header.count));
    }

    // Each index has its own record and chunk, so the jobs share no data that they write.
    void RunChunk(void* userData, unsigned index)
    {
        const DynamicGeometryJobData& record = static_cast<DynamicGeometryJobData*>(userData)[index];
        const Chunk& chunk = ChunksOf(userData)[index];
        // A record without vertex memory is skipped, and that chunk's halos are not written.
        if (record.vertices != nullptr)
            WriteHaloVertices(chunk.halos, chunk.count, chunk.cameraPosition, chunk.stereo, chunk.linear, static_cast<HaloVertex*>(record.vertices));
    }

    // The allocation begins at the header, so the pointer must be moved back before it is freed.
    void FreeChunks(void* userData) { TRELM_FREE(kMemTempJobAlloc, static_cast<uint8_t*>(userData) - sizeof(Header)); }


    // The factor runs from 0 to 256, not 255, so that full strength returns the channel unchanged.
    // For example, 200 at factor 129 gives 25800 >> 8 = 100.
    uint8_t Scale(uint8_t channel, int factor) { return uint8_t((int(channel) * factor) >> 8); }

    // Adding 0.5 rounds to the nearest step, and the clamp keeps the result within a byte: 1.0
    // becomes 255.5, stored as 255.
    uint8_t ToLinear(uint8_t channel)
    {
        const float linear = GammaToLinearSpace(float(channel) / 255.0f);
        return uint8_t(std::clamp(linear, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    // The ring around the centre as offsets of one size along the two axes, and its uvs; the
    // first point closes the ring again.
    constexpr float kRing[9][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    // Each uv is the matching ring offset mapped from -1..1 to 0..1, so (1, -1) becomes (1, 0).
    // Both tables must keep the same order.
    constexpr float kRingUV[9][2] = {{0, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0.5f}};
}

// Fades a halo out as the camera comes near. View-space z is negative in front of the camera, so a
// z of -1.5 sizes gives factor 129, about half. Alpha fades with the colour but is not converted
// to linear.
ColorRGBA32 HaloVertexColor(ColorRGBA32 color, float z, float size, bool linear)
{
    using namespace HaloManagerDetail;
    // A size of 0 reaches the division below only with a positive z, which RenderHalos has already
    // filtered out.
    if (z > -2.0f * size)
    {
        // Full at twice the size in front of the camera, 1/256 at the size itself.
        const int factor = std::clamp(int(std::floor(255.0f * (-z / size) - 255.0f + 0.5f)) + 1, 0, 256);
        color = ColorRGBA32(Scale(color.r, factor), Scale(color.g, factor), Scale(color.b, factor), Scale(color.a, factor));
    }
    // Runs after the fade, so the fade is applied to the gamma values; swapping the two steps
    // would change the falloff.
    if (linear)
        color = ColorRGBA32(ToLinear(color.r), ToLinear(color.g), ToLinear(color.b), color.a);
    return color;
}

// Each halo writes 2 + 9 + 8 + 2 = 21 vertices: ring points alternating with the centre, giving
// eight visible triangles. The doubled centres at both ends make only zero-area triangles between
// neighbouring halos, so many halos fit in one strip.
void WriteHaloVertices(const HaloVertexSource* halos, int count, const Vector3f& cameraPosition, bool stereo, bool linear, HaloVertex* out)
{
    using namespace HaloManagerDetail;
    for (int h = 0; h < count; ++h)
    {
        const HaloVertexSource& halo = halos[h];
        const float s = halo.size;
        const ColorRGBA32 color = HaloVertexColor(halo.color, halo.viewPosition.z, s, linear);
        Vector3f origin, right, up, centre;
        if (!stereo)
        {
            origin = halo.viewPosition;
            right = Vector3f(1, 0, 0);
            up = Vector3f(0, 1, 0);
            centre = origin + Vector3f(0, 0, kCentreLift * s);
        }
        else
        {
            // World space, facing the camera: the eyes' own view matrices stay in effect.
            origin = halo.worldPosition;
            Vector3f toCamera = cameraPosition - origin;
            const float distance = Magnitude(toCamera);
            // A halo at the camera's own position has no direction, so a fixed axis replaces a
            // division by zero.
            toCamera = distance > 1e-6f ? toCamera / distance : Vector3f(0, 0, 1);
            // The axes as the camera sees them, so the strip keeps the mono form's orientation.
            Vector3f side = Cross(toCamera, Vector3f(0, 1, 0));
            // Straight above or below the halo the first cross product vanishes, so another axis
            // is used. With toCamera (0, 1, 0) this gives right (1, 0, 0) and up (0, 0, 1).
            if (SqrMagnitude(side) < 1e-8f)
                side = Cross(toCamera, Vector3f(0, 0, 1));
            right = Normalize(side);
            up = Cross(right, toCamera);
            centre = origin + toCamera * (kCentreLift * s);
        }
        // Every halo starts at a fixed stride from out, whatever was written before it.
        HaloVertex* v = out + size_t(h) * HaloManager::kVerticesPerHalo;
        auto put = [&](const Vector3f& position, float u, float uv) { *v++ = HaloVertex{position, color, u, uv}; };
        put(centre, 0.5f, 0.5f);
        put(centre, 0.5f, 0.5f);
        for (int i = 0; i < 9; ++i)
        {
            // The ring stays in the plane through the origin; only the centre is lifted.
            put(origin + right * (kRing[i][0] * s) + up * (kRing[i][1] * s), kRingUV[i][0], kRingUV[i][1]);
            if (i < 8)
                put(centre, 0.5f, 0.5f);
        }
        put(centre, 0.5f, 0.5f);
        put(centre, 0.5f, 0.5f);
    }
}

HaloManager::HaloManager()
    : m_Watch("s_HierarchySystemHaloTransformReplacement", &OnTransformHierarchyChanged)
    , m_Entries(kMemRenderer)
{
}

// Releases every watched transform before the entries go. The material is looked up by ID because
// it may already have been destroyed.
HaloManager::~HaloManager()
{
    for (Entry& entry : m_Entries)
        SetHaloTransform(entry, nullptr);
    if (Object* material = Object::IDToPointer(m_MaterialID))
        Object::DestroyObject(material);
}

// Sets only the handle; UpdateHalo supplies the rest. Handles start at 1, since 0 means no halo to
// the hierarchy callback. Deleting the newest halo frees its number for reuse: after 1, 2, 3,
// deleting 3 makes the next one 3 again, so callers must forget deleted handles.
int32_t HaloManager::AddHalo()
{
    Entry entry;
    entry.handle = m_Entries.empty() ? 1 : m_Entries.back().handle + 1;
    m_Entries.push_back(entry);
    return entry.handle;
}

// Linear search. The pointer refers into m_Entries, so don't keep it across an add or delete.
HaloManager::Entry* HaloManager::Find(int32_t handle)
{
    for (Entry& entry : m_Entries)
        if (entry.handle == handle)
            return &entry;
    return nullptr;
}

// An unknown handle is ignored. The unnamed Object argument is not used.
void HaloManager::UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, Object*, float size)
{
    Entry* entry = Find(handle);
    if (entry == nullptr)
        return;
    SetHaloTransform(*entry, transform);
    entry->color = color;
    entry->size = size;
    entry->layerMask = layerMask;
}

void HaloManager::DeleteHalo(int32_t handle)
{
    Entry* entry = Find(handle);
    if (entry == nullptr)
        return;
    // Must come before the erase, because the watch needs the entry's slot and transform to let go
    // of it.
    SetHaloTransform(*entry, nullptr);
    m_Entries.erase(m_Entries.begin() + (entry - m_Entries.begin()));
}

// Callers change an entry's transform through here so that the watch and the entry stay in step;
// null detaches it.
void HaloManager::SetHaloTransform(Entry& entry, Transform* transform)
{
    m_Watch.Move(uint32_t(entry.changeSystem), entry.transform, entry.transformID, transform);
}

// Goes from the changed slot to its transform, game object and Light, then uses the Light's halo
// handle to find the entry. Halos not held by a Light on that object are left alone.
void HaloManager::OnTransformHierarchyChanged(const TransformAccess* pairs, uint32_t count)
{
    HaloManager* self = HaloManagerDetail::s_HaloManager;
    if (self == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = pairs[i].hierarchy->m_Owner[pairs[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        const Light* light = static_cast<const Light*>(gameObject->FindComponentByExactType(Light::GetTypeStatic()));
        Entry* entry = light != nullptr && light->GetHaloHandle() != 0 ? self->Find(light->GetHaloHandle()) : nullptr;
        // The slot (and with it the watch) moved to the replacement already.
        if (entry != nullptr)
        {
            // Pointer and ID must change together, since RenderHalos skips a halo whose ID does
            // not resolve to its pointer.
            entry->transform = transform;
            entry->transformID = transform->GetInstanceID();
        }
    }
}

// Cameras drawing with a replacement shader get no halos; null results count as having none.
bool HaloManager::ShouldRender(const CullResults* results) const
{
    return !m_Entries.empty() && (results == nullptr || results->replacementShader == nullptr);
}

// Returns null when the halo shader is switched off or missing, and then nothing is drawn. The
// material is cached by ID and rebuilt when it has been destroyed or the shader setting has
// changed.
Material* HaloManager::GetMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const BuiltinShaderSettings* setting = settings != nullptr ? &settings->GetBuiltinShaderSettings(GraphicsSettings::kLightHalo) : nullptr;
    Shader* shader = setting != nullptr && setting->m_Mode != 0 ? setting->m_Shader.Get() : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = static_cast<Material*>(Object::IDToPointer(m_MaterialID));
    if (material == nullptr || m_ShaderID != shader->GetInstanceID())
    {
        if (material != nullptr)
            Object::DestroyObject(material);
        material = Material::CreateMaterial(*shader, HaloManagerDetail::kKeptHideFlags);
        m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
        m_ShaderID = shader->GetInstanceID();
    }
    // RenderHalos uses pass 0, so a material without passes is treated as none.
    return material != nullptr && material->GetPassCount() >= 1 ? material : nullptr;
}

void HaloManager::RenderHalos(const CullResults* results, ShaderPassContext& context, const Matrix4x4f& worldToCamera)
{
    using namespace HaloManagerDetail;
    if (!ShouldRender(results) || !IsGfxDeviceValid())
        return;
    Material* material = GetMaterial();
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (material == nullptr || camera == nullptr)
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Vector3f cameraPosition = camera->GetPosition();
    const bool stereo = camera->IsRenderingStereo();
    const bool linear = GetActiveColorSpace() == ColorSpace::Linear;

    dynamic_array<HaloVertexSource> visible(kMemTempAlloc);
    visible.reserve(m_Entries.size());
    for (Entry& entry : m_Entries)
    {
        // Compares the object now registered under the ID with the stored pointer, so a destroyed
        // transform is never dereferenced.
        if (entry.transform == nullptr || Object::IDToPointer(entry.transformID) != entry.transform)
            continue;
        entry.worldPosition = entry.transform->GetPosition();
        entry.viewPosition = worldToCamera.MultiplyPoint3x4(entry.worldPosition);
        // Drops halos behind the camera or closer than their own size, where the fade would reach
        // zero anyway.
        if (entry.viewPosition.z <= -entry.size && (entry.layerMask & cullingMask) != 0)
            visible.push_back(HaloVertexSource{entry.worldPosition, entry.viewPosition, entry.color, entry.size});
    }
    if (visible.empty())
        return;

    const int haloCount = int(visible.size());
    // Rounds up: if a chunk held 4 halos, 9 halos would need 3 chunks of 4, 4 and 1.
    const int chunkCount = (haloCount + kChunkHalos - 1) / kChunkHalos;
    const uint32_t vertexCount = uint32_t(haloCount) * kVerticesPerHalo;
    GfxDevice& device = GetGfxDevice();
    const DynamicBufferChunk vertices = GetDynamicBufferForTopology(device, kDynamicBufferVertices, vertexCount, sizeof(HaloVertex));
    const int slot = IsDynamicBufferChunkUsable(vertices) ? device.AllocateGeometryJobIndex() : -1;
    // Leaves before the block is allocated, so there is nothing to free here.
    if (slot < 0)
        return;

    uint8_t* block = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(Header) + RecordsBytes(chunkCount) + sizeof(Chunk) * size_t(chunkCount), 16));
    // The count must be written before ChunksOf is called below, as that reads it.
    new (block) Header{chunkCount};
    DynamicGeometryJobData* records = reinterpret_cast<DynamicGeometryJobData*>(block + sizeof(Header));
    Chunk* chunks = ChunksOf(records);
    for (int c = 0; c < chunkCount; ++c)
    {
        const int first = c * kChunkHalos;
        const int count = std::min(kChunkHalos, haloCount - first);
        Chunk& chunk = *new (&chunks[c]) Chunk();
        // The jobs read these copies, because visible is released when this function returns.
        std::copy(visible.begin() + first, visible.begin() + first + count, chunk.halos);
        chunk.count = count;
        chunk.cameraPosition = cameraPosition;
        chunk.stereo = stereo;
        chunk.linear = linear;
        DynamicGeometryJobData& record = *new (&records[c]) DynamicGeometryJobData();
        record.vertexCount = uint32_t(count) * kVerticesPerHalo;
        record.vertexStride = sizeof(HaloVertex);
        record.indexStride = 2;
    }
    // From here the block belongs to the job, and FreeChunks releases it. The user data must be
    // the records pointer, as both callbacks step back from it.
    device.ScheduleDynamicGeometryJob(slot, &RunChunk, &FreeChunks, nullptr, records, chunkCount, &vertices, nullptr);

    // Camera-space vertices draw with an identity view; in stereo the eyes' views stay.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    if (!stereo)
        device.SetViewMatrix(Matrix4x4f::identity);
    // The positions already include the halo's placement, so any leftover world matrix would move
    // them twice.
    device.SetWorldMatrix(Matrix4x4f::identity);
    int geometryJob = slot;
    // When the pass can't be set there is no draw to finish the geometry job, so the slot is ended
    // explicitly instead.
    if (material->SetPassWithShader(0, context, 0) >= 0)
    {
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.firstVertex = 0;
        // One range covers the vertices of all chunks, so the halos take a single draw.
        range.vertexCount = vertexCount;
        range.instanceCount = 1;
        device.DrawBuffersAfterGeometryJob(geometryJob, &vertices, sizeof(HaloVertex), nullptr, 0, &range, 1, GetColorUVVertexDeclaration(device));
    }
    else
        device.EndGeometryJob(geometryJob);
    // Restores only what was changed: the view matrix is replaced in mono alone, the world matrix
    // in both cases.
    if (!stereo)
        device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Calling it again while an instance exists does nothing.
void CreateHaloManager()
{
    if (HaloManagerDetail::s_HaloManager == nullptr)
        HaloManagerDetail::s_HaloManager = TRELM_NEW(HaloManager, kMemRenderer)();
}

void DestroyHaloManager()
{
    if (HaloManagerDetail::s_HaloManager != nullptr)
        TRELM_DELETE(HaloManagerDetail::s_HaloManager, kMemRenderer);
    // Lets hierarchy callbacks return early and allows a later CreateHaloManager to build a new
    // instance.
    HaloManagerDetail::s_HaloManager = nullptr;
}

HaloManager* GetHaloManagerPtr()
{
    return HaloManagerDetail::s_HaloManager;
}
