// libFuzzer target: stored lightmap settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then snapshotted and written to: the record
// stays whole, the texture table waits for the awake call and then holds three IDs a lightmap,
// and the scene mapping's lookups read nothing outside it.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Rendering/Lights/LightmapSettings.h"

#include "TestSupport/Rendering/CameraFuzzSupport.h"

namespace
{
    void CheckInvariants(LightmapSettings& settings)
    {
        SharedLightmapSettingsData* snapshot = settings.AcquireSharedData();
        if (!snapshot->lightmapTextureIDs.empty() || snapshot->hasShadowMasks || snapshot->giModeCode == 2)
            __builtin_trap();
        settings.GetGISettingsForWriting().m_BounceScale = 2.0f;
        if (snapshot->refCount.load() != 1)
            __builtin_trap();
        snapshot->Release();

        settings.AwakeFromLoad(0);
        if (settings.GetOrCreateSharedLightingData().lightmapTextureIDs.size() != settings.GetLightmaps().size() * 3)
            __builtin_trap();
        const EnlightenSceneMapping& mapping = settings.GetEnlightenSceneMapping();
        for (const EnlightenRendererInformation& renderer : mapping.m_Renderers)
            mapping.GetInputSystemHash(renderer.renderer.GetInstanceID());
        for (size_t i = 0; i < mapping.m_Systems.size(); ++i)
        {
            mapping.GetRenderersOfSystem(int(i));
            mapping.GetSystemAtlas(mapping.m_Systems[i]);
        }
        Vector4f st;
        for (const EnlightenTerrainChunksInformation& chunks : mapping.m_TerrainChunks)
            mapping.GetTerrainChunkST(chunks.firstSystemId, Hash128(), st);
        EnlightenSceneMapping copy;
        copy.AppendScene(1, mapping);
        copy.AppendScene(2, mapping);
        copy.RemoveScene(0);
        copy.RemoveScene(0);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartCameraFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredObject<LightmapSettings>(data, size, [](LightmapSettings& object) { CheckInvariants(object); });
    return 0;
}
