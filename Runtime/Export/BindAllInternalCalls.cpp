// The one list of the areas that bind internal calls.
//
// To add an area: write its Bind_<Class>_<Method> functions and its table of (full signature,
// function) rows in its own file under Runtime/Export/<Area>/ (or Modules/<Module>/ScriptBindings/),
// with a Get<Area>Bindings() answering the table; then add its line to kAreas below and its
// signatures to the registration check (InternalCallRegistrationTests.cpp).
#include "Runtime/Export/BindAllInternalCalls.h"

#include "Runtime/Export/Application/ApplicationExport.h"
#include "Runtime/Export/Audio/AudioExport.h"
#include "Runtime/Export/Audio/AudioMixerExport.h"
#include "Runtime/Export/Graphics/CameraExport.h"
#include "Runtime/Export/Graphics/GraphicsExport.h"
#include "Runtime/Export/Graphics/GraphicsFormatUtilityExport.h"
#include "Runtime/Export/Graphics/MaterialExport.h"
#include "Runtime/Export/Graphics/MeshExport.h"
#include "Runtime/Export/Graphics/RenderTextureExport.h"
#include "Runtime/Export/Graphics/SystemInfoExport.h"
#include "Runtime/Export/Graphics/TextureExport.h"
#include "Runtime/Export/Graphics/Texture2DPixelsExport.h"
#include "Runtime/Export/Debug/DebugExport.h"
#include "Runtime/Export/Grid/GridLayoutExport.h"
#include "Runtime/Export/IMGUI/EventExport.h"
#include "Runtime/Export/IMGUI/GUIStyleExport.h"
#include "Runtime/Export/IMGUI/GUIUtilityExport.h"
#include "Runtime/Export/ImageConversion/ImageConversionExport.h"
#include "Runtime/Export/Input/InputExport.h"
#include "Runtime/Export/InternalCallBindings.h"
#include "Runtime/Export/JSONSerialize/JsonUtilityExport.h"
#include "Runtime/Export/Layers/LayerMaskExport.h"
#include "Runtime/Export/Math/AnimationCurveExport.h"
#include "Runtime/Export/Math/GradientExport.h"
#include "Runtime/Export/Math/MathExport.h"
#include "Runtime/Export/Math/RectOffsetExport.h"
#include "Runtime/Export/Physics2D/Physics2DExport.h"
#include "Runtime/Export/PlayerPrefs/PlayerPrefsExport.h"
#include "Runtime/Export/Renderer/RendererExport.h"
#include "Runtime/Export/Resources/ResourcesExport.h"
#include "Runtime/Export/SceneManager/AsyncOperationExport.h"
#include "Runtime/Export/SceneManager/SceneManagerExport.h"
#include "Runtime/Export/Scripting/GameObjectExport.h"
#include "Runtime/Export/Screen/ScreenExport.h"
#include "Runtime/Export/Sprite/SpriteExport.h"
#include "Runtime/Export/SpriteAtlas/SpriteAtlasExport.h"
#include "Runtime/Export/Scripting/MonoBehaviourExport.h"
#include "Runtime/Export/Tilemap/TilemapExport.h"
#include "Runtime/Export/Time/TimeExport.h"
#include "Runtime/Export/TouchScreenKeyboard/TouchScreenKeyboardExport.h"
#include "Runtime/Export/Transform/TransformExport.h"
#include "Runtime/Export/Utilities/UtilitiesExport.h"

namespace
{
    // An area is held as the function that answers its table, not as the table itself. The array
    // below then needs nothing but function addresses, so it doesn't depend on the tables of other
    // files being initialised first. The getter returns a reference, so the table behind it has to
    // outlive the call.
    typedef const InternalCallBindingTable& (*InternalCallArea)();

    // The single source for the three functions below: a new line is bound, counted and reachable
    // by index without further changes here. The position in the list is the index
    // GetInternalCallArea takes, so inserting a line in the middle shifts the areas after it. A
    // line entered twice would have its table bound twice.
    const InternalCallArea kAreas[] = {
        &GetGameObjectBindings,
        &GetSceneManagerBindings,
        &GetAsyncOperationBindings,
        &GetResourcesBindings,
        &GetTransformBindings,
        &GetMonoBehaviourBindings,
        &GetInputBindings,
        &GetGridLayoutBindings,
        &GetTilemapBindings,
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
        &GetUtilitiesBindings,
        &GetCameraBindings,
        &GetMaterialBindings,
        &GetTextureBindings,
        &GetGraphicsBindings,
        &GetRenderTextureBindings,
        &GetSystemInfoBindings,
        &GetGraphicsFormatUtilityBindings,
        &GetAudioBindings,
        &GetAudioMixerBindings,
        &GetMeshBindings,
        &GetTexture2DPixelsBindings,
        &GetImageConversionBindings,
        &GetSpriteAtlasBindings,
        &GetSpriteBindings,
        &GetRendererBindings,
    };
}

// Goes through the areas in list order and returns true when each table reported success. A false
// result doesn't say which area failed.
bool BindAllInternalCalls()
{
    bool allBound = true;
    // The bind call stands to the left of && on purpose: the right side is skipped when the left
    // is false, so with the two swapped the first failure would keep the later tables from being
    // bound. If the second area fails, the third is still bound and the result stays false.
    for (InternalCallArea area : kAreas)
        allBound = BindInternalCallTable(area()) && allBound;
    return allBound;
}

// Worked out from the array at compile time, so it can't drift from the list; it is the upper
// bound for GetInternalCallArea.
size_t GetInternalCallAreaCount()
{
    return sizeof(kAreas) / sizeof(kAreas[0]);
}

// The index has to be below GetInternalCallAreaCount(), as it isn't checked here. The area's
// getter is called anew each time and its reference passed on, so no table is copied.
const InternalCallBindingTable& GetInternalCallArea(size_t index)
{
    return kAreas[index]();
}
