#include "Modules/XR/XRSubsystemManager.h"

#include "Modules/TrelmAnalytics/Public/AnalyticsEventParams.h"
#include "Modules/XR/XRPluginManifest.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/XR/XRSubsystemManager"

namespace
{
    XRSubsystemManager* s_Manager = nullptr;

    // A plug-in's text: NUL-terminated within 128 bytes.
    bool IsValidPluginText(const char* text)
    {
        return text != nullptr && memchr(text, 0, 128) != nullptr;
    }

    template<class T>
    bool Contains(const dynamic_array<T*>& list, const T* item)
    {
        for (T* entry : list)
            if (entry == item)
                return true;
        return false;
    }

    template<class T>
    void Remove(dynamic_array<T*>& list, const T* item)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item)
            {
                list.erase(list.begin() + i);
                return;
            }
    }

    bool HasScriptRuntime()
    {
        return GetXRScriptingClasses().GetSlots() != nullptr;
    }

    ScriptingClassPtr ScriptClass(size_t slot)
    {
        return HasScriptRuntime() ? GetXRScriptingClasses().GetClass(slot) : nullptr;
    }
}

extern "C" int32_t XRRegisterLifecycleProvider(const char* pluginName, const char* id, const XRLifecycleProvider* provider)
{
    return XRSubsystemManager::Get().RegisterLifecycleProvider(pluginName, id, provider);
}

// Brackets a call into an instance (and through it into plug-in code): an instance released
// meanwhile is freed when the outermost call returns.
struct XRSubsystemManager::CallScope
{
    CallScope(XRSubsystemManager& manager, XRSubsystem* subsystem) : m_Manager(manager), m_Subsystem(subsystem)
    {
        ++m_Manager.m_PluginCallDepth;
        ++m_Subsystem->m_CallDepth;
    }
    ~CallScope()
    {
        --m_Manager.m_PluginCallDepth;
        if (--m_Subsystem->m_CallDepth == 0 && m_Subsystem->m_DestroyPending)
            TRELM_DELETE(m_Subsystem, kMemVR);
    }
    XRSubsystemManager& m_Manager;
    XRSubsystem* m_Subsystem;
};

XRSubsystemManager& XRSubsystemManager::Get()
{
    if (s_Manager == nullptr)
        s_Manager = TRELM_NEW(XRSubsystemManager, kMemVR)();
    return *s_Manager;
}

XRSubsystemManager* XRSubsystemManager::GetIfCreated()
{
    return s_Manager;
}

void XRSubsystemManager::Destroy()
{
    XRSubsystemManager* manager = s_Manager;
    if (manager == nullptr)
        return;
    TRELM_DELETE(manager, kMemVR);
    s_Manager = nullptr;
}

XRSubsystemManager::XRSubsystemManager()
    : plugins(kMemVR), kinds(kMemVR), descriptorLists(kMemVR), descriptors(kMemVR), managedProviderDescriptors(kMemVR), subsystems(kMemVR),
      legacyVRSubsystems(kMemVR), m_DataFolder(kMemVR)
{
}

XRSubsystemManager::~XRSubsystemManager()
{
    DestroyAllSubsystems();
    UnloadPlugins();
    for (XRSubsystemDescriptor* kind : kinds)
        TRELM_DELETE(kind, kMemVR);
    kinds.clear_dealloc();
}

void XRSubsystemManager::RegisterKind(XRSubsystemDescriptor* prototype)
{
    if (prototype != nullptr)
        kinds.push_back(prototype);
}

void XRSubsystemManager::SetDataFolder(const char* folder)
{
    m_DataFolder = folder != nullptr ? folder : "";
}

void XRSubsystemManager::PublishInterfacesAndReload()
{
    for (XRSubsystemDescriptor* kind : kinds)
        kind->RegisterPluginInterface();
    ReloadPlugins();
}

void XRSubsystemManager::ReloadPlugins()
{
    if (m_PluginCallDepth > 0)
    {
        TRELM_ERROR("XR plug-ins cannot be reloaded from inside a plug-in's call");
        return;
    }
    Invoke_SubsystemManager_Internal_ReloadSubsystemsStarted(nullptr);
    DestroyAllSubsystems();
    UnloadPlugins();
    core::string folder(m_DataFolder);
    if (folder.empty())
    {
        const char* bundle = TrelmBundlePath();
        folder = AppendPathName(bundle != nullptr ? bundle : "", "Data");
    }
    ScanXRManifests(*this, folder.c_str());
    // The script side's descriptors are announced again for the new native ones.
    RebuildManagedDescriptors();
    SendDescriptorInfo();
    Invoke_SubsystemManager_Internal_ReloadSubsystemsCompleted(nullptr);
}

void XRSubsystemManager::AcceptPlugin(XRPluginManifest* record, const char* text)
{
    plugins.push_back(record);
    for (XRSubsystemDescriptor* kind : kinds)
    {
        XRJsonObject* list = kind->ParseManifest(text);
        if (list == nullptr)
            continue;
        uint32_t accepted = 0;
        const bool displays = strcmp(kind->GetManifestKey(), "displays") == 0;
        for (uint32_t i = 0; i < list->GetCount(); ++i)
        {
            XRSubsystemDescriptor* descriptor = list->GetDescriptor(i);
            const bool served = !record->libraryName.empty() || (!descriptor->managedInfo.supportName.empty() && !descriptor->managedInfo.supportVersion.empty());
            if (!served)
                continue;
            descriptor->plugin = record;
            descriptor->provider.descriptor = descriptor;
            hasDisplayDescriptors |= displays;
            (record->supportsManagedProviders ? managedProviderDescriptors : descriptors).push_back(descriptor);
            ++accepted;
        }
        if (accepted > 0)
            descriptorLists.push_back(list);
        else
            TRELM_DELETE(list, kMemVR);
    }
}

void XRSubsystemManager::UnloadPlugins()
{
    if (m_PluginCallDepth > 0)
    {
        TRELM_ERROR("XR plug-ins cannot be unloaded from inside a plug-in's call");
        return;
    }
    // No instance may outlive the descriptor it reads its provider from.
    if (!subsystems.empty())
        DestroyAllSubsystems();
    hasDisplayDescriptors = false;
    for (XRPluginManifest* record : plugins)
        TRELM_DELETE(record, kMemVR);
    for (XRJsonObject* list : descriptorLists)
        TRELM_DELETE(list, kMemVR);
    plugins.clear_dealloc();
    descriptorLists.clear_dealloc();
    descriptors.clear_dealloc();
    managedProviderDescriptors.clear_dealloc();
    Invoke_Internal_SubsystemDescriptors_Internal_ClearManagedDescriptors(nullptr);
}

int32_t XRSubsystemManager::RegisterLifecycleProvider(const char* pluginName, const char* id, const XRLifecycleProvider* provider)
{
    if (!IsValidPluginText(pluginName) || !IsValidPluginText(id))
        return kXRErrorCodeInvalidArgument;
    if (provider == nullptr || provider->Initialize == nullptr || provider->Start == nullptr || provider->Stop == nullptr || provider->Shutdown == nullptr)
        return kXRErrorCodeInvalidArgument;
    for (XRSubsystemDescriptor* descriptor : descriptors)
        if (descriptor->plugin->name.EqualsCString(pluginName) && descriptor->id.EqualsCString(id))
        {
            descriptor->provider.lifecycle = *provider;
            return kXRErrorCodeSuccess;
        }
    for (XRSubsystemDescriptor* managed : managedProviderDescriptors)
    {
        if (!managed->plugin->name.EqualsCString(pluginName) || !managed->id.EqualsCString(id))
            continue;
        bool installed = false;
        for (XRSubsystemDescriptor* descriptor : descriptors)
            if (descriptor->managedInfo.supportName == managed->plugin->name && descriptor->managedInfo.supportVersion == managed->plugin->version)
            {
                descriptor->provider.lifecycle = *provider;
                installed = true;
            }
        return installed ? kXRErrorCodeSuccess : kXRErrorCodeFailure;
    }
    return kXRErrorCodeFailure;
}

bool XRSubsystemManager::IsLive(const XRSubsystem* subsystem) const
{
    return subsystem != nullptr && Contains(subsystems, subsystem);
}

XRSubsystem* XRSubsystemManager::CreateSubsystem(XRSubsystemDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return nullptr;
    for (XRSubsystem* subsystem : subsystems)
        if (subsystem->descriptor == descriptor)
            return subsystem;
    if (!Contains(descriptors, descriptor) && !Contains(managedProviderDescriptors, descriptor))
        return nullptr;

    XRPluginManifest* serving = descriptor->plugin;
    if (!descriptor->managedInfo.supportVersion.empty())
    {
        serving = nullptr;
        for (XRPluginManifest* record : plugins)
            if (record->name == descriptor->managedInfo.supportName && record->version == descriptor->managedInfo.supportVersion)
            {
                serving = record;
                break;
            }
    }
    if (serving == nullptr)
        return nullptr;
    ++m_PluginCallDepth;
    const bool loaded = serving->library.Load(serving->libraryName.c_str());
    --m_PluginCallDepth;
    if (!loaded)
        return nullptr;

    XRSubsystem* subsystem = descriptor->CreateSubsystem();
    if (subsystem == nullptr)
        return nullptr;
    subsystem->descriptor = descriptor;
    int32_t code;
    {
        // Not live yet: a destruction asked for from inside Initialize finds nothing.
        CallScope scope(*this, subsystem);
        code = subsystem->Initialize();
        if (code != kXRErrorCodeSuccess)
            subsystem->m_DestroyPending = true;
    }
    if (code != kXRErrorCodeSuccess)
        return nullptr;
    subsystems.push_back(subsystem);

    if (ScriptingClassPtr klass = ScriptClass(subsystem->GetSubsystemClassEntry()))
        if (ScriptingObjectPtr object = Scripting::InstantiateObject(klass))
            Invoke_Internal_SubsystemInstances_Internal_InitializeManagedInstance(subsystem, object, nullptr);
    return IsLive(subsystem) ? subsystem : nullptr;
}

void XRSubsystemManager::Release(XRSubsystem* subsystem)
{
    Remove(subsystems, subsystem);
    Remove(legacyVRSubsystems, subsystem);
    // The script objects of the instance keep a zero pointer.
    if (HasScriptRuntime())
        Invoke_Internal_SubsystemInstances_Internal_RemoveInstanceByPtr(subsystem, nullptr);
    if (subsystem->m_CallDepth > 0)
        subsystem->m_DestroyPending = true;
    else
        TRELM_DELETE(subsystem, kMemVR);
}

void XRSubsystemManager::DestroySubsystem(XRSubsystem* subsystem)
{
    if (!IsLive(subsystem) || subsystem->m_DestroyPending)
        return;
    {
        CallScope scope(*this, subsystem);
        subsystem->Shutdown();
    }
    // A callback of the shutdown may have destroyed it already.
    if (!IsLive(subsystem))
        return;
    const XRSubsystemDescriptor* descriptor = subsystem->descriptor;
    bool mayUnload = descriptor != nullptr && descriptor->plugin != nullptr;
    if (mayUnload)
        for (XRSubsystem* other : subsystems)
            if (other != subsystem && other->descriptor != nullptr && other->descriptor->plugin != nullptr &&
                other->descriptor->plugin->library == descriptor->plugin->library)
                mayUnload = false;
    if (mayUnload)
        descriptor->plugin->library.Unload();
    Release(subsystem);
}

void XRSubsystemManager::DestroyAllSubsystems()
{
    Invoke_Internal_SubsystemInstances_Internal_ClearManagedInstances(nullptr);
    // Taken out of the lists first: a callback of a shutdown finds none of them live.
    dynamic_array<XRSubsystem*> doomed(subsystems);
    subsystems.clear();
    legacyVRSubsystems.clear();
    for (XRSubsystem* subsystem : doomed)
    {
        CallScope scope(*this, subsystem);
        subsystem->Shutdown();
    }
    for (XRSubsystem* subsystem : doomed)
    {
        if (subsystem->descriptor != nullptr && subsystem->descriptor->plugin != nullptr)
            subsystem->descriptor->plugin->library.Unload();
        if (subsystem->m_CallDepth > 0)
            subsystem->m_DestroyPending = true;
        else
            TRELM_DELETE(subsystem, kMemVR);
    }
}

void XRSubsystemManager::RebuildManagedDescriptors()
{
    if (!HasScriptRuntime())
        return;
    Invoke_Internal_SubsystemDescriptors_Internal_ClearManagedDescriptors(nullptr);
    for (XRSubsystemDescriptor* descriptor : descriptors)
        if (ScriptingClassPtr klass = ScriptClass(descriptor->GetDescriptorClassEntry()))
            if (ScriptingObjectPtr object = Scripting::InstantiateObject(klass))
                Invoke_Internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor(descriptor, object, nullptr);
}

uint32_t XRSubsystemManager::CreateLegacyVRSubsystems(const char* deviceName, uint32_t kindMask)
{
    if (kindMask == 0 || descriptors.empty())
        return 0;
    const char* name = deviceName != nullptr ? deviceName : "";
    uint32_t created = 0;
    dynamic_array<XRSubsystemDescriptor*> candidates(descriptors);
    for (XRSubsystemDescriptor* descriptor : candidates)
    {
        // A creation's plug-in code may have changed the descriptors.
        if (!Contains(descriptors, descriptor))
            continue;
        const uint32_t bit = descriptor->GetLegacyVRKindMask();
        if (!descriptor->overrideLegacyVR || (bit & kindMask) == 0 || (bit & created) != 0 || strstr(descriptor->id.c_str(), name) == nullptr)
            continue;
        const char* libraryName = descriptor->plugin->libraryName.c_str();
        if (XRSubsystem* subsystem = CreateSubsystem(descriptor))
        {
            legacyVRSubsystems.push_back(subsystem);
            created |= bit;
        }
        else
            printf_console("VR Support: couldn't initialize %s\n", libraryName);
    }
    return created;
}

bool XRSubsystemManager::StartLegacyVRSubsystems()
{
    dynamic_array<XRSubsystem*> legacy(legacyVRSubsystems);
    for (XRSubsystem* subsystem : legacy)
    {
        if (!Contains(legacyVRSubsystems, subsystem))
            continue;
        CallScope scope(*this, subsystem);
        if (subsystem->Start() != kXRErrorCodeSuccess)
            return false;
    }
    return true;
}

void XRSubsystemManager::StopLegacyVRSubsystems()
{
    dynamic_array<XRSubsystem*> legacy(legacyVRSubsystems);
    for (XRSubsystem* subsystem : legacy)
    {
        if (!Contains(legacyVRSubsystems, subsystem))
            continue;
        CallScope scope(*this, subsystem);
        subsystem->Stop();
    }
}

void XRSubsystemManager::DestroyLegacyVRSubsystems()
{
    dynamic_array<XRSubsystem*> legacy(legacyVRSubsystems);
    for (XRSubsystem* subsystem : legacy)
        DestroySubsystem(subsystem);
    legacyVRSubsystems.clear();
}

void XRSubsystemManager::SendDescriptorInfo()
{
    for (const XRSubsystemDescriptor* descriptor : descriptors)
    {
        AnalyticsEventParams payload;
        payload.Add("id", descriptor->id);
        payload.Add("plugin_name", descriptor->plugin->name);
        payload.Add("version", descriptor->plugin->version);
        payload.Add("library_name", descriptor->plugin->libraryName);
        IAnalyticsForwardEvent("xrSubsystemInfo", payload);
    }
}
