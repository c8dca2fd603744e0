/*
 * Takes systems from the manager's albedo render queue and turns each into new albedo and emission
 * images and the kit buffers built from them. RunAlbedoRenderQueue picks a path per call: the CPU
 * path finishes a system in one loop step, while the GPU path creates a readback record on one
 * visit and polls it on later ones. Both look up the system's data through FindSystemAlbedoData,
 * the GPU path again at copy time, so data that went away meanwhile is noticed. The queues and the
 * records are reached through the manager.
 */
#include "Runtime/GI/Enlighten/AlbedoRenderQueue.h"

#include "Platform/Enlighten/Materials.h"
#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"
#include "Runtime/GI/ChartMask.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/TextureOperations.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Threads/TickClock.h"

#define TRELM_LOG_SOURCE "./Runtime/GI/Enlighten/AlbedoRenderQueue"

namespace
{
    // What a render needs of a system's data, all present, else null.
    struct SystemAlbedoData
    {
        RadiosityData* data = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        // Of the full-size images, or null when the system has none of that size.
        const uint32_t* chartIds = nullptr;
    };

    // Leaves data null unless every pointer a render or a buffer build uses is there. The sizes
    // may already be filled on such a return, so callers test data before anything else.
    SystemAlbedoData FindSystemAlbedoData(EnlightenRuntimeManager& manager, const Hash128& guid)
    {
        SystemAlbedoData out;
        const Hash128 radiosityHash = manager.FindRadiosityHash(guid);
        RadiosityData* data = radiosityHash != Hash128() ? manager.GetRegistry().FindRadiosityData(radiosityHash) : nullptr;
        if (data == nullptr || data->m_SystemCore == nullptr || data->m_MaterialData == nullptr || !data->GetAlbedoTextureSize(out.width, out.height)
            || out.width <= 0 || out.height <= 0)
            return out;
        if (data->GetAlbedoTextureData() == nullptr || data->GetEmissionTextureData() == nullptr || data->GetAlbedoBuffer() == nullptr
            || data->GetEmissiveBuffer() == nullptr || data->GetDynamicMaterialWorkspace() == nullptr)
            return out;
        // A mask of another size than the renders would be read past its end.
        const ChartMask* mask = data->m_ChartMask;
        // For a 2 × 1 albedo the images are 4 × 2, so only a 4 × 2 mask, 8 ids, is taken;
        // otherwise the render goes on without chart ids.
        if (mask != nullptr && mask->m_Ids != nullptr && mask->m_Width == out.width * 2 && mask->m_Height == out.height * 2)
            out.chartIds = mask->m_Ids;
        out.data = data;
        return out;
    }

    // Nulls the caller's pointer too, so the record's destructor cannot hand back a second time a
    // texture that was released after the copy.
    void ReleaseTexture(RenderTexture*& texture)
    {
        GetRenderBufferManager().ReleaseTempBuffer(texture);
        texture = nullptr;
    }

    // On an early false the requests and textures are left as they are; RunGPUPath then deletes
    // the record, whose destructor releases them.
    bool CopyReadbackResults(EnlightenRuntimeManager& manager, const Hash128& guid, AlbedoReadbackRecord& record)
    {
        const SystemAlbedoData system = FindSystemAlbedoData(manager, guid);
        if (system.data == nullptr)
            return false;
        const int32_t width = system.width * 2, height = system.height * 2;
        const size_t texels = size_t(width) * size_t(height);
        // The requests were sized for the system as it was when rendered. If the size found now
        // needs more, the copy is refused: for 4 × 2 texels that means under 32 bytes of albedo or
        // 64 of emission.
        if (record.albedo.GetCapacity() < texels * 4 || record.emission.GetCapacity() < texels * 8)
            return false;
        DilateAndDownsample(static_cast<const ColorRGBA32*>(record.albedo.GetData()), width, height, 1, kAlbedoDilationPasses,
                            reinterpret_cast<ColorRGBA32*>(system.data->GetAlbedoTextureData()), system.chartIds);
        // Reset only after the reduction, which reads straight from the request's memory.
        record.albedo.Reset();
        DilateAndDownsampleHalf(static_cast<const uint16_t*>(record.emission.GetData()), width, height, 1, kAlbedoDilationPasses,
                                reinterpret_cast<uint16_t*>(system.data->GetEmissionTextureData()), system.chartIds);
        record.emission.Reset();
        ReleaseTexture(record.readback.albedoTexture);
        ReleaseTexture(record.readback.emissionTexture);
        return InitialiseAlbedoBuffersFromImages(*system.data);
    }

    // True when the record is done with: both readbacks ended (copied and queued for the apply
    // when both completed and the copy worked). A failed readback ends it too: it never
    // completes, so polling on would hold the system in the queue for good.
    bool TestReadbackRecord(EnlightenRuntimeManager& manager, const Hash128& guid, AlbedoReadbackRecord& record)
    {
        // Both polled every time, so that they progress together.
        const int32_t albedo = record.albedo.Update(false);
        const int32_t emission = record.emission.Update(false);
        // When one side has failed the other is still waited for, so that deleting the record does
        // not have to block on a running copy.
        if (albedo == kReadbackStatusInFlight || emission == kReadbackStatusInFlight)
            return false;
        if (albedo != kReadbackStatusComplete || emission != kReadbackStatusComplete)
            TRELM_ERROR("GI albedo readback of system %s failed; its albedo is not updated.", guid.ToString().c_str());
        else if (CopyReadbackResults(manager, guid, record))
            manager.GetSystems().GetAlbedoApplyQueue().Add(guid);
        // Also true when the copy failed: the system then leaves the render queue without an
        // apply.
        return true;
    }

    // Finishes one system per step. The budget is checked after the work, so even a budget of 0
    // handles one system per call, and false can come back although the last entry was just
    // removed.
    bool RunCPUPath(EnlightenRuntimeManager& manager, int32_t budget, const EnlightenSceneMapping& mapping, uint64_t start)
    {
        SortedHashArray<>& queue = manager.GetSystems().GetAlbedoRenderQueue();
        while (!queue.empty())
        {
            queue.Sort();
            const Hash128 guid = queue[0];
            if (RenderSystemAlbedo(manager, guid, mapping, nullptr))
                manager.GetSystems().GetAlbedoApplyQueue().Add(guid);
            // Removed on failure as well; otherwise the same entry would stay at index 0 and be
            // rendered again at once.
            queue.RemoveAt(0);
            if (ElapsedMilliseconds(start) >= budget)
                return false;
        }
        return true;
    }

    // Walks the queue by index instead of draining it, as systems with a render in flight must
    // stay to be polled. A successful system takes two calls or more: the first starts its
    // readbacks, a later one finds the record and tests it. With A in flight and B done, next
    // moves to 1 past A, B is removed there, and the walk ends with A still queued.
    bool RunGPUPath(EnlightenRuntimeManager& manager, int32_t budget, const EnlightenSceneMapping& mapping, uint64_t start)
    {
        SortedHashArray<>& queue = manager.GetSystems().GetAlbedoRenderQueue();
        AlbedoReadbacks& readbacks = manager.GetAlbedoReadbacks();
        // Entries before next stay queued (renders in flight, or retried next frame); they hold
        // the lowest keys, so removing a later entry leaves them where they are.
        size_t next = 0;
        while (next < queue.size())
        {
            queue.Sort();
            const Hash128 guid = queue[next];
            if (AlbedoReadbackRecord* record = readbacks.Find(guid))
            {
                if (TestReadbackRecord(manager, guid, *record))
                {
                    readbacks.Delete(guid);
                    queue.RemoveAt(next);
                }
                else
                    ++next;
            }
            else if (RenderSystemAlbedo(manager, guid, mapping, readbacks.Create(guid)))
                ++next;
            else
            {
                // As on the CPU path: a render that failed is not retried every frame.
                readbacks.Delete(guid);
                queue.RemoveAt(next);
            }
            if (ElapsedMilliseconds(start) >= budget)
                return false;
        }
        return true;
    }
}

AlbedoReadbackRecord::AlbedoReadbackRecord()
{
    // The readback requests are handed only the readback member and reach the two request objects
    // through these pointers into the record itself. A record must therefore not move, and the map
    // holds it by pointer.
    readback.albedo = &albedo;
    readback.emission = &emission;
}

AlbedoReadbackRecord::~AlbedoReadbackRecord()
{
    // The requests end before their textures go back to the pool, where another render could take
    // a surface that is still being copied.
    albedo.Reset();
    emission.Reset();
    ReleaseTexture(readback.albedoTexture);
    ReleaseTexture(readback.emissionTexture);
}

AlbedoReadbackRecord* AlbedoReadbacks::Find(const Hash128& guid) const
{
    const auto it = m_Records.find(guid);
    return it != m_Records.end() ? it->second : nullptr;
}

AlbedoReadbackRecord* AlbedoReadbacks::Create(const Hash128& guid)
{
    // Without this the old record's pointer would be overwritten in the map and its requests and
    // textures never released.
    Delete(guid);
    AlbedoReadbackRecord* record = TRELM_NEW(AlbedoReadbackRecord, kMemGI)();
    m_Records[guid] = record;
    return record;
}

void AlbedoReadbacks::Delete(const Hash128& guid)
{
    const auto it = m_Records.find(guid);
    if (it == m_Records.end())
        return;
    TRELM_DELETE(it->second, kMemGI);
    m_Records.erase(it);
}

void AlbedoReadbacks::Clear()
{
    for (auto& entry : m_Records)
        TRELM_DELETE(entry.second, kMemGI);
    m_Records.clear();
}

void BuildAlbedoRendererList(const EnlightenSceneMapping& mapping, const Hash128& guid, dynamic_array<MetaPassObject>& out)
{
    out.clear();
    const int systemIndex = mapping.FindSystemIndex(guid);
    const EnlightenRendererInformation* renderers = mapping.GetRenderersOfSystem(systemIndex);
    const int count = mapping.GetRendererCountOfSystem(systemIndex);
    for (int i = 0; renderers != nullptr && i < count; ++i)
    {
        const EnlightenRendererInformation& entry = renderers[i];
        const Object* object = Object::IDToPointer(entry.renderer.GetInstanceID());
        // An id that does not resolve to exactly a MeshRenderer leaves renderer null, yet its
        // entry is still added: the list keeps one item per mapping entry.
        const Renderer* renderer = object != nullptr && object->GetType() == MeshRenderer::GetTypeStatic() ? static_cast<const Renderer*>(object) : nullptr;
        MetaPassObject item;
        item.instanceID = entry.renderer.GetInstanceID();
        item.lightmapST = GetDynamicLightmapST(renderer, entry);
        out.push_back(item);
    }
}

// Uses the image and buffer pointers without checking them; both callers in this file have passed
// FindSystemAlbedoData first. When the albedo buffer fails, the emissive one is not attempted.
bool InitialiseAlbedoBuffersFromImages(RadiosityData& data)
{
    int32_t width = 0, height = 0;
    if (!data.GetAlbedoTextureSize(width, height))
        return false;
    // The last field is the row stride in bytes, at 4 per albedo texel and 8 per emission texel: a
    // row of 2 texels takes 8 and 16.
    const Enlighten::TextureImage albedo = {data.GetAlbedoTextureData(), width, height, width * 4};
    const Enlighten::TextureImage emission = {data.GetEmissionTextureData(), width, height, width * 8};
    return Enlighten::InitialiseAlbedoBufferFromTexture(data.GetDynamicMaterialWorkspace(), data.m_MaterialData, albedo, 1.0f, data.GetAlbedoBuffer())
        && Enlighten::InitialiseEmissiveBufferFromTexture(data.GetDynamicMaterialWorkspace(), data.m_MaterialData, emission, 1.0f, data.GetEmissiveBuffer());
}

bool RenderSystemAlbedo(EnlightenRuntimeManager& manager, const Hash128& guid, const EnlightenSceneMapping& mapping, AlbedoReadbackRecord* record)
{
    const SystemAlbedoData system = FindSystemAlbedoData(manager, guid);
    if (system.data == nullptr)
        return false;
    dynamic_array<MetaPassObject> objects(kMemTempAlloc);
    BuildAlbedoRendererList(mapping, guid, objects);
    const int32_t width = system.width * 2, height = system.height * 2;
    const uint32_t texels = uint32_t(width) * uint32_t(height);
    if (record != nullptr)
    {
        record->albedo.Init(texels * 4, false);
        if (!RequestAlbedoReadback(width, height, objects, 0, record->readback))
        {
            record->albedo.Reset();
            return false;
        }
        record->emission.Init(texels * 8, false);
        if (!RequestEmissionReadback(width, height, objects, kMetaPassRealtimeEmission, record->readback))
        {
            // The albedo readback may already be running here. Returning false makes RunGPUPath
            // delete the record, and its destructor ends that request and releases the textures.
            record->emission.Reset();
            return false;
        }
        return true;
    }
    // Each render writes its image only once it was read back: a failed one leaves it as it was.
    return RenderAlbedo(width, height, objects, system.data->GetAlbedoTextureData(), 1, kAlbedoDilationPasses, 0, true, system.chartIds)
        && RenderEmission(width, height, objects, system.data->GetEmissionTextureData(), 1, kAlbedoDilationPasses, kMetaPassRealtimeEmission, true,
                          system.chartIds)
        && InitialiseAlbedoBuffersFromImages(*system.data);
}

bool RunAlbedoRenderQueue(EnlightenRuntimeManager& manager, int32_t budgetMilliseconds, const EnlightenSceneMapping& mapping)
{
    // Taken once for the whole walk, so the budget is shared by all systems handled in this call.
    const uint64_t start = GetTimeSinceStartupTicks();
    if (GetGraphicsCaps().hasAsyncGPUReadback && manager.GetGPUAlbedoAllowed())
        return RunGPUPath(manager, budgetMilliseconds, mapping, start);
    return RunCPUPath(manager, budgetMilliseconds, mapping, start);
}
