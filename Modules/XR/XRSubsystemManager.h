#pragma once
// XRSubsystemManager: the one owner of the XR subsystem kinds (their prototype descriptors), the
// plug-in manifests, the descriptors they declare and the live subsystems. Made on first use.
// Plug-in code reaches it only through XRRegisterLifecycleProvider (every kind's interface), and
// its callbacks may destroy subsystems: an instance asked to go while the manager is calling it
// goes when that call returns, and loops over the instances re-check each before calling it.
// Main thread only.
//
//   Kinds ........... RegisterKind, GetKinds
//   Plug-ins ........ ReloadPlugins, UnloadPlugins, AcceptPlugin (the scan), GetPlugins
//   Descriptors ..... GetDescriptors, GetManagedProviderDescriptors, RegisterLifecycleProvider
//   Subsystems ...... CreateSubsystem, DestroySubsystem, DestroyAllSubsystems, GetSubsystems
//   Legacy VR ....... HasDisplayDescriptors, Create/Start/Stop/DestroyLegacyVRSubsystems
//   Script side ..... RebuildManagedDescriptors

#include "Modules/XR/XRLifecycle.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class XRJsonObject;
class XRSubsystem;
class XRSubsystemDescriptor;
struct XRPluginManifest;

class XRSubsystemManager
{
public:
    static XRSubsystemManager& Get();
    static XRSubsystemManager* GetIfCreated();
    // Everything destroyed: subsystems, plug-ins, kinds.
    static void Destroy();

    // Takes ownership of a kind's prototype; kinds keep their registration order.
    void RegisterKind(XRSubsystemDescriptor* prototype);
    const dynamic_array<XRSubsystemDescriptor*>& GetKinds() const { return kinds; }

    // Every kind publishes its interface again, then ReloadPlugins (the before-graphics event).
    void PublishInterfacesAndReload();
    // Live subsystems and plug-ins go; the manifests under the data folder are read again.
    void ReloadPlugins();
    void UnloadPlugins();
    // The folder the scan reads ("<bundle>/Data" unless set; tests set their own). Empty: default.
    void SetDataFolder(const char* folder);
    // One manifest of the scan: kept, and its kinds' descriptors accepted (the record is owned).
    void AcceptPlugin(XRPluginManifest* record, const char* text);

    int32_t RegisterLifecycleProvider(const char* pluginName, const char* id, const XRLifecycleProvider* provider);

    // The descriptor's live instance, made and initialised when there is none; null on failure.
    XRSubsystem* CreateSubsystem(XRSubsystemDescriptor* descriptor);
    void DestroySubsystem(XRSubsystem* subsystem);
    void DestroyAllSubsystems();

    void RebuildManagedDescriptors();

    bool HasDisplayDescriptors() const { return hasDisplayDescriptors; }
    // The mask of kinds created for the device: at most one subsystem per kind bit, from the
    // descriptors that override legacy VR and whose id contains the device name.
    uint32_t CreateLegacyVRSubsystems(const char* deviceName, uint32_t kindMask);
    bool StartLegacyVRSubsystems();
    void StopLegacyVRSubsystems();
    void DestroyLegacyVRSubsystems();

    const dynamic_array<XRPluginManifest*>& GetPlugins() const { return plugins; }
    const dynamic_array<XRSubsystemDescriptor*>& GetDescriptors() const { return descriptors; }
    const dynamic_array<XRSubsystemDescriptor*>& GetManagedProviderDescriptors() const { return managedProviderDescriptors; }
    const dynamic_array<XRSubsystem*>& GetSubsystems() const { return subsystems; }
    const dynamic_array<XRSubsystem*>& GetLegacyVRSubsystems() const { return legacyVRSubsystems; }

    XRSubsystemManager();
    ~XRSubsystemManager();
    XRSubsystemManager(const XRSubsystemManager&) = delete;
    XRSubsystemManager& operator=(const XRSubsystemManager&) = delete;

private:
    struct CallScope;
    bool IsLive(const XRSubsystem* subsystem) const;
    // Unlinks the instance from both lists and frees it (later, while a call into it runs).
    void Release(XRSubsystem* subsystem);
    void SendDescriptorInfo();

    dynamic_array<XRPluginManifest*> plugins;
    dynamic_array<XRSubsystemDescriptor*> kinds;
    dynamic_array<XRJsonObject*> descriptorLists;
    dynamic_array<XRSubsystemDescriptor*> descriptors;
    dynamic_array<XRSubsystemDescriptor*> managedProviderDescriptors;
    dynamic_array<XRSubsystem*> subsystems;
    dynamic_array<XRSubsystem*> legacyVRSubsystems;
    bool hasDisplayDescriptors = false;
    core::string m_DataFolder;
    // Calls into plug-in code under way: the plug-ins and descriptors stay while any runs.
    int m_PluginCallDepth = 0;
};
