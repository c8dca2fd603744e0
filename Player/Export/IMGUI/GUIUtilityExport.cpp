/*
 * Exposes the script-facing GUI statics to the scripting runtime: small functions that unpack
 * script arguments, read or write the GUI state, and pack the result back. A table pairs a managed
 * signature string with a function address, and the one external function hands that table to
 * whoever registers it. Values such as colour and keyboard control sit in the current GUI state,
 * while the hot control sits in the shared one. Structs cross the boundary by address, so a struct
 * result is written through a trailing pointer instead of being returned. The default skin is the
 * one thing cached here between calls.
 */
#include "Player/Export/IMGUI/GUIUtilityExport.h"

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIMaterials.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/BaseClasses/Object.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

// Reaches the log as the file of the messages raised below; the missing-skin test compares against
// this exact text.
#define TRELM_LOG_SOURCE "Modules/IMGUI/GUIUtility"

using Marshalling::BoolArgument;
using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;
using Marshalling::ScriptingBool;
using Marshalling::StringArgument;

namespace GUIUtilityCalls
{
    const char* const kDefaultSkinName = "GameSkin/GameSkin.guiskin";
    const char* const kDefaultSkinScriptName = "GUISkin";
    // Kept as an instance ID, not a pointer, so each call resolves the object afresh. 0 means no
    // skin was found.
    int32_t s_DefaultSkinID = 0;
    // Separate from the ID because 0 is also the result of a failed search; without the flag a
    // missing skin would be searched for on each call.
    bool s_DefaultSkinLookedUp = false;

    // Capture callbacks first, then the store (their exceptions are swallowed).
    void SetHotControl(int32_t identifier)
    {
        // Receives whatever the callback throws and is then dropped, so a throwing callback cannot
        // keep the store at the end from being reached.
        ScriptingExceptionPtr swallowed = nullptr;
        // 0 stands for no control: SetHotControl(5) takes the capture, SetHotControl(0) gives it
        // up.
        if (identifier != 0)
            Invoke_GUIUtility_TakeCapture(&swallowed);
        else
            Invoke_GUIUtility_RemoveCapture(&swallowed);
        GetSharedGUIState().m_HotControl = identifier;
    }

    // --- GUI ---
    void Bind_GUI_get_color_Injected(void* result) { CopyInjectedResult(GetGUIState().m_Color, result); }
    void Bind_GUI_set_color_Injected(const void* color) { GetGUIState().m_Color = ReadInjectedArgument<ColorRGBAf>(color); }
    void Bind_GUI_set_changed(ScriptingBool value)
    {
        // The comparison has to come before the store, and the callback after it, so that script
        // code run by the callback already sees the new value. Starting from 0, setting true
        // stores 1 and calls back; setting true again stores 1 and stays silent; setting false
        // calls back once more.
        GUIState& state = GetGUIState();
        const int32_t changed = BoolArgument(value) ? 1 : 0;
        const bool differs = changed != state.m_Changed;
        state.m_Changed = changed;
        if (differs)
            Invoke_GUIUtility_MarkGUIChanged(nullptr);
    }
    ScriptingObjectPtr Bind_GUI_get_blendMaterial() { return Marshalling::ObjectResult(GetGUIMaterial(kGUIBlendMaterial)); }
    ScriptingObjectPtr Bind_GUI_get_blitMaterial() { return Marshalling::ObjectResult(GetGUIMaterial(kGUIBlitMaterial)); }
    ScriptingObjectPtr Bind_GUI_get_roundedRectMaterial() { return Marshalling::ObjectResult(GetGUIMaterial(kGUIRoundedRectMaterial)); }
    void Bind_GUI_GrabMouseControl(int32_t identifier) { SetHotControl(identifier); }
    // With no hot control the stored value is 0, so asking about identifier 0 then answers true.
    ScriptingBool Bind_GUI_HasMouseControl(int32_t identifier) { return identifier == GetSharedGUIState().m_HotControl ? 1 : 0; }
    // Clears the hot control whichever identifier holds it, with the same steps as
    // SetHotControl(0).
    void Bind_GUI_ReleaseMouseControl()
    {
        ScriptingExceptionPtr swallowed = nullptr;
        Invoke_GUIUtility_RemoveCapture(&swallowed);
        GetSharedGUIState().m_HotControl = 0;
    }
    void Bind_GUI_Internal_DoModalWindow_Injected(int32_t identifier, int32_t instanceID, const void* clientRect, ScriptingObjectPtr function,
                                                  ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin, void* result)
    {
        // The last two arguments are the forced rectangle and the modal flag. A modal window has
        // its rectangle forced on each call, whereas the plain variant passes on the script's
        // choice.
        const Rectf rect = GUIWindows::DoWindow(GetGUIState(), identifier, instanceID, ReadInjectedArgument<Rectf>(clientRect), function,
                                                GUIContent::FromScripting(title), style, skin, true, true);
        // Written only after DoWindow has returned, so the input and result pointers may name the
        // same rectangle.
        CopyInjectedResult(rect, result);
    }
    void Bind_GUI_Internal_DoWindow_Injected(int32_t identifier, int32_t instanceID, const void* clientRect, ScriptingObjectPtr function,
                                             ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin, ScriptingBool forceRect,
                                             void* result)
    {
        const Rectf rect = GUIWindows::DoWindow(GetGUIState(), identifier, instanceID, ReadInjectedArgument<Rectf>(clientRect), function,
                                                GUIContent::FromScripting(title), style, skin, BoolArgument(forceRect), false);
        CopyInjectedResult(rect, result);
    }

    // --- GUIClip ---
    void Bind_GUIClip_get_visibleRect_Injected(void* result) { CopyInjectedResult(GetGUIState().GetClipState().GetVisibleRect(), result); }

    // --- GUILayoutUtility ---
    void Bind_GUILayoutUtility_Internal_GetWindowRect_Injected(int32_t identifier, void* result)
    {
        // An identifier with no window gives an all-zero rectangle, which still overwrites what
        // the caller had there.
        CopyInjectedResult(GUIWindows::GetWindowRect(GetGUIState(), identifier), result);
    }
    void Bind_GUILayoutUtility_Internal_MoveWindow_Injected(int32_t identifier, const void* rect)
    {
        GUIWindows::MoveWindow(GetGUIState(), identifier, ReadInjectedArgument<Rectf>(rect));
    }

    // --- GUIUtility ---
    float Bind_GUIUtility_get_pixelsPerPoint() { return GetGUIState().m_PixelsPerPoint; }
    int32_t Bind_GUIUtility_get_guiDepth() { return GetGUIState().m_OnGUIDepth; }
    void Bind_GUIUtility_set_textFieldInput(ScriptingBool value)
    {
        // Without an input manager the request is dropped silently.
        if (InputManager* input = GetInputManagerPtr())
            input->SetTextFieldInput(BoolArgument(value));
    }
    int32_t Bind_GUIUtility_GetControlID_Injected(int32_t hint, int32_t focusType, const void* rect)
    {
        // GetControlID takes the rectangle by pointer, where null means none. A script call
        // supplies one, so it is copied to a local that lives for the length of the call.
        const Rectf value = ReadInjectedArgument<Rectf>(rect);
        return GetGUIState().GetControlID(hint, focusType, &value);
    }
    int32_t Bind_GUIUtility_Internal_GetHotControl() { return GetSharedGUIState().m_HotControl; }
    int32_t Bind_GUIUtility_Internal_GetKeyboardControl() { return GetGUIState().m_KeyboardControl; }
    void Bind_GUIUtility_Internal_SetHotControl(int32_t identifier) { SetHotControl(identifier); }
    // Goes through the setter and not straight to the field as the getter does: passing -1 with
    // nothing focused reads back as 0.
    void Bind_GUIUtility_Internal_SetKeyboardControl(int32_t identifier) { GetGUIState().SetKeyboardControl(identifier); }
    // The skin is a behaviour-scripted asset among the built-in resources, found once by name.
    ScriptingObjectPtr Bind_GUIUtility_Internal_GetDefaultSkin(int32_t)
    {
        if (!s_DefaultSkinLookedUp)
        {
            // Set before the search, so neither a failed lookup nor a call that comes back in
            // while the skin is being produced starts a second one.
            s_DefaultSkinLookedUp = true;
            // The skin binds to its script asset as it is produced, so that asset comes first.
            BuiltinResourceManager& resources = GetBuiltinResourceManager();
            // Called for its effect alone: Get() brings the script asset in, and the pointer it
            // returns is not needed.
            PPtr<MonoScript>(resources.GetResourceInstanceID(MonoScript::GetTypeStatic(), kDefaultSkinScriptName)).Get();
            Object* skin = resources.GetResource(MonoBehaviour::GetTypeStatic(), kDefaultSkinName);
            s_DefaultSkinID = skin != nullptr ? skin->GetInstanceID() : 0;
        }
        // A cached ID may no longer lead to an object, so both the lookup here and the type check
        // below can end in null.
        Object* object = s_DefaultSkinID != 0 ? Object::IDToPointer(s_DefaultSkinID) : nullptr;
        MonoBehaviour* skin = object != nullptr && object->IsDerivedFrom(MonoBehaviour::GetTypeStatic()) ? static_cast<MonoBehaviour*>(object) : nullptr;
        // The search happens once, but this check runs on each call: while the skin is missing,
        // each request logs the message again and returns null.
        TRELM_ERROR_FAIL_COND_V(skin == nullptr, nullptr, "Failed to find default skin in editor resources!");
        return skin->GetLiveInstance();
    }
    void Bind_GUIUtility_Internal_ExitGUI() {}

    // The context is the address of the caller's string pointer. A null data pointer is replaced
    // by an empty literal, so an empty clipboard gives scripts an empty string and not null.
    void ReceiveClipboardText(void* context, PlatformText text)
    {
        *static_cast<ScriptingStringPtr*>(context) = Scripting::NewStringWithLength(text.data != nullptr ? text.data : "", text.size);
    }
    ScriptingStringPtr Bind_GUIUtility_get_systemCopyBuffer()
    {
        ScriptingStringPtr result = nullptr;
        // The callback writes into a local of this function, so it has to run before
        // PlatformClipboardText returns. If it is not called at all, the result stays null.
        PlatformClipboardText(&ReceiveClipboardText, &result);
        return result;
    }
    void Bind_GUIUtility_set_systemCopyBuffer(ScriptingStringPtr text)
    {
        // Named locals keep the converted text alive: PlatformText carries just a pointer and a
        // length, and both must hold until the platform call is done.
        StringArgument value(text);
        const core::string& utf8 = value.ToCoreString();
        PlatformClipboardSetText(PlatformText{utf8.c_str(), utf8.size()});
    }

    // The string is the lookup key, so it must match the managed declaration character for
    // character, and the function's C++ parameters must agree with it: Int32 and enums such as
    // FocusType arrive as int32_t, Boolean as ScriptingBool, and a type with & as a pointer. A
    // changed parameter has to be changed in both places.
    const InternalCallBinding kGUIUtilityBindings[] = {
        {"TrelmEngine.GUI::get_color_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_GUI_get_color_Injected)},
        {"TrelmEngine.GUI::set_color_Injected(TrelmEngine.Color&)", BindingFunction(&Bind_GUI_set_color_Injected)},
        {"TrelmEngine.GUI::set_changed(System.Boolean)", BindingFunction(&Bind_GUI_set_changed)},
        {"TrelmEngine.GUI::get_blendMaterial()", BindingFunction(&Bind_GUI_get_blendMaterial)},
        {"TrelmEngine.GUI::get_blitMaterial()", BindingFunction(&Bind_GUI_get_blitMaterial)},
        {"TrelmEngine.GUI::get_roundedRectMaterial()", BindingFunction(&Bind_GUI_get_roundedRectMaterial)},
        {"TrelmEngine.GUI::GrabMouseControl(System.Int32)", BindingFunction(&Bind_GUI_GrabMouseControl)},
        {"TrelmEngine.GUI::HasMouseControl(System.Int32)", BindingFunction(&Bind_GUI_HasMouseControl)},
        {"TrelmEngine.GUI::ReleaseMouseControl()", BindingFunction(&Bind_GUI_ReleaseMouseControl)},
        {"TrelmEngine.GUI::Internal_DoModalWindow_Injected(System.Int32,System.Int32,TrelmEngine.Rect&,TrelmEngine.GUI/WindowFunction,"
         "TrelmEngine.GUIContent,TrelmEngine.GUIStyle,System.Object,TrelmEngine.Rect&)",
         BindingFunction(&Bind_GUI_Internal_DoModalWindow_Injected)},
        {"TrelmEngine.GUI::Internal_DoWindow_Injected(System.Int32,System.Int32,TrelmEngine.Rect&,TrelmEngine.GUI/WindowFunction,"
         "TrelmEngine.GUIContent,TrelmEngine.GUIStyle,System.Object,System.Boolean,TrelmEngine.Rect&)",
         BindingFunction(&Bind_GUI_Internal_DoWindow_Injected)},
        {"TrelmEngine.GUIClip::get_visibleRect_Injected(TrelmEngine.Rect&)", BindingFunction(&Bind_GUIClip_get_visibleRect_Injected)},
        {"TrelmEngine.GUILayoutUtility::Internal_GetWindowRect_Injected(System.Int32,TrelmEngine.Rect&)",
         BindingFunction(&Bind_GUILayoutUtility_Internal_GetWindowRect_Injected)},
        {"TrelmEngine.GUILayoutUtility::Internal_MoveWindow_Injected(System.Int32,TrelmEngine.Rect&)",
         BindingFunction(&Bind_GUILayoutUtility_Internal_MoveWindow_Injected)},
        {"TrelmEngine.GUIUtility::get_pixelsPerPoint()", BindingFunction(&Bind_GUIUtility_get_pixelsPerPoint)},
        {"TrelmEngine.GUIUtility::get_guiDepth()", BindingFunction(&Bind_GUIUtility_get_guiDepth)},
        {"TrelmEngine.GUIUtility::set_textFieldInput(System.Boolean)", BindingFunction(&Bind_GUIUtility_set_textFieldInput)},
        {"TrelmEngine.GUIUtility::GetControlID_Injected(System.Int32,TrelmEngine.FocusType,TrelmEngine.Rect&)",
         BindingFunction(&Bind_GUIUtility_GetControlID_Injected)},
        {"TrelmEngine.GUIUtility::Internal_GetHotControl()", BindingFunction(&Bind_GUIUtility_Internal_GetHotControl)},
        {"TrelmEngine.GUIUtility::Internal_GetKeyboardControl()", BindingFunction(&Bind_GUIUtility_Internal_GetKeyboardControl)},
        {"TrelmEngine.GUIUtility::Internal_SetHotControl(System.Int32)", BindingFunction(&Bind_GUIUtility_Internal_SetHotControl)},
        {"TrelmEngine.GUIUtility::Internal_SetKeyboardControl(System.Int32)", BindingFunction(&Bind_GUIUtility_Internal_SetKeyboardControl)},
        {"TrelmEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", BindingFunction(&Bind_GUIUtility_Internal_GetDefaultSkin)},
        {"TrelmEngine.GUIUtility::Internal_ExitGUI()", BindingFunction(&Bind_GUIUtility_Internal_ExitGUI)},
        {"TrelmEngine.GUIUtility::get_systemCopyBuffer()", BindingFunction(&Bind_GUIUtility_get_systemCopyBuffer)},
        {"TrelmEngine.GUIUtility::set_systemCopyBuffer(System.String)", BindingFunction(&Bind_GUIUtility_set_systemCopyBuffer)},
    };

    // The count is computed from the array, so a new row needs no other edit.
    const InternalCallBindingTable kGUIUtilityTable = {"Runtime/Export/IMGUI/GUIUtilityExport", kGUIUtilityBindings,
                                                       sizeof(kGUIUtilityBindings) / sizeof(kGUIUtilityBindings[0])};
}

const InternalCallBindingTable& GetGUIUtilityBindings()
{
    // The table has static storage, so the reference stays valid for the life of the program.
    return GUIUtilityCalls::kGUIUtilityTable;
}
