#include "Player/Registration/RegisterAllClasses.h"

#include "Modules/Audio/AudioModuleRegistration.h"
#include "Modules/Grid/Public/GridRegistration.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/JSONSerialize/Public/JSONSerializeModule.h"
#include "Modules/Physics2D/Physics2DModuleRegistration.h"
#include "Modules/Tilemap/Public/TilemapRegistration.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/Graphics/GraphicsRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Misc/LinkedModules.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Shaders/ShaderRegistration.h"

// Each library registers its classes together, the libraries in the order of their first class
// in the engine's list; the non-object types come with the base module, first. The type manager
// numbers types by their hierarchy, not by registration order.
void RegisterAllClasses()
{
    RegisterCoreModuleTypes();
    RegisterCameraTypes();
    RegisterGameCodeTypes();
    RegisterMonoBehaviourType();
    RegisterGraphicsTypes();
    RegisterRendererTypes();
    // Sprite renderers make their render nodes through row 3 of the renderer-type table.
    RegisterSpriteRendererCallbacks();
    Texture2D::RegisterClass();
    Mesh::RegisterClass();
    MeshFilter::RegisterClass();
    Sprite::RegisterClass();
    SpriteAtlas::RegisterClass();
    RegisterShaderTypes();
    RegisterMiscTypes();
    RegisterInputTypes();
    RegisterAudioTypes();
    RegisterGridTypes();
    RegisterPhysics2DTypes();
    RegisterTilemapTypes();
    // The GUI module has no classes of its own, only its start-up work.
    RegisterIMGUIModule();
    // The JSON module has no classes, only its start-up work.
    LinkedModuleWork json;
    json.initialize = &StartJSONSerializeModule;
    json.cleanup = &StopJSONSerializeModule;
    SetLinkedModuleWork("JSONSerialize", json);
}
