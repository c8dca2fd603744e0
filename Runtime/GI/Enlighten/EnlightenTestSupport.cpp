/*
 * Builds the smallest GI data the runtime accepts, without a bake: kit structures are allocated
 * zeroed and only the fields and blocks needed are filled in. MakeSystem and MakeProbeSet return
 * such data straight from memory, while MakeFileSystemManager goes the longer way of writing
 * files, loading them and syncing a manager until the system is in its kit. The raw blocks come
 * from the kit's allocator, so whoever takes the data must free them through the same one.
 */
#include "Runtime/GI/Enlighten/EnlightenTestSupport.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/KitGuid.h"
#include "Runtime/GI/GIFilesTestSupport.h"
#include "Runtime/GI/HashFile.h"

#include <cstring>
#include <vector>

namespace EnlightenTest
{
    namespace
    {
        // No constructor runs: the object is raw memory with all bytes 0, so a field that is not
        // set afterwards reads as 0 or null. The cast to void* tells the compiler that the memset
        // over a class type is meant.
        template<typename T>
        T* NewZeroed()
        {
            T* object = static_cast<T*>(GEO_ALIGNED_MALLOC(sizeof(T), 16, "test"));
            memset(static_cast<void*>(object), 0, sizeof(T));
            return object;
        }
    }

    RadiosityData MakeOnePointSystem(const Hash128& radiosityHash, const Geo::GeoGuid& guid, bool badCore)
    {
        return MakeSystem(radiosityHash, guid, 1, badCore);
    }

    RadiosityData MakeSystem(const Hash128& radiosityHash, const Geo::GeoGuid& guid, int32_t points, bool badCore)
    {
        RadiosityData data;
        data.Clear();
        data.m_SystemHash = radiosityHash;
        data.m_InputWorkspace = NewZeroed<Enlighten::InputWorkspace>();
        // The same GUID goes into the workspace here and into the core below, so both parts name
        // one system.
        data.m_InputWorkspace->m_SystemId = guid;
        std::vector<Enlighten::InputPoint> list;
        for (int32_t i = 0; i < points; ++i)
            list.push_back({{float(i), 0, 0}, {0, 1, 0}, 1, 0});
        Enlighten::SetBlockData(data.m_InputWorkspace->m_Points, list.data(), int32_t(list.size() * sizeof(Enlighten::InputPoint)));
        std::vector<Enlighten::DebugPoint> debug;
        // Repeats position and normal of the input points in the same order, so that an index
        // means the same point in both blocks.
        for (const Enlighten::InputPoint& point : list)
            debug.push_back({{point.position[0], point.position[1], point.position[2]}, {point.normal[0], point.normal[1], point.normal[2]}});
        Enlighten::SetBlockData(data.m_InputWorkspace->m_LitDebugPoints, debug.data(), int32_t(debug.size() * sizeof(Enlighten::DebugPoint)));
        // The header, then every point's pair offset (all 0: no pairs).
        std::vector<uint32_t> visibility(4 + size_t(points) + 1, 0u);
        // The first word is the size of the whole block in bytes, the second the number of points.
        // One point gives 4 + 1 + 1 = 6 words, so 24 bytes; the extra offset closes the last
        // point's range.
        visibility[0] = uint32_t(visibility.size() * sizeof(uint32_t));
        visibility[1] = uint32_t(points);
        data.m_VisibilityData = GEO_ALIGNED_MALLOC(visibility.size() * sizeof(uint32_t), 16, "test");
        memcpy(data.m_VisibilityData, visibility.data(), visibility.size() * sizeof(uint32_t));
        data.m_SystemCore = NewZeroed<Enlighten::RadSystemCore>();
        data.m_SystemCore->m_SystemId = guid;
        data.m_SystemCore->m_OutputWidth = 2;
        data.m_SystemCore->m_OutputHeight = 1;
        // Both texels take point 0 with weight 1; the other three slots have index -1 and weight
        // 0.
        const Enlighten::TexelWeights weights[2] = {{{0, -1, -1, -1}, {1, 0, 0, 0}}, {{0, -1, -1, -1}, {1, 0, 0, 0}}};
        // With badCore only the first texel's weights are stored, while the core still claims an
        // output of 2 × 1.
        Enlighten::SetBlockData(data.m_SystemCore->m_TexelWeights, weights, badCore ? sizeof(weights[0]) : sizeof(weights));
        return data;
    }

    ProbeSetData MakeProbeSet(const Hash128& hash, const Geo::GeoGuid& guid, int32_t probeCount)
    {
        ProbeSetData data;
        data.Clear();
        data.m_ProbeSetHash = hash;
        data.m_ProbeSetCore = NewZeroed<Enlighten::RadProbeSetCore>();
        data.m_ProbeSetCore->m_ProbeSetId = guid;
        data.m_ProbeSetCore->m_ProbeCount = probeCount;
        // Entry offsets all 0 (each probe sees nothing), padded to 16 bytes.
        std::vector<uint32_t> offsets((size_t(probeCount) + 1 + 3) & ~size_t(3), 0u);
        // One offset more than there are probes, rounded up to four words: 1 probe needs 2 words
        // and gets 4 (16 bytes), 4 probes need 5 and get 8 (32 bytes).
        Enlighten::SetBlockData(data.m_ProbeSetCore->m_Entries, offsets.data(), int32_t(offsets.size() * sizeof(uint32_t)));
        data.m_Positions = ProbeSetPositions::Create();
        // One position for each probe, all at the origin; the number has to agree with
        // m_ProbeCount.
        data.m_Positions->m_Positions.resize_initialized(size_t(probeCount), ProbeSetPosition {0, 0, 0, 1});
        return data;
    }

    // The mapping is changed before anything can fail, so after a null result the settings still
    // hold the atlas, system and renderer added here.
    std::unique_ptr<EnlightenRuntimeManager> MakeFileSystemManager(LightmapSettings& settings, const std::string& folder, const Hash128& system,
                                                                   int32_t rendererInstanceID)
    {
        EnlightenSceneMapping& mapping = settings.GetEnlightenSceneMapping();
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 8;
        atlas.atlasHash = GIFilesTest::MakeHash(0x90, 0);
        mapping.m_SystemAtlases.push_back(atlas);
        EnlightenSystemInformation entry;
        // One hash serves as kit GUID and as radiosity hash, so tests can use it for the queues,
        // the kit and the registry alike.
        entry.inputSystemHash = system;
        entry.radiositySystemHash = system;
        entry.rendererSize = 1;
        mapping.m_Systems.push_back(entry);
        EnlightenRendererInformation renderer;
        renderer.renderer = PPtr<Object>(rendererInstanceID);
        renderer.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
        // SetRendererEmissiveColorFast turns this hash back into the material GUID it looks for,
        // so it must be the material of the written files.
        renderer.instanceHash = KitGuidToHash(Geo::GeoGuid::Make(1, 1));
        mapping.m_Renderers.push_back(renderer);
        // Comes after the push, since an index built earlier would not know the new renderer.
        mapping.RebuildRendererIndex();

        GIFilesTest::WriteSystemFiles(folder, system);
        RadiosityData data;
        data.Clear();
        if (!LoadRadiosityDataFiles(core::string(folder.c_str()), system, data))
            return nullptr;
        data.m_SystemHash = system;
        auto manager = std::make_unique<EnlightenRuntimeManager>();
        manager->SetProcessorCount(1);
        // There is no separate commit here: the sync below, given the same first argument, has to
        // take up the pending data.
        manager->GetRegistry().AddPendingRadiosityData(1, data);
        manager->SyncScene(1, core::string(), mapping);
        // A failed add is logged and not returned by the sync, so the kit itself is asked whether
        // the system arrived.
        if (manager->GetKitSystem(system) == nullptr)
            return nullptr;
        return manager;
    }
}
