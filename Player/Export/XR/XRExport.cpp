/*
 * Maps four script-side signatures to native functions, and GetXRBindings hands the resulting
 * table to whoever resolves script calls. SetHandle and the class-map rebuild both work on the XR
 * subsystem manager: the first only uses a manager that already exists, the second brings one into
 * being. The analytics call wraps an id in an event payload, and the settings getter passes the
 * engine's answer straight back.
 */
#include "Player/Export/XR/XRExport.h"

#include "Modules/TrelmAnalytics/Public/AnalyticsEventParams.h"
#include "Modules/VR/VRModule.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace XRCalls
{
    // The receiver's native instance: raises for a zero pointer; one that names no live instance
    // (its subsystem destroyed since) changes nothing.
    void Bind_IntegratedSubsystem_SetHandle(ScriptingObjectPtr self, ScriptingObjectPtr subsystem)
    {
        // Runs before the manager is looked up, so a zero receiver raises even when no manager
        // exists.
        void* native = Marshalling::GetHandleBackedPtrOrRaise(self);
        XRSubsystemManager* manager = XRSubsystemManager::GetIfCreated();
        if (manager == nullptr)
            return;
        // The pointer is only compared, not dereferenced, until it equals an entry of the live
        // list; a stale or foreign address therefore matches nothing and the loop just ends.
        for (XRSubsystem* live : manager->GetSubsystems())
            if (live == native)
            {
                live->SetScriptObject(subsystem);
                return;
            }
    }

    void Bind_SubsystemManager_ReportSingleSubsystemAnalytics(ScriptingStringPtr id)
    {
        AnalyticsEventParams payload;
        // A null id goes out as an empty string, so the event carries its "id" key either way.
        payload.Add("id", id != nullptr ? Scripting::StringToCoreString(id) : core::string(kMemTempAlloc));
        IAnalyticsForwardEvent("xrSubsystemInfo", payload);
    }

    void Bind_SubsystemManager_StaticConstructScriptingClassMap()
    {
        XRSubsystemManager::Get().RebuildManagedDescriptors();
    }

    bool Bind_XRSettings_get_enabled()
    {
        return XRSettingsGetEnabled();
    }

    const InternalCallBinding kXRBindings[] = {
        {"TrelmEngine.Experimental.IntegratedSubsystem::SetHandle(TrelmEngine.Experimental.IntegratedSubsystem)",
         BindingFunction(&Bind_IntegratedSubsystem_SetHandle)},
        {"TrelmEngine.Experimental.SubsystemManager::ReportSingleSubsystemAnalytics(System.String)",
         BindingFunction(&Bind_SubsystemManager_ReportSingleSubsystemAnalytics)},
        {"TrelmEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap()",
         BindingFunction(&Bind_SubsystemManager_StaticConstructScriptingClassMap)},
        {"TrelmEngine.XR.XRSettings::get_enabled()", BindingFunction(&Bind_XRSettings_get_enabled)},
    };

    // The count comes from the array itself, here 4, so a new row needs no second edit.
    const InternalCallBindingTable kXRTable = {"Runtime/Export/XR/XRExport", kXRBindings, sizeof(kXRBindings) / sizeof(kXRBindings[0])};
}

const InternalCallBindingTable& GetXRBindings()
{
    return XRCalls::kXRTable;
}
