#include "Runtime/Rendering/Environment/Flares.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Environment/ColorUVVertexFormat.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace FlaresDetail
{
    FlareManager* s_FlareManager = nullptr;
    FlareAssetLookup s_AssetLookup = nullptr;
    // Not saved, not shown, kept through scene clean-up.
    constexpr uint32_t kKeptHideFlags = 61;
    constexpr size_t kMaxVertices = 65536;

    // Interned at load, with the module's other constants.
    struct FlareTextureName
    {
        FlareTextureName() { id.Init("_FlareTexture"); }
        FastPropertyName id;
    };
    const FlareTextureName s_FlareTexture;

    int32_t FlareTextureProperty()
    {
        return s_FlareTexture.id.index;
    }


    // One slot of a visibility batch.
    struct VisibilitySlot
    {
        int index;
        Vector3f viewport;
    };

    // The geometry job's block: one device record (the job's user data points at it), the
    // flares, then their elements.
    struct alignas(16) GeometryBlock
    {
        DynamicGeometryJobData record;
        int32_t flareCount;
    };

    FlareDrawSource* FlaresOf(GeometryBlock* block) { return reinterpret_cast<FlareDrawSource*>(block + 1); }

    void RunGeometry(void* userData, unsigned)
    {
        GeometryBlock* block = static_cast<GeometryBlock*>(userData);
        if (block->record.vertices == nullptr || block->record.indices == nullptr)
            return;
        FlareVertex* vertices = static_cast<FlareVertex*>(block->record.vertices);
        uint16_t* indices = static_cast<uint16_t*>(block->record.indices);
        const FlareDrawSource* flares = FlaresOf(block);
        uint32_t firstVertex = 0;
        for (int32_t f = 0; f < block->flareCount; ++f)
        {
            WriteFlareGeometry(flares[f], uint16_t(firstVertex), vertices, indices);
            firstVertex += uint32_t(flares[f].elementCount) * 4;
            vertices += size_t(flares[f].elementCount) * 4;
            indices += size_t(flares[f].elementCount) * 6;
        }
    }

    void FreeGeometry(void* userData) { TRELM_FREE(kMemTempJobAlloc, userData); }

    // Where a 2-D ray hit is written: the record's type belongs to the 2-D module.
    struct alignas(8) Hit2DStorage
    {
        unsigned char bytes[64];
    };

    bool Occluded(const Vector3f& origin, const Vector3f& direction, float length, int32_t layerMask, int32_t scene3D, int32_t scene2D)
    {
        if (IRaycast* raycast = GetIRaycast())
        {
            RaycastHit hit;
            if (raycast->Raycast(scene3D, Ray(origin, direction), layerMask, 0, hit, length))
                return true;
        }
        IPhysics2D* physics2D = GetIPhysics2D();
        if (physics2D == nullptr)
            return false;
        Hit2DStorage hit;
        return physics2D->GetRayIntersection(scene2D, origin, direction, layerMask, reinterpret_cast<RaycastHit2D*>(&hit), length);
    }
}

void SetFlareAssetLookup(FlareAssetLookup lookup)
{
    FlaresDetail::s_AssetLookup = lookup;
}

const FlareAsset* FindFlareAsset(int32_t assetID)
{
    return assetID != 0 && FlaresDetail::s_AssetLookup != nullptr ? FlaresDetail::s_AssetLookup(assetID) : nullptr;
}

FlareManager::FlareManager()
    : m_Watch("s_HierarchySystemFlareTransformReplacement", &OnTransformHierarchyChanged)
{
}

FlareManager::~FlareManager()
{
    for (FlareEntry& entry : m_Entries)
        SetFlareTransform(entry, nullptr);
    if (Object* material = Object::IDToPointer(m_MaterialID))
        Object::DestroyObject(material);
}

int FlareManager::AddFlare(uint32_t systemIndex)
{
    int index = 0;
    while (index < int(m_Entries.size()) && m_Entries[size_t(index)].used)
        ++index;
    if (index == int(m_Entries.size()))
    {
        m_Entries.push_back(FlareEntry());
        for (auto& camera : m_Cameras)
            camera.second.brightness.push_back(0.0f);
    }
    else
    {
        m_Entries[size_t(index)] = FlareEntry();
        for (auto& camera : m_Cameras)
            camera.second.brightness[size_t(index)] = 0.0f;
    }
    m_Entries[size_t(index)].systemIndex = systemIndex & 1;
    return index;
}

void FlareManager::UpdateFlare(int index, int32_t assetID, Transform* transform, bool directional, const ColorRGBAf& color, uint32_t layerMask,
                               uint32_t ignoredLayers, float brightness, float fadeSpeed)
{
    if (index < 0 || index >= int(m_Entries.size()))
        return;
    FlareEntry& entry = m_Entries[size_t(index)];
    entry.used = true;
    entry.assetID = assetID;
    SetFlareTransform(entry, transform);
    entry.directional = directional;
    entry.color = color;
    entry.layerMask = layerMask;
    entry.ignoredLayers = ignoredLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
}

void FlareManager::DeleteFlare(int index)
{
    if (index < 0 || index >= int(m_Entries.size()))
        return;
    SetFlareTransform(m_Entries[size_t(index)], nullptr);
    m_Entries[size_t(index)].used = false;
}

void FlareManager::SetFlareTransform(FlareEntry& entry, Transform* transform)
{
    m_Watch.Move(entry.systemIndex, entry.transform, entry.transformID, transform);
}

void FlareManager::OnTransformHierarchyChanged(const TransformAccess* pairs, uint32_t count)
{
    FlareManager* self = FlaresDetail::s_FlareManager;
    if (self == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = pairs[i].hierarchy->m_Owner[pairs[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        // The slot, and with it the watch, moved to the replacement already: only the pointer
        // follows. Slots of the replaced transform are those of its game object.
        for (FlareEntry& entry : self->m_Entries)
        {
            if (!entry.used || entry.transform == nullptr || Object::IDToPointer(entry.transformID) != entry.transform)
                continue;
            if (entry.transform != transform && entry.transform->GetGameObjectPtr() == gameObject)
            {
                entry.transform = transform;
                entry.transformID = transform->GetInstanceID();
            }
        }
    }
}

void FlareManager::AddCamera(const Camera& camera)
{
    CameraFlares& flares = m_Cameras[camera.GetInstanceID()];
    flares.brightness.clear();
    flares.brightness.resize_initialized(m_Entries.size(), 0.0f);
    flares.fadedFrame = -1;
}

void FlareManager::RemoveCamera(const Camera& camera)
{
    RemoveCamera(camera.GetInstanceID());
}

void FlareManager::RemoveCamera(int32_t cameraID)
{
    m_Cameras.erase(cameraID);
}

bool FlareManager::HasCamera(const Camera& camera) const
{
    return m_Cameras.find(camera.GetInstanceID()) != m_Cameras.end();
}

const dynamic_array<float>* FlareManager::GetBrightness(const Camera& camera) const
{
    auto found = m_Cameras.find(camera.GetInstanceID());
    return found != m_Cameras.end() ? &found->second.brightness : nullptr;
}

Material* FlareManager::GetMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const BuiltinShaderSettings* setting = settings != nullptr ? &settings->GetBuiltinShaderSettings(GraphicsSettings::kLensFlare) : nullptr;
    Shader* shader = setting != nullptr && setting->m_Mode != 0 ? setting->m_Shader.Get() : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = static_cast<Material*>(Object::IDToPointer(m_MaterialID));
    if (material == nullptr || m_ShaderID != shader->GetInstanceID())
    {
        if (material != nullptr)
            Object::DestroyObject(material);
        material = Material::CreateMaterial(*shader, FlaresDetail::kKeptHideFlags);
        m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
        m_ShaderID = shader->GetInstanceID();
    }
    return material != nullptr && material->GetPassCount() >= 1 ? material : nullptr;
}

void FlareManager::UpdateVisibility(Camera& camera)
{
    using namespace FlaresDetail;
    auto found = m_Cameras.find(camera.GetInstanceID());
    const int32_t frame = GetTimeSource().GetFrameCount();
    if (found == m_Cameras.end() || found->second.fadedFrame == frame)
        return;
    found->second.fadedFrame = frame;
    dynamic_array<float>& brightness = found->second.brightness;
    const Vector3f cameraPosition = camera.GetPosition();
    const float far = camera.GetFar();
    GameObject* gameObject = camera.GetGameObjectPtr();
    IPhysics* physics = GetIPhysics();
    IPhysics2D* physics2D = GetIPhysics2D();
    const int32_t scene3D = physics != nullptr && gameObject != nullptr ? physics->GetPhysicsSceneHandleForObject(*gameObject) : -1;
    const int32_t scene2D = physics2D != nullptr && gameObject != nullptr ? physics2D->GetPhysicsSceneHandle(*gameObject) : -1;

    dynamic_array<VisibilitySlot> slots(kMemTempAlloc);
    for (size_t i = 0; i < m_Entries.size() && i < brightness.size(); ++i)
    {
        FlareEntry& entry = m_Entries[i];
        if (!entry.used)
            continue;
        if (entry.transform != nullptr && Object::IDToPointer(entry.transformID) == entry.transform)
            entry.position = entry.directional ? entry.transform->TransformDirection(Vector3f(0, 0, 1)) : entry.transform->GetPosition();
        // A directional light's flare lies against its direction, where its ray goes and where
        // it is drawn.
        const Vector3f at = entry.directional ? cameraPosition - entry.position : entry.position;
        slots.push_back(VisibilitySlot{int(i), camera.WorldToViewportPoint(at)});
    }
    if (slots.empty())
        return;

    // The rays see the bodies where their transforms are now, and nothing syncs again while they
    // are cast.
    if (physics != nullptr)
        physics->SyncTransformsIfAuto();
    if (physics2D != nullptr)
        physics2D->AutoSyncTransforms();
    const bool autoSync3D = physics != nullptr && physics->GetAutoSyncTransforms();
    const bool autoSync2D = physics2D != nullptr && physics2D->GetAutoSyncTransforms();
    if (physics != nullptr)
        physics->SetAutoSyncTransforms(false);
    if (physics2D != nullptr)
        physics2D->SetAutoSyncTransforms(false);

    // The physics queries are main-thread ones: the batches run here, one after another.
    const float deltaTime = Object::IsWorldPlaying() ? GetTimeSource().GetDeltaTime() : 1.0f;
    for (size_t first = 0; first < slots.size(); first += kVisibilityBatch)
    {
        const size_t end = std::min(slots.size(), first + size_t(kVisibilityBatch));
        for (size_t s = first; s < end; ++s)
        {
            const FlareEntry& entry = m_Entries[size_t(slots[s].index)];
            bool visible = IsFlareInView(slots[s].viewport, entry.directional, far);
            if (visible)
            {
                const int32_t mask = int32_t(~entry.ignoredLayers);
                if (entry.directional)
                    visible = !Occluded(cameraPosition, -entry.position, kDirectionalRayLength, mask, scene3D, scene2D);
                else
                {
                    const Vector3f toFlare = entry.position - cameraPosition;
                    const float distance = Magnitude(toFlare);
                    visible = distance <= 0.0f || !Occluded(cameraPosition, toFlare / distance, distance, mask, scene3D, scene2D);
                }
            }
            float& value = brightness[size_t(slots[s].index)];
            value = FadeFlareBrightness(value, visible, entry.fadeSpeed, deltaTime);
        }
    }

    if (physics != nullptr && GetIPhysics() == physics)
        physics->SetAutoSyncTransforms(autoSync3D);
    if (physics2D != nullptr && GetIPhysics2D() == physics2D)
        physics2D->SetAutoSyncTransforms(autoSync2D);
}

void FlareManager::RenderFlares(const Matrix4x4f& worldToCamera)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    UpdateVisibility(*camera);
    Draw(*camera, worldToCamera);
}

void FlareManager::Draw(Camera& camera, const Matrix4x4f& worldToCamera)
{
    using namespace FlaresDetail;
    const dynamic_array<float>* cameraBrightness = GetBrightness(camera);
    if (cameraBrightness == nullptr || !IsGfxDeviceValid())
        return;
    Material* material = GetMaterial();
    if (material == nullptr)
        return;
    const RenderSettings* settings = GetRenderSettings();
    const float fogDensity = settings != nullptr && settings->GetUseFog() ? settings->GetFogDensity() : 0.0f;
    const float near2 = 2.0f * camera.GetNear();
    const bool stereo = camera.IsRenderingStereo();
    const bool linear = GetActiveColorSpace() == ColorSpace::Linear;

    struct Collected
    {
        int index;
        const FlareAsset* asset;
        Texture* texture;
    };
    dynamic_array<Collected> collected(kMemTempAlloc);
    size_t elementTotal = 0;
    for (size_t i = 0; i < m_Entries.size() && i < cameraBrightness->size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        if (!entry.used || (*cameraBrightness)[i] <= 0.0f)
            continue;
        const FlareAsset* asset = FindFlareAsset(entry.assetID);
        if (asset == nullptr || asset->elements.empty())
            continue;
        Object* texture = Object::IDToPointer(asset->textureID);
        if (texture == nullptr || !texture->IsDerivedFrom(Texture::GetTypeStatic()))
            continue;
        // 16-bit indices: the flares that fit.
        if ((elementTotal + asset->elements.size()) * 4 > kMaxVertices)
            break;
        collected.push_back(Collected{int(i), asset, static_cast<Texture*>(texture)});
        elementTotal += asset->elements.size();
    }
    if (collected.empty())
        return;

    Matrix4x4f cameraToWorld;
    Matrix4x4f::Invert_Full(worldToCamera, cameraToWorld);
    const size_t flaresBytes = sizeof(FlareDrawSource) * collected.size();
    uint8_t* memory = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(GeometryBlock) + flaresBytes + sizeof(FlareElement) * elementTotal, 16));
    GeometryBlock* block = new (memory) GeometryBlock();
    block->flareCount = int32_t(collected.size());
    FlareDrawSource* flares = FlaresOf(block);
    FlareElement* elements = reinterpret_cast<FlareElement*>(memory + sizeof(GeometryBlock) + flaresBytes);
    for (size_t c = 0; c < collected.size(); ++c)
    {
        const FlareEntry& entry = m_Entries[size_t(collected[c].index)];
        const FlareAsset& asset = *collected[c].asset;
        FlareDrawSource& flare = *new (&flares[c]) FlareDrawSource();
        flare.worldToCamera = worldToCamera;
        flare.cameraToWorld = cameraToWorld;
        flare.brightness = entry.brightness * (*cameraBrightness)[size_t(collected[c].index)];
        flare.color = entry.color;
        flare.textureLayout = asset.textureLayout;
        flare.fogDensity = fogDensity;
        flare.near2 = near2;
        flare.directional = entry.directional;
        flare.useFog = asset.useFog;
        flare.stereo = stereo;
        flare.linear = linear;
        flare.position = entry.position;
        flare.cameraPosition = camera.GetPosition();
        flare.halfTexel = Vector2f(0.5f * collected[c].texture->GetTexelSizeX(), 0.5f * collected[c].texture->GetTexelSizeY());
        flare.elementCount = int32_t(asset.elements.size());
        std::uninitialized_copy(asset.elements.begin(), asset.elements.end(), elements);
        flare.elements = elements;
        elements += asset.elements.size();
    }
    block->record.vertexCount = uint32_t(elementTotal * 4);
    block->record.indexCount = uint32_t(elementTotal * 6);
    block->record.vertexStride = sizeof(FlareVertex);
    block->record.indexStride = sizeof(uint16_t);

    GfxDevice& device = GetGfxDevice();
    const DynamicBufferChunk vertices = GetDynamicBufferForTopology(device, kDynamicBufferVertices, block->record.vertexCount, sizeof(FlareVertex));
    const DynamicBufferChunk indices = GetDynamicBufferForTopology(device, kDynamicBufferIndices, block->record.indexCount, sizeof(uint16_t));
    const int slot = IsDynamicBufferChunkUsable(vertices) && IsDynamicBufferChunkUsable(indices) ? device.AllocateGeometryJobIndex() : -1;
    if (slot < 0)
    {
        FreeGeometry(block);
        return;
    }
    device.ScheduleDynamicGeometryJob(slot, &RunGeometry, &FreeGeometry, nullptr, block, 1, &vertices, &indices);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    if (!stereo)
        device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    VertexDeclaration* declaration = GetColorUVVertexDeclaration(device);
    ShaderPassContext& context = GetDefaultPassContext();
    // The first draw ends the job; the later runs draw from the same buffers.
    int geometryJob = slot;
    dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
    uint32_t firstVertex = 0, firstIndex = 0;
    for (size_t run = 0; run < collected.size();)
    {
        Texture* texture = collected[run].texture;
        ranges.clear();
        size_t next = run;
        for (; next < collected.size() && collected[next].texture == texture; ++next)
        {
            const uint32_t count = uint32_t(collected[next].asset->elements.size());
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            range.firstIndexByte = firstIndex * uint32_t(sizeof(uint16_t));
            range.indexCount = count * 6;
            range.baseVertex = 0;
            range.firstVertex = firstVertex;
            range.vertexCount = count * 4;
            range.instanceCount = 1;
            ranges.push_back(range);
            firstVertex += count * 4;
            firstIndex += count * 6;
        }
        material->SetTexture(FlareTextureProperty(), texture);
        if (material->SetPassWithShader(0, context, 0) >= 0)
            device.DrawBuffersAfterGeometryJob(geometryJob, &vertices, sizeof(FlareVertex), &indices, int(sizeof(uint16_t)), ranges.data(), int(ranges.size()), declaration);
        run = next;
    }
    if (geometryJob >= 0)
        device.EndGeometryJob(geometryJob);
    if (!stereo)
        device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void CreateFlareManager()
{
    if (FlaresDetail::s_FlareManager == nullptr)
        FlaresDetail::s_FlareManager = TRELM_NEW(FlareManager, kMemRenderer)();
}

void DestroyFlareManager()
{
    if (FlaresDetail::s_FlareManager != nullptr)
        TRELM_DELETE(FlaresDetail::s_FlareManager, kMemRenderer);
    FlaresDetail::s_FlareManager = nullptr;
}

FlareManager* GetFlareManagerPtr()
{
    return FlaresDetail::s_FlareManager;
}
