#pragma once
// The VR module: which device the player runs with. Its row of the module table publishes the
// VR plug-in interface (VRDeviceRegistry.h) and creates the one VRModule, which builds the
// requested device list (the build's enabledVRDevices, with the "-vrmode" names in front; an
// empty build list is [None]), loads the first requested device that has a definition and
// initialises, publishes it with SetIVRDevice, keeps each device's render and viewport scales
// across reloads, follows the headset's refresh rate and tells scripts of each load. Its hooks:
//
//   before the graphics device ....... CreateDeviceEarly: the first device, not initialised
//   before the first scene ........... EnsureDeviceInitialized
//   XR onEarlyUpdateB ................ Update: quit and pause, status, reloads, activation,
//                                      splash, "InvokeDeviceLoaded"
//   quit / exit play mode ............ StopDevice / ExitPlayMode (unloads)
//   audio configuration .............. ApplyAudioRouting
//   scene loaded (mode 0) ............ ResetInputOnSceneLoad
//
// Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/ModuleDescriptor.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <map>

class VRDevice;
struct VRDeviceDefinition;

extern const ModuleDescriptor kVRModule;

// Each acts once.
void LoadVRModule();
void UnloadVRModule();

class VRModule
{
public:
    struct SavedSettings
    {
        float renderScale;
        float renderViewportScale;
    };
    // Byte-wise, case-sensitive.
    struct NameLess
    {
        bool operator()(const core::string& a, const core::string& b) const
        {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
        }
    };
    typedef std::map<core::string, SavedSettings, NameLess> SettingsMap;

    // Null before CreateVRModule and after DestroyVRModule.
    static VRModule* Get();

    // A reload of names at the next update, starting the device's rendering when activate is
    // set; nothing without a module, refused while the loaded device cannot unload.
    static void RequestLoadDevices(const dynamic_array<core::string>& names, bool activate, bool warnIfAlreadyLoaded);

    static dynamic_array<core::string> GetRequestedDeviceList();
    // Every load starts from no device; "None" ends it with none.
    void LoadDevice(const dynamic_array<core::string>& names, bool initialize);
    void UnloadDevice();
    void EnsureDeviceInitialized();
    void Update();
    // The device's quit request, else its pause handling.
    void CheckQuitAndPause();
    void ExitPlayMode();

    // The module's device when it is the one behind the registry entry (or the shim), else null.
    VRDevice* GetDevice() const;
    const core::string& GetLoadedDeviceName() const { return m_LoadedDeviceName; }
    bool IsDeviceInitialized() const { return m_DeviceInitialized; }
    bool IsDeviceLoadedPending() const { return m_DeviceLoadedPending; }
    bool IsLoadRequested() const { return m_LoadRequested; }
    float GetSavedTargetFrameRate() const { return m_SavedTargetFrameRate; }
    const SettingsMap& GetSavedDeviceSettings() const { return m_SavedDeviceSettings; }

    VRModule();
    ~VRModule();
    VRModule(const VRModule&) = delete;
    VRModule& operator=(const VRModule&) = delete;

private:
    bool ActivateFlag() const { return !m_LoadRequested || m_ActivateAfterLoad; }
    void FinishInitializedLoad(VRDevice& device);

    bool m_LoadRequested = false;
    bool m_ActivateAfterLoad = false;
    dynamic_array<core::string> m_RequestedDevices;
    core::string m_LoadedDeviceName;
    bool m_DeviceInitialized = false;
    bool m_DeviceLoadedPending = false;
    SettingsMap m_SavedDeviceSettings;
    bool m_WarnIfAlreadyLoaded = false;
    float m_SavedTargetFrameRate = 0.0f;
    VRDevice* m_Device = nullptr;
};

// The module's initialisation and clean-up (the module row's load and unload run them).
void CreateVRModule();
void DestroyVRModule();

// The built-in definitions: "None" (both names), admitted only when the build lists it.
void RegisterBuiltinVRDevices();

// "TrelmEngine.XR.XRSettings::get_enabled": the current device's enabled flag; false without one.
bool XRSettingsGetEnabled();
