/*
 * Turns a list of device names into at most one headset device and keeps it in step with the
 * player. The constructor hangs free functions on engine callback lists; they look up the module
 * through s_Module, or the device through the registry, so the lists hold no module pointer. A
 * load goes from the requested names through the definition lookup to SetIVRDevice and Initialize,
 * while RequestLoadDevices only notes its names for the next Update. Device calls can re-enter the
 * module, so m_Device is cleared before a shutdown, and s_Module or a device serial is checked
 * before a step goes on.
 */
#include "Modules/VR/VRModule.h"

#include "Modules/VR/Daydream/VRDaydream.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/Vuforia/VRVuforia.h"
#include "Modules/VR/VRScriptingClasses.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/Utilities/Argv.h"

#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/VR/VRModule"

namespace
{
    bool s_Loaded = false;
    VRModule* s_Module = nullptr;

    // Lowers only the ASCII letters, 'T' (84) to 't' (116); other bytes pass unchanged. It serves
    // the already-loaded warning, where "test" and "Test" must match.
    core::string Lower(const core::string& text)
    {
        core::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
        return lower;
    }

    core::string DefinitionName(const VRDeviceDefinition& definition)
    {
        // A name may fill the whole fixed-size field without a terminating zero, so the length is
        // capped at kNameLength.
        return core::string(definition.deviceName, strnlen(definition.deviceName, VRDeviceDefinition::kNameLength));
    }

    // The hooks: each does nothing without the module, or without a device where it needs one.
    void CreateDeviceEarly()
    {
        if (s_Module == nullptr)
            return;
        RegisterBuiltinVRDevices();
        s_Module->LoadDevice(VRModule::GetRequestedDeviceList(), false);
    }

    void StopDevice()
    {
        if (IVRDevice* device = GetIVRDevice())
            device->StopRenderingIfActive();
    }

    void EnsureDeviceInitialized()
    {
        if (s_Module != nullptr)
            s_Module->EnsureDeviceInitialized();
    }

    void ExitPlayMode()
    {
        if (s_Module != nullptr)
            s_Module->ExitPlayMode();
    }

    void CheckQuitAndPause()
    {
        if (s_Module != nullptr)
            s_Module->CheckQuitAndPause();
    }

    void ApplyAudioRouting()
    {
        // GetDevice and not GetIVRDevice: a device that replaced the module's own in the registry
        // gets no audio routing.
        if (s_Module != nullptr)
            if (VRDevice* device = s_Module->GetDevice())
                device->ApplyAudioDevices();
    }

    void RequestPendingStartEvent()
    {
        if (s_Module != nullptr)
            if (VRDevice* device = s_Module->GetDevice())
                device->SetPendingStartEvent();
    }

    void Update()
    {
        if (s_Module != nullptr)
            s_Module->Update();
    }

    void ResetInputOnSceneLoad(int32_t, AwakeFromLoadQueue&, int mode)
    {
        if (mode != 0 || s_Module == nullptr)
            return;
        if (VRDevice* device = s_Module->GetDevice())
            device->ResetInput();
    }
}

namespace
{
// The device's own pause requests go to the player.
void TakePlayerCalls(const ModulePlayerCalls& calls)
{
    VRDevice::SetPauseStateSetter(calls.setPause);
}
} // namespace

const ModuleDescriptor kVRModule = {.name = "VR",
                                    .linkedRank = 20,
                                    .load = &LoadVRModule,
                                    .unload = &UnloadVRModule,
                                    .playerStarted = &TakePlayerCalls};

void LoadVRModule()
{
    if (s_Loaded)
        return;
    s_Loaded = true;
    PublishVRPluginInterface();
    CreateVRModule();
}

void UnloadVRModule()
{
    if (!s_Loaded)
        return;
    s_Loaded = false;
    DestroyVRModule();
}

void CreateVRModule()
{
    if (s_Module == nullptr)
        s_Module = TRELM_NEW(VRModule, kMemVR)();
}

void DestroyVRModule()
{
    VRModule* module = s_Module;
    if (module == nullptr)
        return;
    TRELM_DELETE(module, kMemVR);
    s_Module = nullptr;
}

VRModule* VRModule::Get()
{
    return s_Module;
}

// "None" needs a definition like a real device: LoadDevice skips a name it cannot find and goes on
// to the next, so only a registered "None" can end a load early. The zeroed struct leaves the
// fields other than the two names without a value.
void RegisterBuiltinVRDevices()
{
    VRDeviceDefinition none;
    memset(&none, 0, sizeof(none));
    strcpy(none.deviceName, "None");
    strcpy(none.deviceAlias, "None");
    GetVRPluginInterface().RegisterVRDeviceDefinition(&none);
    RegisterCardboardDevice();
    RegisterVuforiaDevice();
}

bool XRSettingsGetEnabled()
{
    const IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->IsEnabled();
}

// The IsRegistered checks keep a hook from being listed twice. The leading :: picks the free
// functions; inside the class the bare names mean the member functions, which need an object and
// cannot go on these lists.
VRModule::VRModule() : m_RequestedDevices(kMemVR), m_LoadedDeviceName("None")
{
    GlobalCallbacks& lists = GlobalCallbacks::Get();
    if (!lists.BeforeGfxDeviceCreation().IsRegistered(&CreateDeviceEarly))
        lists.BeforeGfxDeviceCreation().Register(&CreateDeviceEarly);
    if (!lists.BeforePlayerQuit().IsRegistered(&StopDevice))
        lists.BeforePlayerQuit().Register(&StopDevice);
    if (!lists.UnraisedEvent40().IsRegistered(&::EnsureDeviceInitialized))
        lists.UnraisedEvent40().Register(&::EnsureDeviceInitialized);
    if (!lists.BeforeFirstSceneLoad().IsRegistered(&::EnsureDeviceInitialized))
        lists.BeforeFirstSceneLoad().Register(&::EnsureDeviceInitialized);
    if (!lists.ExitPlayMode().IsRegistered(&::ExitPlayMode))
        lists.ExitPlayMode().Register(&::ExitPlayMode);
    // List 37 is the animation module's "loaded" event here: raised once, before any device.
    if (!lists.AnimationModuleLoaded().IsRegistered(&::CheckQuitAndPause))
        lists.AnimationModuleLoaded().Register(&::CheckQuitAndPause);
    if (!lists.AudioConfigurationChanged().IsRegistered(&ApplyAudioRouting))
        lists.AudioConfigurationChanged().Register(&ApplyAudioRouting);
    if (!lists.UnraisedEvent71().IsRegistered(&RequestPendingStartEvent))
        lists.UnraisedEvent71().Register(&RequestPendingStartEvent);
    XRFrameHooks::Get().onEarlyUpdateB.Register(&::Update);
    lists.AfterSceneAwake().Register(&ResetInputOnSceneLoad);
}

// Takes every hook off before the unload, so no list can reach a module that is being destroyed.
// The unload comes last, while the members it uses still exist.
VRModule::~VRModule()
{
    GlobalCallbacks& lists = GlobalCallbacks::Get();
    lists.BeforeGfxDeviceCreation().Unregister(&CreateDeviceEarly);
    lists.BeforePlayerQuit().Unregister(&StopDevice);
    lists.UnraisedEvent40().Unregister(&::EnsureDeviceInitialized);
    lists.BeforeFirstSceneLoad().Unregister(&::EnsureDeviceInitialized);
    lists.ExitPlayMode().Unregister(&::ExitPlayMode);
    lists.AnimationModuleLoaded().Unregister(&::CheckQuitAndPause);
    lists.AudioConfigurationChanged().Unregister(&ApplyAudioRouting);
    lists.UnraisedEvent71().Unregister(&RequestPendingStartEvent);
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
        hooks->onEarlyUpdateB.Unregister(&::Update);
    lists.AfterSceneAwake().Unregister(&ResetInputOnSceneLoad);
    UnloadDevice();
}

VRDevice* VRModule::GetDevice() const
{
    // The pointer alone is not enough: once the registry holds some other device the answer is
    // null even while m_Device is set, which is how UnloadDevice tells the two cases apart.
    return m_Device != nullptr && GetEffectiveVRDevice() == m_Device ? m_Device : nullptr;
}

void VRModule::RequestLoadDevices(const dynamic_array<core::string>& names, bool activate, bool warnIfAlreadyLoaded)
{
    VRModule* module = s_Module;
    if (module == nullptr)
        return;
    if (const IVRDevice* device = GetIVRDevice(); device != nullptr && device->CannotUnload())
    {
        TRELM_WARNING("VRDevice %s cannot be unloaded on this platform. Requested VRDevice %s will not be loaded.", module->m_LoadedDeviceName.c_str(),
                      names.empty() ? "" : names[0].c_str());
        return;
    }
    // Nothing is loaded here. A second request before the next Update replaces the first, names
    // and flags together.
    module->m_LoadRequested = true;
    module->m_RequestedDevices = names;
    module->m_ActivateAfterLoad = activate;
    module->m_WarnIfAlreadyLoaded = warnIfAlreadyLoaded;
}

dynamic_array<core::string> VRModule::GetRequestedDeviceList()
{
    dynamic_array<core::string> names(kMemVR);
    if (const BuildSettings* build = GetBuildSettingsPtr())
        names = build->enabledVRDevices;
    // An empty build list ends here, so -vrmode cannot turn on a device in a build that lists
    // none.
    if (names.empty())
    {
        names.push_back(core::string("None"));
        return names;
    }
    if (!HasArgument("vrmode"))
        return names;
    const char* value = GetFirstArgumentValue("vrmode");
    if (value == nullptr || value[0] == '\0')
        return names;
    dynamic_array<core::string> requested(kMemVR);
    // Splits at each comma without trimming: "Vuforia,None" gives two names, and with a build list
    // of [cardboard] the result is [Vuforia, None, cardboard]. "A,,B" gives an empty name in the
    // middle. Duplicates are kept.
    for (const char* start = value;;)
    {
        const char* comma = strchr(start, ',');
        requested.push_back(core::string(start, comma != nullptr ? size_t(comma - start) : strlen(start)));
        if (comma == nullptr)
            break;
        start = comma + 1;
    }
    for (const core::string& name : names)
        requested.push_back(name);
    return requested;
}

// Tries the names in order and stops at the first that yields a device, or at None. With [Missing,
// Test, Second], Missing has no definition and is skipped; if Test fails to initialise, it is shut
// down and freed before Second is tried. With initialize false the first real device that has a
// definition is taken, since nothing is run that could fail.
void VRModule::LoadDevice(const dynamic_array<core::string>& names, bool initialize)
{
    // Read before UnloadDevice resets it to "None"; the warning below compares against it.
    const core::string previous = m_LoadedDeviceName;
    UnloadDevice();
    // A copy: the list may be the module's own request, which a device's callback may replace.
    const dynamic_array<core::string> list = names;
    for (const core::string& name : list)
    {
        const VRDeviceDefinition* definition = FindVRDeviceDefinition(name.c_str());
        if (definition == nullptr)
            continue;
        if (strncmp(definition->deviceName, "None", VRDeviceDefinition::kNameLength) == 0)
        {
            m_LoadedDeviceName = DefinitionName(*definition);
            m_DeviceInitialized = false;
            break;
        }
        // Looked up by the name as requested, byte for byte, while UnloadDevice saves under the
        // device's own name: a request for "test" misses what was saved for "Test" and leaves the
        // new device's scales as they are.
        const auto saved = m_SavedDeviceSettings.find(name);
        const bool hasSaved = saved != m_SavedDeviceSettings.end();
        const SavedSettings settings = hasSaved ? saved->second : SavedSettings{};
        if (m_WarnIfAlreadyLoaded && !name.empty() && Lower(name) == Lower(previous))
            TRELM_WARNING("Invalid request to load VR Device %s that is already loaded. This might cause the device to unload on some device configurations.", name.c_str());
        VRDevice* device = TRELM_NEW(VRDevice, kMemVR)(definition);
        // Taken now because the pointer may dangle after a failed Initialize; the serial can be
        // checked without touching the device.
        const uint64_t serial = device->GetSerial();
        // Published before Initialize, so that a callback made during it finds this device through
        // GetDevice.
        m_Device = device;
        SetIVRDevice(device);
        if (initialize && !device->Initialize(ActivateFlag()))
        {
            // The plug-in's callbacks may have unloaded the device or destroyed the module.
            if (!VRDevice::IsLive(serial) || s_Module != this)
                return;
            // Cleared before Shutdown: an UnloadDevice from one of its callbacks then finds
            // nothing owned and cannot free the device a second time.
            m_Device = nullptr;
            device->Shutdown();
            if (GetEffectiveVRDevice() == device)
                SetIVRDevice(nullptr);
            TRELM_DELETE(device, kMemVR);
            if (s_Module != this)
                return;
            continue;
        }
        m_LoadedDeviceName = DefinitionName(*definition);
        m_DeviceInitialized = initialize;
        m_DeviceLoadedPending = true;
        if (hasSaved)
        {
            device->SetRenderScale(settings.renderScale);
            device->SetRenderViewportScale(settings.renderViewportScale);
        }
        if (initialize)
            FinishInitializedLoad(*device);
        break;
    }
    m_WarnIfAlreadyLoaded = false;
}

// The application's frame rate follows the headset's, when it has one (a device that does not
// render reads 0, which would stop the application's own pacing); the success line.
void VRModule::FinishInitializedLoad(VRDevice& device)
{
    // Must be read before the headset's rate replaces it, as UnloadDevice puts it back. With a
    // rate of -1 and a 90 Hz headset, -1 is saved and 90 set.
    m_SavedTargetFrameRate = float(GetTargetFrameRate());
    if (const int refreshRate = int(device.GetRefreshRate()); refreshRate > 0)
        SetTargetFrameRate(refreshRate);
    printf_console("[VRDevice] Successfully created device %s.\n", m_LoadedDeviceName.c_str());
}

void VRModule::UnloadDevice()
{
    m_LoadedDeviceName = "None";
    m_DeviceInitialized = false;
    m_DeviceLoadedPending = false;
    // Asked before m_Device is cleared, since GetDevice compares the registry's device with that
    // member.
    VRDevice* device = GetDevice();
    // Taken out first: the hooks find no device while its shutdown calls out.
    VRDevice* owned = m_Device;
    m_Device = nullptr;
    if (device == nullptr)
    {
        // Not behind the registry any more (a plug-in or a test replaced it): still ours to free.
        if (owned != nullptr)
            TRELM_DELETE(owned, kMemVR);
        return;
    }
    // Read while the device still exists. An older entry is overwritten, so a name keeps the
    // scales of its last unload.
    m_SavedDeviceSettings[device->GetDeviceName()] = SavedSettings{device->GetRenderScale(), device->GetRenderViewportScale()};
    // A local copy, because callbacks during Shutdown may destroy the module: from that call on,
    // nothing here touches a member.
    const float savedTargetFrameRate = m_SavedTargetFrameRate;
    device->Shutdown();
    // The registry holds it, or the device shim standing for it: either way no device now.
    if (GetEffectiveVRDevice() == device)
        SetIVRDevice(nullptr);
    SetTargetFrameRate(int(savedTargetFrameRate));
    TRELM_DELETE(device, kMemVR);
}

// Settles on the first requested name. For [Missing, Test] the early load gives Test, which
// differs from Missing, so it is unloaded and the whole list is tried again, this time with
// initialisation. An early device whose name matches is initialised in place.
void VRModule::EnsureDeviceInitialized()
{
    const dynamic_array<core::string> requested = GetRequestedDeviceList();
    if (VRDevice* device = GetDevice(); device != nullptr && (requested.empty() || device->GetDeviceName() != requested[0]))
        UnloadDevice();
    if (m_DeviceInitialized)
        return;
    if (VRDevice* device = GetDevice())
    {
        const bool initialized = device->Initialize(ActivateFlag());
        if (s_Module != this)
            return;
        m_DeviceInitialized = initialized;
        // The early device's load completes as a load that initialises does.
        if (initialized && GetDevice() == device)
            FinishInitializedLoad(*device);
        if (initialized)
            return;
    }
    // Reached without an early device or with one that failed to initialise; LoadDevice begins by
    // unloading the latter.
    LoadDevice(requested, true);
}

void VRModule::ExitPlayMode()
{
    // Drops a pending request as well, or the next Update would load a device again.
    m_LoadRequested = false;
    m_ActivateAfterLoad = false;
    UnloadDevice();
}

void VRModule::CheckQuitAndPause()
{
    VRDevice* device = GetDevice();
    if (device == nullptr)
        return;
    if (!device->ShouldQuit())
        device->HandlePause();
    else if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication(0);
}

void VRModule::Update()
{
    // Each step may reach the plug-in, whose callbacks may unload the device or the module: the
    // device is looked up again after every call out.
    CheckQuitAndPause();
    if (s_Module != this)
        return;
    if (VRDevice* device = GetDevice())
        device->UpdateStatus();
    if (s_Module != this)
        return;
    if (m_LoadRequested)
    {
        // The load reads the activate flag while the request still counts; a request its
        // callbacks make is dropped with it.
        if (IsGfxDeviceValid() && GetGfxDevice().GetRenderer() != GfxDeviceRenderer::kNull)
        {
            const dynamic_array<core::string> names = m_RequestedDevices;
            LoadDevice(names, true);
            if (s_Module != this)
                return;
        }
        // Cleared even when the null renderer kept the load from running: such a request is not
        // retried.
        m_LoadRequested = false;
    }
    // The flag stays set until the device reports itself active, so a start that does not take
    // effect at once is tried again on the next update.
    if (m_ActivateAfterLoad)
        if (VRDevice* device = GetDevice())
        {
            if (!device->IsActive())
                device->StartRendering();
            if (s_Module != this)
                return;
            if ((device = GetDevice()) != nullptr && device->IsActive())
                m_ActivateAfterLoad = false;
        }
    if (IVRDevice* current = GetIVRDevice())
    {
        current->UpdateSplash();
        // s_Module is tested first: if UpdateSplash led to the module's destruction, reading the
        // member would touch freed memory.
        if (s_Module == this && m_DeviceLoadedPending)
        {
            // Cleared before the call, so a load made during it keeps its own pending flag and is
            // reported at a later update.
            m_DeviceLoadedPending = false;
            InvokeVRDeviceLoaded(m_LoadedDeviceName);
        }
    }
}
