#include "Scripts/Engine/IMGUI/GUIUtility.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUI.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/GUILayoutUtility.h"
#include "Scripts/Engine/IMGUI/GUISkin.h"

#include <cstring>
#include <new>

namespace TrelmEngine
{
namespace GUIUtilityCallSites
{
typedef unsigned char NativeBool;
Tarnix::InternalCallSite<float()> s_GetPixelsPerPoint("TrelmEngine.GUIUtility::get_pixelsPerPoint()");
Tarnix::InternalCallSite<int32_t()> s_GetGUIDepth("TrelmEngine.GUIUtility::get_guiDepth()");
Tarnix::InternalCallSite<void(NativeBool)> s_SetTextFieldInput("TrelmEngine.GUIUtility::set_textFieldInput(System.Boolean)");
Tarnix::InternalCallSite<Tarnix::String*()> s_GetSystemCopyBuffer("TrelmEngine.GUIUtility::get_systemCopyBuffer()");
Tarnix::InternalCallSite<void(Tarnix::String*)> s_SetSystemCopyBuffer("TrelmEngine.GUIUtility::set_systemCopyBuffer(System.String)");
Tarnix::InternalCallSite<int32_t()> s_GetHotControl("TrelmEngine.GUIUtility::Internal_GetHotControl()");
Tarnix::InternalCallSite<void(int32_t)> s_SetHotControl("TrelmEngine.GUIUtility::Internal_SetHotControl(System.Int32)");
Tarnix::InternalCallSite<int32_t()> s_GetKeyboardControl("TrelmEngine.GUIUtility::Internal_GetKeyboardControl()");
Tarnix::InternalCallSite<void(int32_t)> s_SetKeyboardControl("TrelmEngine.GUIUtility::Internal_SetKeyboardControl(System.Int32)");
Tarnix::InternalCallSite<int32_t(int32_t, int32_t, const Rect*)> s_GetControlID(
    "TrelmEngine.GUIUtility::GetControlID_Injected(System.Int32,TrelmEngine.FocusType,TrelmEngine.Rect&)");
Tarnix::InternalCallSite<Tarnix::Object*(int32_t)> s_GetDefaultSkin("TrelmEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)");
Tarnix::InternalCallSite<void()> s_ExitGUI("TrelmEngine.GUIUtility::Internal_ExitGUI()");
Tarnix::InternalCallSite<void(NativeBool)> s_SetChanged("TrelmEngine.GUI::set_changed(System.Boolean)");

// Calls a parameterless hook; exceptions go to the caller.
void InvokeHook(Tarnix::MulticastDelegate* hook)
{
    if (hook != nullptr)
        hook->Invoke(nullptr, nullptr);
}

bool IsTargetInvocation(const Tarnix::Exception* exception)
{
    const Tarnix::Class* klass = exception->GetClass();
    return std::strcmp(klass->GetName(), "TargetInvocationException") == 0 && std::strcmp(klass->GetNamespace(), "System.Reflection") == 0;
}
} // namespace GUIUtilityCallSites

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutKind)
{
    s_SkinMode = skinMode;
    s_OwnerID = instanceID;
    ResetFrameState();
    if (layoutKind != 0)
        GUILayoutUtility::BeginPass(instanceID);
}

void GUIUtility::EndGUI(int32_t layoutKind)
{
    try
    {
        Event* current = Event::GetCurrent();
        if (layoutKind != 0 && current != nullptr && current->GetType() == kEventLayout)
        {
            if (layoutKind == 1)
                GUILayoutUtility::ArrangeScreen();
            else if (layoutKind == 2)
                GUILayoutUtility::ArrangeWholeScreen();
        }
        GUILayoutUtility::SelectRecord(s_OwnerID, false);
        GUIContent::ClearTempContents();
    }
    catch (...)
    {
        Internal_ExitGUI();
        throw;
    }
    Internal_ExitGUI();
}

bool GUIUtility::EndGUIFromException(Tarnix::Exception* exception)
{
    Internal_ExitGUI();
    return IsExitException(exception);
}

bool GUIUtility::EndContainerGUIFromException(Tarnix::Exception* exception)
{
    if (s_ContainerExceptionHook == nullptr)
        return false;
    void* arguments[] = {exception};
    Tarnix::Object* result = s_ContainerExceptionHook->Invoke(arguments, nullptr);
    return result != nullptr && *static_cast<const bool*>(Tarnix::Unbox(result));
}

bool GUIUtility::ProcessEvent(int32_t instanceID, void* nativeEventPtr)
{
    if (s_ProcessEventHook == nullptr)
        return false;
    void* arguments[] = {&instanceID, &nativeEventPtr};
    Tarnix::Object* result = s_ProcessEventHook->Invoke(arguments, nullptr);
    return result != nullptr && *static_cast<const bool*>(Tarnix::Unbox(result));
}

void GUIUtility::TakeCapture() { GUIUtilityCallSites::InvokeHook(s_CaptureTakenHook); }
void GUIUtility::RemoveCapture() { GUIUtilityCallSites::InvokeHook(s_CaptureReleasedHook); }
void GUIUtility::MarkGUIChanged() { GUIUtilityCallSites::InvokeHook(s_ChangedHook); }

float GUIUtility::GetPixelsPerPoint() { return GUIUtilityCallSites::s_GetPixelsPerPoint(); }
int32_t GUIUtility::GetGUIDepth() { return GUIUtilityCallSites::s_GetGUIDepth(); }
void GUIUtility::SetTextFieldInput(bool value) { GUIUtilityCallSites::s_SetTextFieldInput(value ? 1 : 0); }
Tarnix::String* GUIUtility::GetSystemCopyBuffer() { return GUIUtilityCallSites::s_GetSystemCopyBuffer(); }
void GUIUtility::SetSystemCopyBuffer(Tarnix::String* value) { GUIUtilityCallSites::s_SetSystemCopyBuffer(value); }
int32_t GUIUtility::GetHotControl() { return GUIUtilityCallSites::s_GetHotControl(); }
void GUIUtility::SetHotControl(int32_t value) { GUIUtilityCallSites::s_SetHotControl(value); }
int32_t GUIUtility::GetKeyboardControl() { return GUIUtilityCallSites::s_GetKeyboardControl(); }
void GUIUtility::SetKeyboardControl(int32_t value) { GUIUtilityCallSites::s_SetKeyboardControl(value); }
int32_t GUIUtility::GetControlID(int32_t focus) { return GetControlID(0, focus, Rect::GetZero()); }
int32_t GUIUtility::GetControlID(int32_t hint, int32_t focus) { return GetControlID(hint, focus, Rect::GetZero()); }
int32_t GUIUtility::GetControlID(int32_t focus, Rect rect) { return GetControlID(0, focus, rect); }
int32_t GUIUtility::GetControlID(int32_t hint, int32_t focus, Rect rect) { return GUIUtilityCallSites::s_GetControlID(hint, focus, &rect); }
Tarnix::Object* GUIUtility::Internal_GetDefaultSkin(int32_t skinMode) { return GUIUtilityCallSites::s_GetDefaultSkin(skinMode); }
void GUIUtility::Internal_ExitGUI() { GUIUtilityCallSites::s_ExitGUI(); }

void GUIUtility::RequireInsideGUI()
{
    if (GetGUIDepth() <= 0)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "GUI calls are only allowed while a GUI pass runs (inside OnGUI).");
}

GUISkin* GUIUtility::DefaultSkin()
{
    // The engine logs a missing default skin each time it is asked: ask until it answers none.
    if (!s_EngineSkinMissing)
    {
        Tarnix::Object* skin = Internal_GetDefaultSkin(s_SkinMode);
        if (skin != nullptr && skin->GetClass() == GUISkin::StaticClass())
            return static_cast<GUISkin*>(skin);
        s_EngineSkinMissing = true;
    }
    if (!TrelmEngine::Object::op_Implicit(s_FallbackSkin))
        Tarnix::Collector::StoreReference(&s_FallbackSkin, GUISkin::New());
    return s_FallbackSkin;
}

Tarnix::Object* GUIUtility::GetStateObject(Tarnix::TypeObject* type, int32_t controlID)
{
    return GUIControlStateStore::GetStateObject(type, controlID);
}

void GUIUtility::ResetFrameState()
{
    GUI::SetSkin(nullptr);
    s_Exiting = false;
    GUIUtilityCallSites::s_SetChanged(0);
}

bool GUIUtility::IsExitException(Tarnix::Exception* exception)
{
    while (exception != nullptr && GUIUtilityCallSites::IsTargetInvocation(exception) && exception->m_InnerException != nullptr)
        exception = exception->m_InnerException;
    return exception != nullptr && exception->GetClass() == GUIExitException::StaticClass();
}

Tarnix::Object* GUIControlStateStore::GetStateObject(Tarnix::TypeObject* type, int32_t controlID)
{
    if (s_StateCache == nullptr)
    {
        auto* cache = Tarnix::Dictionary<int32_t, Tarnix::Object*>::New();
        if (cache == nullptr)
            throw std::bad_alloc();
        Tarnix::Collector::StoreReference(&s_StateCache, cache);
    }
    Tarnix::Class* klass = Tarnix::GetClassFromTypeObject(type);
    if (klass == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("t"));
    Tarnix::Object* state = nullptr;
    if (s_StateCache->TryGetValue(controlID, state) && state != nullptr && state->GetClass() == klass)
        return state;
    state = klass->NewObject();
    if (state == nullptr)
        throw std::bad_alloc();
    klass->RunDefaultConstructor(state);
    s_StateCache->Set(controlID, state);
    return state;
}

void RegisterGUIUtility(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef GUIUtility U;
    ClassBuilder<GUIExitException>(module, "TrelmEngine", "GUIExitException", TypeAttributes::Public | TypeAttributes::Sealed);
    ClassBuilder<U>(module, "TrelmEngine", "GUIUtility", TypeAttributes::Public)
        .StaticField("skinMode", &U::s_SkinMode, kPrivateStatic)
        .StaticField("ownerId", &U::s_OwnerID, kPrivateStatic)
        .Method("BeginGUI", &U::BeginGUI, kInternal)
        .Method("EndGUI", &U::EndGUI, kInternal)
        .Method("EndGUIFromException", &U::EndGUIFromException, kInternal)
        .Method("EndContainerGUIFromException", &U::EndContainerGUIFromException, kInternal)
        .Method("ProcessEvent", &U::ProcessEvent, kInternal)
        .Method("TakeCapture", &U::TakeCapture, kInternal)
        .Method("RemoveCapture", &U::RemoveCapture, kInternal)
        .Method("MarkGUIChanged", &U::MarkGUIChanged, kInternal)
        .Method("get_pixelsPerPoint", &U::GetPixelsPerPoint, kAccessor)
        .Method("get_guiDepth", &U::GetGUIDepth, kAccessor)
        .Method("set_textFieldInput", &U::SetTextFieldInput, kAccessor)
        .Method("get_systemCopyBuffer", &U::GetSystemCopyBuffer, kAccessor)
        .Method("set_systemCopyBuffer", &U::SetSystemCopyBuffer, kAccessor)
        .Method("get_hotControl", &U::GetHotControl, kAccessor)
        .Method("set_hotControl", &U::SetHotControl, kAccessor)
        .Method("get_keyboardControl", &U::GetKeyboardControl, kAccessor)
        .Method("set_keyboardControl", &U::SetKeyboardControl, kAccessor)
        .Method("GetControlID", Static<int32_t(int32_t)>(&U::GetControlID))
        .Method("GetControlID", Static<int32_t(int32_t, int32_t)>(&U::GetControlID))
        .Method("GetControlID", Static<int32_t(int32_t, Rect)>(&U::GetControlID))
        .Method("GetControlID", Static<int32_t(int32_t, int32_t, Rect)>(&U::GetControlID))
        .Method("GetStateObject", &U::GetStateObject)
        .Method("Internal_ExitGUI", &U::Internal_ExitGUI, kInternal)
        .Method("set_guiIsExiting", &U::SetExiting, kAccessor);
    ClassBuilder<GUIControlStateStore>(module, "TrelmEngine", "GUIControlStateStore", kStaticClass)
        .Method("GetStateObject", &GUIControlStateStore::GetStateObject, kInternal);
}
} // namespace TrelmEngine
