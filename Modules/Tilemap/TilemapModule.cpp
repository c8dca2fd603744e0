/*
 * Describes the tile map to the module system through one descriptor, whose function pointers lead
 * to type registration, load and unload. Load and unload share s_Initialized, so a repeated load,
 * or an unload with no load before it, does nothing. The profiler markers and shader property
 * names are static objects set up by their constructors, outside that flag.
 */
#include "Modules/Tilemap/TilemapModule.h"

#include "Modules/Tilemap/Public/TileAssetCallbacks.h"
#include "Modules/Tilemap/Public/Tilemap.h"
#include "Modules/Tilemap/TilemapScripting.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <iterator>

// What the module provides for a renderer, made at start-up with the registration (no renderer
// exists yet; one would read the tiles through the shared arrays, listen to the change messages
// and supply the animation regions each frame): its profiler markers and shader property names.
namespace
{
    constexpr uint16_t kTilemapRendererMarkerFlags = 8;
    // The TilemapRendererHooks test looks the markers up by these exact names, so a renamed marker
    // has to be changed there too.
    ProfilerMarker s_CameraBoundsJobMarker(0, "TilemapRenderer.CameraBoundsJob", kTilemapRendererMarkerFlags);
    ProfilerMarker s_BuildChunkJobMarker(0, "TilemapRenderer.BuildChunkJob", kTilemapRendererMarkerFlags);
    ProfilerMarker s_DispatchJobMarker(0, "TilemapRenderer.DispatchJob", kTilemapRendererMarkerFlags);
    ProfilerMarker s_GeometryJobMarker(0, "TilemapRenderer.GeometryJob", kTilemapRendererMarkerFlags);
    ProfilerMarker s_RenderMarker(0, "TilemapRenderer.Render", kTilemapRendererMarkerFlags);
    ProfilerMarker s_IndividualJobMarker(0, "TilemapRenderer.IndividualJob", kTilemapRendererMarkerFlags);
    ProfilerMarker s_ScheduleIndividualMarker(0, "TilemapRenderer.ScheduleIndividual", kTilemapRendererMarkerFlags);

    struct TilemapRendererPropertyNames
    {
        FastPropertyName mainTex, mainTexTexelSize, maskInteraction;
        TilemapRendererPropertyNames()
        {
            mainTex.Init("_MainTex");
            mainTexTexelSize.Init("_MainTex_TexelSize");
            maskInteraction.Init("_MaskInteraction");
        }
    };
    TilemapRendererPropertyNames s_PropertyNames;

    // A plain bool without a lock, which relies on load and unload both running on the main
    // thread.
    bool s_Initialized = false;

    const ComponentRequirementPair kTilemapPairs[] = { { "Tilemap", "Transform" }, { "Tilemap", "Transform" } };
}

// Designated initialisers must follow the member order of ModuleDescriptor. The requirement count
// is taken from the array, 2 at present, so it follows any change to the pairs.
const ModuleDescriptor kTilemapModule = {.name = "Tilemap",
                                         .linkedRank = 8,
                                         .requirements = kTilemapPairs,
                                         .requirementCount = std::size(kTilemapPairs),
                                         .registerTypes = &RegisterTilemapTypes,
                                         .load = &InitializeTilemapModule,
                                         .unload = &CleanupTilemapModule};

void RegisterTilemapTypes()
{
    TypeRegistration tilemap = MakeObjectTypeRegistration<Tilemap>("Tilemap", "", "Tilemap", 1839735485);
    // InitializeClass and CleanupClass are only attached here, not called; both are set before the
    // record is handed to RegisterType.
    tilemap.initCallback = &Tilemap::InitializeClass;
    tilemap.cleanupCallback = &Tilemap::CleanupClass;
    GetTypeManager().RegisterType(tilemap);
}

void InitializeTilemapModule()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    // Get returns a function-local static, so the installed pointer stays valid until program
    // exit. Because of the early return above, a repeated load does not replace a set installed in
    // between.
    SetTileAssetCallbacks(&TilemapScripting::Get());
}

void CleanupTilemapModule()
{
    if (!s_Initialized)
        return;
    // Resetting the flag lets a later load install the callbacks again.
    s_Initialized = false;
    // Another set installed since (a test's) stays.
    if (GetTileAssetCallbacks() == &TilemapScripting::Get())
        SetTileAssetCallbacks(nullptr);
    // Runs even when another callback set stays installed: the cache holds a strong handle that
    // would keep the script object alive. The next GetITilemap creates a new instance.
    TilemapScripting::ClearITilemapCache();
}
