// The one list of the areas that bind internal calls.
//
// To add an area: write its Bind_<Class>_<Method> functions and its table of (full signature,
// function) rows in its own file under Player/Export/<Area>/ (or Modules/<Module>/ScriptBindings/),
// with a Get<Area>Bindings() answering the table; then add its line to kAreas below and its
// signatures to the registration check (InternalCallRegistrationTests.cpp).
#include "Player/Export/BindAllInternalCalls.h"

#include "Player/Export/Analytics/AnalyticsExport.h"
#include "Player/Export/Application/ApplicationExport.h"
#include "Player/Export/Audio/AudioExport.h"
#include "Player/Export/Audio/AudioMixerExport.h"
#include "Player/Export/ParticleSystem/ParticleSystemExport.h"
#include "Player/Export/Graphics/BatchRendererGroupExport.h"
#include "Player/Export/Graphics/CameraExport.h"
#include "Player/Export/Graphics/CommandBufferExport.h"
#include "Player/Export/Graphics/CullingGroupExport.h"
#include "Player/Export/Graphics/GLExport.h"
#include "Player/Export/Graphics/GizmosExport.h"
#include "Player/Export/Graphics/GraphicsExport.h"
#include "Player/Export/Graphics/GraphicsFormatUtilityExport.h"
#include "Player/Export/Graphics/GUILayerExport.h"
#include "Player/Export/Graphics/ReflectionSystemsExport.h"
#include "Player/Export/Graphics/LightExport.h"
#include "Player/Export/Graphics/MaterialExport.h"
#include "Player/Export/Graphics/MeshExport.h"
#include "Player/Export/Graphics/RenderTextureExport.h"
#include "Player/Export/Graphics/SystemInfoExport.h"
#include "Player/Export/Graphics/TextureExport.h"
#include "Player/Export/Graphics/TextureKindsExport.h"
#include "Player/Export/Graphics/ComputeShaderExport.h"
#include "Player/Export/Graphics/Texture2DPixelsExport.h"
#include "Player/Export/Debug/DebugExport.h"
#include "Player/Export/Animation/AnimationExport.h"
#include "Player/Export/Animation/AnimatorExport.h"
#include "Player/Export/Director/PlayableHandleExport.h"
#include "Player/Export/Grid/GridLayoutExport.h"
#include "Player/Export/IMGUI/EventExport.h"
#include "Player/Export/IMGUI/GUIStyleExport.h"
#include "Player/Export/IMGUI/GUIUtilityExport.h"
#include "Player/Export/GameCenter/GameCenterExport.h"
#include "Player/Export/XR/XRExport.h"
#include "Player/Export/ImageConversion/ImageConversionExport.h"
#include "Player/Export/Input/InputExport.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/JSONSerialize/JsonUtilityExport.h"
#include "Player/Export/Layers/LayerMaskExport.h"
#include "Player/Export/Math/AnimationCurveExport.h"
#include "Player/Export/Math/GradientExport.h"
#include "Player/Export/Math/MathExport.h"
#include "Player/Export/Math/RectOffsetExport.h"
#include "Player/Export/Networking/NetworkTransportExport.h"
#include "Player/Export/Networking/TransportConfigurationExport.h"
#include "Player/Export/Physics/PhysicsExport.h"
#include "Player/Export/Physics2D/Physics2DExport.h"
#include "Player/Export/Notifications/NotificationsExport.h"
#include "Player/Export/PlayerConnection/PlayerConnectionExport.h"
#include "Player/Export/PlayerPrefs/PlayerPrefsExport.h"
#include "Player/Export/Renderer/RendererExport.h"
#include "Player/Export/Resources/ResourcesExport.h"
#include "Player/Export/SceneManager/AsyncOperationExport.h"
#include "Player/Export/SceneManager/SceneManagerExport.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Player/Export/Screen/ScreenExport.h"
#include "Player/Export/Sprite/SpriteExport.h"
#include "Player/Export/SpriteAtlas/SpriteAtlasExport.h"
#include "Player/Export/Scripting/MonoBehaviourExport.h"
#include "Player/Export/TextRendering/FontExport.h"
#include "Player/Export/TextRendering/TextGeneratorExport.h"
#include "Player/Export/Tilemap/TilemapExport.h"
#include "Player/Export/UI/UIExport.h"
#include "Player/Export/Time/TimeExport.h"
#include "Player/Export/TouchScreenKeyboard/TouchScreenKeyboardExport.h"
#include "Player/Export/Transform/TransformExport.h"
#include "Player/Export/Utilities/UtilitiesExport.h"
#include "Player/Export/WebRequest/WebRequestExport.h"

namespace
{
    // Points to the function that answers an area's table, not to the table itself. Function
    // addresses are constants, so kAreas is ready before any dynamic initialisation, and no area's
    // code runs until an entry is called.
    typedef const InternalCallBindingTable& (*InternalCallArea)();

    // A line's position is both its place in the binding order and its index for
    // GetInternalCallArea, so an insertion in the middle moves the index of every area after it.
    // An area missing here is never bound by BindAllInternalCalls, even though its getter
    // compiles, and an area listed twice has its table handed over twice. The array takes its
    // length from its lines, so no count needs changing.
    const InternalCallArea kAreas[] = {
        &GetGameObjectBindings,
        &GetSceneManagerBindings,
        &GetAsyncOperationBindings,
        &GetResourcesBindings,
        &GetTransformBindings,
        &GetMonoBehaviourBindings,
        &GetInputBindings,
        &GetGridLayoutBindings,
        &GetPlayableHandleBindings,
        &GetAnimationBindings,
        &GetAnimatorBindings,
        &GetTilemapBindings,
        &GetPhysicsBindings,
        &GetPhysics2DBindings,
        &GetMathBindings,
        &GetAnimationCurveBindings,
        &GetGradientBindings,
        &GetRectOffsetBindings,
        &GetEventBindings,
        &GetGUIStyleBindings,
        &GetGUIUtilityBindings,
        &GetLayerMaskBindings,
        &GetPlayerPrefsBindings,
        &GetJsonUtilityBindings,
        &GetTimeBindings,
        &GetTouchScreenKeyboardBindings,
        &GetDebugBindings,
        &GetApplicationBindings,
        &GetScreenBindings,
        &GetPlayerConnectionBindings,
        &GetNotificationBindings,
        &GetUtilitiesBindings,
        &GetCameraBindings,
        &GetCullingGroupBindings,
        &GetLightBindings,
        &GetMaterialBindings,
        &GetTextureBindings,
        &GetTextureKindBindings,
        &GetComputeShaderBindings,
        &GetGraphicsBindings,
        &GetGLBindings,
        &GetGizmosBindings,
        &GetGUILayerBindings,
        &GetBatchRendererGroupBindings,
        &GetCommandBufferBindings,
        &GetRenderTextureBindings,
        &GetSystemInfoBindings,
        &GetGraphicsFormatUtilityBindings,
        &GetReflectionSystemsBindings,
        &GetAudioBindings,
        &GetAudioMixerBindings,
        &GetParticleSystemBindings,
        &GetMeshBindings,
        &GetTexture2DPixelsBindings,
        &GetImageConversionBindings,
        &GetGameCenterBindings,
        &GetAnalyticsBindings,
        &GetSpriteAtlasBindings,
        &GetSpriteBindings,
        &GetRendererBindings,
        &GetFontBindings,
        &GetTextGeneratorBindings,
        &GetWebRequestBindings,
        &GetXRBindings,
        &GetUIBindings,
        &GetTransportConfigurationBindings,
        &GetNetworkTransportBindings,
    };
}

// Hands each area's table to BindInternalCallTable, in list order, and combines the answers into
// one. A refusal in one area does not stop the later ones, so a single run logs the refusals of
// all areas. Nothing bound before or after a refusal is undone here: on false the caller has a
// partly bound set.
bool BindAllInternalCalls()
{
    bool allBound = true;
    // The call must stay on the left of &&. With allBound first, the short circuit would skip
    // every table after the first refusal. If three tables answer true, false, true, allBound
    // becomes true, false, false, and the third table has still been bound.
    for (InternalCallArea area : kAreas)
        allBound = BindInternalCallTable(area()) && allBound;
    // Tells only whether some table reported a refusal, not which one or how many; those details
    // are in the log.
    return allBound;
}

// The upper bound for a walk over the tables: valid indexes for GetInternalCallArea run from 0 to
// this count minus 1. It can be called before or after binding, since it reads only the array's
// size.
size_t GetInternalCallAreaCount()
{
    // Works because kAreas is a true array in this scope. Through a pointer the same division
    // would no longer give the number of lines.
    return sizeof(kAreas) / sizeof(kAreas[0]);
}

// The index is not checked, so the caller must keep it below GetInternalCallAreaCount(). The
// result is a reference to the area's own table, which the caller must not free.
const InternalCallBindingTable& GetInternalCallArea(size_t index)
{
    // Calls the getter at that position, so index 0 answers the GameObject table and index 1 the
    // SceneManager table. Looking at a table this way binds nothing.
    return kAreas[index]();
}
