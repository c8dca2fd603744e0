#include "Modules/IMGUI/IMGUIModule.h"

#include "Modules/IMGUI/ControlIDList.h"
#include "Modules/IMGUI/GUIDeviceRenderer.h"
#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIMaterials.h"
#include "Modules/IMGUI/GUIRenderer.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ClassProxyList.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <iterator>

namespace IMGUIModuleInternal
{
    class IMGUIModule : public IIMGUI
    {
    public:
        bool DoOnGUI(int displayIndex, ControlIDList& list, int layoutType, int skinMode, ScriptingMethodPtr method, int32_t instanceID) override;
        void LinkBehaviour(ListNode<MonoBehaviour>& node) override
        {
            if (GUIManager* manager = GetGUIManagerPtr())
                manager->AddBehaviour(node);
        }
        // The class proxy's: null before the proxies load and after they are released.
        ScriptingClassPtr GetGUIStyleClass() override { return ClassProxyList::GetGUIStyleProxy().klass; }
        uint32_t GetDisplayMask(ScriptingClassPtr klass) override
        {
            if (klass == nullptr)
                return 1;
            if (IMGUIScriptingClasses::GetMethod(IMGUIScriptingClasses::kGUITargetAttributeGetValue) == nullptr)
                return 1;
            ScriptingExceptionPtr exception = nullptr;
            const int32_t value = Invoke_GUITargetAttribute_GetGUITargetAttrValue(Scripting::GetClassTypeObject(klass), "OnGUI", &exception);
            return exception != nullptr || value == -1 ? 1u : static_cast<uint32_t>(value);
        }
        ControlIDListHandle CreateControlIDList() override
        {
            return ControlIDListHandle{TRELM_NEW(ControlIDList, kMemEditorGui)(), &DestroyControlIDList};
        }
        static void DestroyControlIDList(ControlIDList* list) { TRELM_DELETE(list, kMemEditorGui); }
        void RepaintDisplay(int displayIndex) override
        {
            if (GUIManager* manager = GetGUIManagerPtr())
                manager->RepaintDisplay(displayIndex);
        }
    };

    IMGUIModule* s_Module = nullptr;

    constexpr uint16_t kInputProfilerCategory = 30;
    const ProfilerMarker s_GlobalEventQueueMarker(kInputProfilerCategory, "GlobalEventQueue");

    // The frame's drain of the global event queue.
    void SendQueuedEventsCell(const ModuleFrame&)
    {
        if (s_Module == nullptr)
            return;
        ProfilerMarkerScope marker(s_GlobalEventQueueMarker);
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->ProcessQueuedEvents();
    }

    const ModuleCell kCells[] = {{"PreUpdate/IMGUISendQueuedEvents", &SendQueuedEventsCell}};

    const void* InterfaceSlot() { return GetIIMGUI(); }

    void SuspendGUI() { GetSharedGUIState().m_Suspended = true; }
    void ResumeGUI() { GetSharedGUIState().m_Suspended = false; }

    bool IMGUIModule::DoOnGUI(int displayIndex, ControlIDList& list, int layoutType, int skinMode, ScriptingMethodPtr method, int32_t instanceID)
    {
        if (GetSharedGUIState().m_Suspended)
            return false;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::IDToPointer(instanceID));
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetLiveInstance() : nullptr;
        if (instance == nullptr || method == nullptr)
            return false;
        GUIState& state = GetGUIState(displayIndex);
        state.GetClipState().BeginFrame(state.GetCurrentEvent());
        state.BeginOnGUI(list);

        ScriptingExceptionPtr exception = nullptr;
        Invoke_GUIUtility_BeginGUI(skinMode, instanceID, layoutType, &exception);
        if (exception == nullptr)
        {
            ScriptingInvocation invocation(instance, method);
            invocation.logException = false;
            invocation.contextInstanceID = instanceID;
            invocation.Invoke(&exception);
        }
        if (exception == nullptr)
            Invoke_GUIUtility_EndGUI(layoutType, &exception);
        if (exception != nullptr)
        {
            const bool ownExit = Invoke_GUIUtility_EndGUIFromException(reinterpret_cast<ScriptingObjectPtr>(exception), nullptr);
            state.GetClipState().Clear();
            state.EndOnGUI();
            if (!ownExit)
            {
                Scripting::LogException(exception, instanceID, nullptr, true);
                return false;
            }
        }
        else
        {
            state.EndOnGUI();
            state.GetClipState().EndFrame(state.GetCurrentEvent());
        }
        return state.GetCurrentEvent().m_Type == kEventUsed;
    }
}

namespace IMGUIModuleInternal
{
    // The GUI draws through the device once the engine's graphics exist, and stops with them.
    void UseDeviceRenderer() { SetGUIRenderer(&GetGUIDeviceRenderer()); }
    void DropDeviceRenderer()
    {
        if (GetGUIRenderer() == &GetGUIDeviceRenderer())
            SetGUIRenderer(nullptr);
    }
}

const ModuleDescriptor kIMGUIModule = {.name = "IMGUI",
                                       .linkedRank = 12,
                                       .load = &LoadIMGUIModule,
                                       .unload = &UnloadIMGUIModule,
                                       .interfaceSlot = &IMGUIModuleInternal::InterfaceSlot,
                                       .cells = IMGUIModuleInternal::kCells,
                                       .cellCount = std::size(IMGUIModuleInternal::kCells),
                                       .graphicsStarted = &IMGUIModuleInternal::UseDeviceRenderer,
                                       .graphicsStopping = &IMGUIModuleInternal::DropDeviceRenderer};

void LoadIMGUIModule()
{
    using namespace IMGUIModuleInternal;
    if (s_Module != nullptr)
        return;
    s_Module = TRELM_NEW(IMGUIModule, kMemEditorGui)();
    SetIIMGUI(s_Module);
    CreateGUIManager();
    CreateGUIStates();
    GlobalCallbacks::Get().BeforeScriptDomainUnload().Register(&SuspendGUI);
    GlobalCallbacks::Get().AfterScriptDomainReload().Register(&ResumeGUI);
}

void UnloadIMGUIModule()
{
    using namespace IMGUIModuleInternal;
    if (s_Module == nullptr)
        return;
    GlobalCallbacks::Get().BeforeScriptDomainUnload().Unregister(&SuspendGUI);
    GlobalCallbacks::Get().AfterScriptDomainReload().Unregister(&ResumeGUI);
    DestroyGUIStates();
    DestroyGUIManager();
    ForgetGUIMaterials();
    GUIContent::ReleaseTemporaries();
    SetIIMGUI(nullptr);
    TRELM_DELETE(s_Module, kMemEditorGui);
    s_Module = nullptr;
}
