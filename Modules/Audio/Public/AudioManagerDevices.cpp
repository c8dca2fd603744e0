// Output devices, the kit's system events and the configuration-changed notice.
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioConfigurationHooks.h"
#include "Modules/Audio/Public/AudioManagerInternal.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogTiers.h"

#include <atomic>
#include <cstring>

// Switches the output between devices by identifier and passes configuration changes on to engine
// callbacks and the installed hook. AudioSystemEventCallback finds the manager through
// s_SystemOwner and hands the kit's event to OnSystemCallback. A device-list event there goes
// through SelectOutputDevice and leaves flags behind: a pending notice on success, a requested
// reset on failure. NotifyConfigurationChanged later turns the pending flags into one notice.
#define TRELM_LOG_SOURCE "Modules/Audio/Public/AudioManager"

namespace
{
    constexpr int kMaxNotifyDepth = 2;

    std::atomic<AudioManager*> s_SystemOwner { nullptr };
    AudioConfigurationHooks s_ConfigurationHooks;

    DeviceId ToDeviceId(const AudioKit::Guid& guid)
    {
        DeviceId id;
        std::memcpy(id.bytes, guid.bytes, sizeof(id.bytes));
        return id;
    }
}

void SetAudioSystemOwner(AudioManager* manager)
{
    s_SystemOwner.store(manager);
}

// Clears the owner only while it is still this manager: if B has taken over from A, a late clear
// for A leaves B in place.
void ClearAudioSystemOwner(AudioManager* manager)
{
    // A failed exchange overwrites its expected value, so a local copy takes that write.
    AudioManager* expected = manager;
    s_SystemOwner.compare_exchange_strong(expected, nullptr);
}

AudioKit::Result AudioSystemEventCallback(AudioKit::System* system, int32_t type, void* data1, void* data2)
{
    AudioManager* owner = s_SystemOwner.load();
    // Events of a system that is not the owner's current one are answered ResultOk and dropped.
    if (owner == nullptr || owner->GetFMODSystem() != system)
        return AudioKit::ResultOk;
    return owner->OnSystemCallback(system, type, data1, data2);
}

void SetAudioConfigurationHooks(const AudioConfigurationHooks& hooks)
{
    s_ConfigurationHooks = hooks;
}

// A null or zero identifier means driver 0. Otherwise the drivers are searched for the identifier,
// since a device's index can shift when the list changes.
bool AudioManager::SelectOutputDevice(const DeviceId* id)
{
    if (m_FMODSystem == nullptr)
        return false;
    if (id == nullptr || id->IsZero())
    {
        m_CurrentDevice = DeviceId();
        return m_FMODSystem->SetDriver(0) == AudioKit::ResultOk;
    }
    int count = 0;
    int current = -1;
    if (m_FMODSystem->GetNumDrivers(&count) != AudioKit::ResultOk || m_FMODSystem->GetDriver(&current) != AudioKit::ResultOk)
        return false;
    char name[64];
    AudioKit::Guid guid;
    // The device is already in use: no SetDriver, and no notice is marked as due.
    if (m_FMODSystem->GetDriverInfo(current, name, sizeof(name), &guid) == AudioKit::ResultOk && ToDeviceId(guid) == *id)
        return true;
    for (int i = 0; i < count; ++i)
    {
        if (m_FMODSystem->GetDriverInfo(i, name, sizeof(name), &guid) != AudioKit::ResultOk || !(ToDeviceId(guid) == *id))
            continue;
        const AudioKit::Result selected = m_FMODSystem->SetDriver(i);
        if (selected == AudioKit::ResultOk)
        {
            m_ConfigChangedPending = true;
            m_DeviceWasChanged = true;
            m_CurrentDevice = *id;
            return true;
        }
        // The device was found but could not start, so the driver in use before is selected again
        // and m_CurrentDevice stays as it was.
        if (selected == AudioKit::ResultOutputInit)
        {
            m_FMODSystem->SetDriver(current);
            return false;
        }
    }
    return false;
}

void AudioManager::SetRequestedOutputDevice(const DeviceId* id)
{
    m_RequestedDevice = id != nullptr ? *id : DeviceId();
}

AudioKit::Result AudioManager::OnSystemCallback(AudioKit::System* system, int32_t type, void* data1, void* data2)
{
    switch (type)
    {
    case AudioKit::SystemDeviceListChanged:
    {
        int count = 0;
        const AudioKit::Result result = system->GetNumDrivers(&count);
        if (result != AudioKit::ResultOk)
            return result;
        // With no drivers left there is nothing to select; the current device is kept.
        if (count == 0)
            return AudioKit::ResultOk;
        if (SelectOutputDevice(&m_CurrentDevice))
        {
            // Set here as well, because SelectOutputDevice can succeed without marking a notice,
            // as it does for driver 0.
            m_ConfigChangedPending = true;
            m_DeviceWasChanged = true;
        }
        else
        {
            TRELM_WARNING_OBJECT(GetInstanceID(),
                "Default audio device was changed, but the audio system failed to initialize it. Attempting to reset sound system.");
            m_ResetRequested = true;
        }
        return AudioKit::ResultOk;
    }
    case 7:
        return data2 != nullptr ? AudioKit::ResultInvalidParam : AudioKit::ResultOk;
    case AudioKit::SystemMixBegin:
        // data2 carries the number itself in the pointer's bits; it is not an address to read.
        BeginGraphMix(uint32_t(reinterpret_cast<uintptr_t>(data2)));
        return AudioKit::ResultOk;
    case AudioKit::SystemMixEnd:
        ReadGraphMix(static_cast<float*>(data1), uint32_t(reinterpret_cast<uintptr_t>(data2)));
        return AudioKit::ResultOk;
    case AudioKit::SystemUnitSilenced:
        // The kit names each failing unit once; its blocks are silence, the rest plays on.
        TRELM_WARNING_OBJECT(GetInstanceID(), "Audio effect \"%s\" was silenced: its output was not finite or it failed (%s)",
            data1 != nullptr ? static_cast<const char*>(data1) : "", AudioKit::ResultText(int32_t(reinterpret_cast<intptr_t>(data2))));
        return AudioKit::ResultOk;
    default:
        return AudioKit::ResultOk;
    }
}

void AudioManager::NotifyConfigurationChanged()
{
    if (!m_ConfigChangedPending)
        return;
    // Both flags are taken and cleared before the calls, so a reload made inside a callback can
    // mark a notice of its own.
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    m_ConfigChangedPending = false;
    // Kept in a local because the members cannot be read once a callback has destroyed the
    // manager.
    const int32_t instanceID = GetInstanceID();
    // The old depth is compared: notices at depth 0 and 1 are delivered, one at depth 2 is
    // refused.
    if (m_NotifyDepth++ < kMaxNotifyDepth)
    {
        GlobalCallbacks::Get().AudioConfigurationChanged().Invoke();
        // A callback may have destroyed the manager.
        if (!Object::IsRegistered(instanceID, this))
            return;
        if (auto* changed = s_ConfigurationHooks.configurationChanged)
        {
            changed(deviceWasChanged);
            if (!Object::IsRegistered(instanceID, this))
                return;
        }
    }
    else
    {
        TRELM_ERROR_OBJECT(instanceID,
            "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted after two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to device changes.");
    }
    // Also undoes the increment of a refused notice; the early returns skip it because the manager
    // is gone.
    --m_NotifyDepth;
}
