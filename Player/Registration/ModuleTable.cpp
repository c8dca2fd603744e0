/*
 * Gathers the descriptors of the engine's areas and modules into one constant array and hands it
 * out as a span. Areas are built here by a helper and carry registration functions only, while
 * most module rows are defined by their own modules and only pointed to. Two orders live side by
 * side: RegisterAllClasses follows the array position, and linkedRank orders the linked modules.
 * Nothing is copied or allocated, so the span stays valid for the life of the process.
 */
#include "Player/Registration/ModuleTable.h"

#include "Modules/Animation/AnimationModule.h"
#include "Modules/Audio/AudioModule.h"
#include "Modules/Grid/GridModule.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/PerformanceReporting/PerformanceReportingModule.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/TLS/TLSModule.h"
#include "Modules/TNET/TNETModule.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/TrelmAnalytics/TrelmAnalyticsModule.h"
#include "Modules/TrelmConnect/TrelmConnectModule.h"
#include "Modules/TrelmWebRequest/TrelmWebRequestModule.h"
#include "Modules/Tilemap/TilemapModule.h"
#include "Modules/UI/UIModule.h"
#include "Modules/VR/VRModule.h"
#include "Modules/XR/XRModule.h"
#include "Player/Input/InputModule.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/GraphicsRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/TextureRegistration.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

namespace
{
    // The engine's own areas: classes only. Sprite renderers make their render nodes through
    // row 3 of the renderer-type table.
    constexpr ModuleDescriptor Area(void (*registerTypes)(), void (*registerRendererRows)() = nullptr)
    {
        // The members not named here keep their defaults. The module table tests take a null name
        // as the mark of an area and then expect no load, unload, loop cells or frame callback.
        return ModuleDescriptor{.registerTypes = registerTypes, .registerRendererRows = registerRendererRows};
    }

    const ModuleDescriptor kCore = Area(&RegisterCoreModuleTypes);
    const ModuleDescriptor kCamera = Area(&RegisterCameraTypes);
    const ModuleDescriptor kGameCode = Area(&RegisterGameCodeTypes);
    const ModuleDescriptor kMonoBehaviour = Area(&RegisterMonoBehaviourType);
    const ModuleDescriptor kGraphics = Area(&RegisterGraphicsTypes);
    // The one area with a second function; RegisterAllClasses calls it right after this row's
    // types are registered.
    const ModuleDescriptor kRenderer = Area(&RegisterRendererTypes, &RegisterSpriteRendererCallbacks);
    const ModuleDescriptor kTextures = Area(&RegisterTextureClasses);
    const ModuleDescriptor kMesh = Area(&Mesh::RegisterClass);
    const ModuleDescriptor kMeshFilter = Area(&MeshFilter::RegisterClass);
    const ModuleDescriptor kSprite = Area(&Sprite::RegisterClass);
    const ModuleDescriptor kSpriteAtlas = Area(&SpriteAtlas::RegisterClass);
    const ModuleDescriptor kShaders = Area(&RegisterShaderTypes);
    const ModuleDescriptor kMisc = Area(&RegisterMiscTypes);
    const ModuleDescriptor kInputManager = Area(&RegisterInputTypes);

    // Linked modules with no classes and no start-up work of their own here: the row only gives
    // their place in the module registration.
    const ModuleDescriptor kImageConversionModule = {.name = "ImageConversion", .linkedRank = 13};
    // Ranks count from 1: the tests find this module at index 16 of the linked modules, which is
    // record 17 once the core record takes index 0.
    const ModuleDescriptor kRoruzEzizudModule = {.name = "RoruzEzizud", .linkedRank = 17};
    // With registerTypes left null, RegisterAllClasses passes over rows like this one, so their
    // position in the array does not affect class registration.
    const ModuleDescriptor kTrelmRemoteSettingsModule = {.name = "TrelmRemoteSettings", .linkedRank = 23};

    // Position and rank are independent: kImageConversionModule is the 35th entry but has rank 13.
    // Entries must not be null, since readers dereference them unchecked, and a row must appear
    // once only, or its classes would be registered twice. No two rows may fill the same loop
    // system.
    const ModuleDescriptor* const kModules[] = {
        &kCore, &kCamera, &kGameCode, &kMonoBehaviour, &kGraphics, &kRenderer, &kTextures, &kMesh, &kMeshFilter, &kSprite,
        &kSpriteAtlas, &kShaders, &kMisc, &kInputManager,
        &kAnimationModule, &kAudioModule, &kGridModule, &kPhysicsModule, &kPhysics2DModule, &kParticleSystemModule, &kTilemapModule, &kIMGUIModule, &kJSONSerializeModule, &kInputModule,
        &kTextRenderingModule, &kTLSModule, &kTNETModule, &kTrelmAnalyticsModule, &kTrelmConnectModule, &kTrelmWebRequestModule, &kUIModule, &kVRModule, &kXRModule,
        &kPerformanceReportingModule, &kImageConversionModule, &kRoruzEzizudModule, &kTrelmRemoteSettingsModule,
    };
}

std::span<const ModuleDescriptor* const> GetModuleTable()
{
    // The span takes its length from the array, so a new row needs no count to be updated.
    return kModules;
}
