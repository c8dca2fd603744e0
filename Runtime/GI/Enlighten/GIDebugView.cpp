/*
 * Keeps the process's debug view record and draws from it. Each draw may first move to the next
 * renderer, then compares the key of the wanted image with that of the held texture and rebuilds
 * the texture only when they differ. The renderer list is rebuilt from the scene mapping at every
 * selection, so the stored index may be stale and is brought back into range. The record owns its
 * texture, which has to be cleared before the record is deleted.
 */
#include "Runtime/GI/Enlighten/GIDebugView.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDebugDrawing.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>

namespace
{
    GIDebugViewRecord* s_Record = nullptr;

    void CreateRecord(void*)
    {
        // The getter may have created the record before the initialize callback runs; that one is
        // kept.
        if (s_Record == nullptr)
            s_Record = TRELM_NEW(GIDebugViewRecord, kMemGI)();
    }
    void DestroyRecord(void*)
    {
        if (s_Record == nullptr)
            return;
        // The record holds a bare texture pointer, so deleting the record alone would leak the
        // texture.
        ClearGIDebugView(*s_Record);
        TRELM_DELETE(s_Record, kMemGI);
        s_Record = nullptr;
    }
    RegisterRuntimeInitializeAndCleanup s_RecordNode(&CreateRecord, &DestroyRecord);
}

GIDebugViewRecord& GetGIDebugViewRecord()
{
    if (s_Record == nullptr)
        CreateRecord(nullptr);
    return *s_Record;
}

void ClearGIDebugView(GIDebugViewRecord& record)
{
    if (record.texture != nullptr)
        Object::DestroyObject(record.texture);
    record.texture = nullptr;
    // The key is reset with the texture, so that the next draw does not take the old image for
    // current.
    record.textureKey = Hash128();
}

void BuildGIDebugRendererList(dynamic_array<GIDebugRenderer>& out)
{
    out.clear();
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    for (size_t i = 0; i < mapping.m_Renderers.size(); ++i)
    {
        const EnlightenRendererInformation& entry = mapping.m_Renderers[i];
        const int32_t instanceID = entry.renderer.GetInstanceID();
        int firstSystem = 0, nx = 0, ny = 0;
        // A terrain split into chunks is listed at its first chunk system's first renderer only.
        if (mapping.GetTerrainChunksForRenderer(instanceID, firstSystem, nx, ny) && firstSystem >= 0 && size_t(firstSystem) < mapping.m_Systems.size()
            && mapping.m_Systems[firstSystem].rendererIndex != i)
            continue;
        // An entry without a valid system has no GI image to show, and its id would index outside
        // the systems.
        if (entry.systemId < 0 || size_t(entry.systemId) >= mapping.m_Systems.size())
            continue;
        out.push_back({instanceID, mapping.m_Systems[entry.systemId].inputSystemHash});
    }
}

void SelectNextGIDebugRenderer(GIDebugViewRecord& record, int step)
{
    dynamic_array<GIDebugRenderer> renderers(kMemTempAlloc);
    BuildGIDebugRendererList(renderers);
    SelectNextGIDebugRenderer(record, step, renderers);
}

void SelectNextGIDebugRenderer(GIDebugViewRecord& record, int step, const dynamic_array<GIDebugRenderer>& renderers)
{
    const int count = int(renderers.size());
    if (count == 0)
        return;
    // The remainder is smaller than count in size, so one correction wraps any step from an index
    // in range. With 5 renderers, index 0 and step -7 give -2, then 3.
    int index = record.index + step % count;
    if (index < 0)
        index += count;
    else if (index >= count)
        index -= count;
    // Needed when the list has shrunk: index 9, step 1 and 3 renderers give 10, then 7, which is
    // clamped to 2.
    index = std::clamp(index, 0, count - 1);
    // Stored even when the renderer no longer exists, so the next step moves past it instead of
    // trying it again.
    record.index = index;
    if (Object::IDToPointer(renderers[index].renderer) == nullptr)
        return;
    record.renderer = renderers[index].renderer;
    record.systemGuid = renderers[index].systemGuid;
}

void DrawGIDebugView(GIDebugViewRecord& record, EnlightenRuntimeManager* manager, double now)
{
    if (manager == nullptr || !Object::IsWorldPlaying())
        return;
    if (record.cycling && !record.paused && now > record.nextSwitch)
    {
        // Counted from now rather than from the missed time, so a long pause causes one switch and
        // not a burst.
        record.nextSwitch = now + record.interval;
        SelectNextGIDebugRenderer(record, 1);
    }
    Object* object = Object::IDToPointer(record.renderer);
    if (object == nullptr)
        return;
    const Hash128 key = manager->ComputeSystemTextureKey(record.systemGuid, record.imageKind);
    if (key != record.textureKey)
    {
        ClearGIDebugView(record);
        record.texture = manager->CreateSystemTexture(record.systemGuid, record.imageKind);
        // When creation fails the key stays reset, so a later draw tries again.
        if (record.texture != nullptr)
            record.textureKey = key;
    }
    if (record.texture == nullptr)
        return;
    // The record's filter mode applies to this draw only; the texture's own mode is put back
    // afterwards.
    const int previous = record.texture->GetSettings().m_FilterMode;
    record.texture->SetFilterModeInternal(record.filterMode);
    // Other kinds of renderer get the overlay without an outline.
    if (MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(object))
        DrawBoundsOutline(renderer->GetWorldBoundsCopy());
    DrawGITextureOverlay(record.texture, record.imageKind, object, 1.0f);
    record.texture->SetFilterModeInternal(previous);
}
