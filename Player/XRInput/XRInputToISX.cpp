#include "Player/XRInput/XRInputToISX.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRegistry.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <cstring>

namespace
{
    XRInputToISX* s_Bridge = nullptr;

    bool PlayerSettingEnabled()
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        return settings != nullptr && settings->enableNativePlatformBackendsForNewInputSystem;
    }

    bool (*s_BackendsEnabled)() = &PlayerSettingEnabled;

    bool BackendsEnabled()
    {
        return s_BackendsEnabled();
    }

    struct UsageRecord
    {
        core::string content{kMemTempAlloc};
        uint32_t id = 0;
        static const char* GetTypeString() { return "UsageHint"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(content, "content");
            transfer.Transfer(id, "id");
        }
    };

    struct FeatureRecord
    {
        core::string name{kMemTempAlloc};
        dynamic_array<UsageRecord> usageHints{kMemTempAlloc};
        int32_t featureType = 0;
        uint32_t customSize = 0;
        static const char* GetTypeString() { return "InputFeature"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "name");
            transfer.Transfer(usageHints, "usageHints");
            transfer.Transfer(featureType, "featureType");
            transfer.Transfer(customSize, "customSize");
        }
    };

    struct Capabilities
    {
        core::string deviceName{kMemTempAlloc};
        core::string manufacturer{kMemTempAlloc};
        core::string serialNumber{kMemTempAlloc};
        int32_t deviceRole = 0;
        uint64_t deviceId = 0;
        dynamic_array<FeatureRecord> inputFeatures{kMemTempAlloc};
        static const char* GetTypeString() { return "XRInputCapabilities"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(deviceName, "deviceName");
            transfer.Transfer(manufacturer, "manufacturer");
            transfer.Transfer(serialNumber, "serialNumber");
            transfer.Transfer(deviceRole, "deviceRole");
            transfer.Transfer(deviceId, "deviceId");
            transfer.Transfer(inputFeatures, "inputFeatures");
        }
    };

    struct Description
    {
        core::string interfaceName{"XRInputV1", kMemTempAlloc};
        core::string type{kMemTempAlloc};
        core::string product{kMemTempAlloc};
        core::string manufacturer{kMemTempAlloc};
        core::string serial{kMemTempAlloc};
        core::string version{kMemTempAlloc};
        core::string capabilities{kMemTempAlloc};
        static const char* GetTypeString() { return "InputDeviceDescription"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(interfaceName, "interface");
            transfer.Transfer(type, "type");
            transfer.Transfer(product, "product");
            transfer.Transfer(manufacturer, "manufacturer");
            transfer.Transfer(serial, "serial");
            transfer.Transfer(version, "version");
            transfer.Transfer(capabilities, "capabilities");
        }
    };

    template<class Record>
    core::string ToText(Record& record)
    {
        JSONWrite writer(0);
        record.Transfer(writer);
        core::string text(kMemVR);
        writer.OutputToString(text, false);
        return text;
    }

    void Copy(core::string& to, const core::string& from)
    {
        to.assign(from.c_str(), from.size());
    }
}

core::string XRToISXDevice::BuildDescription(const TrelmXRInputDeviceDefinition& definition)
{
    Capabilities capabilities;
    Copy(capabilities.deviceName, definition.deviceName);
    Copy(capabilities.manufacturer, definition.manufacturer);
    Copy(capabilities.serialNumber, definition.serialNumber);
    capabilities.deviceRole = definition.deviceRole;
    capabilities.deviceId = definition.deviceId;
    for (const XRInputFeature& feature : definition.inputFeatures)
    {
        FeatureRecord& record = capabilities.inputFeatures.emplace_back();
        Copy(record.name, feature.name);
        for (const XRInputFeatureUsage& usage : feature.usageHints)
        {
            UsageRecord& hint = record.usageHints.emplace_back();
            Copy(hint.content, usage.name);
            hint.id = usage.id;
        }
        record.featureType = feature.featureType;
        record.customSize = feature.customSize;
    }
    Description description;
    Copy(description.product, definition.deviceName);
    Copy(description.manufacturer, definition.manufacturer);
    Copy(description.serial, definition.serialNumber);
    description.capabilities = ToText(capabilities);
    return ToText(description);
}

XRToISXDevice::XRToISXDevice(TrelmXRInputDeviceDefinition& device)
    : xrDeviceId(device.deviceId), definition(&device)
{
    Copy(serialNumber, device.serialNumber);
    // The event's 16-bit size field bounds what one event carries: a larger state is never sent
    // (the header alone matches no state size).
    uint32_t payload = device.state.GetBufferSize();
    if (kHeaderSize + payload > 0xFFFFu)
        payload = 0;
    stateEvent.resize_initialized(kHeaderSize + payload, 0);
    const uint32_t type = kStateEventType;
    const uint16_t size = uint16_t(kHeaderSize + payload);
    const uint32_t format = kStateFormat;
    memcpy(stateEvent.data(), &type, 4);
    memcpy(stateEvent.data() + 4, &size, 2);
    memcpy(stateEvent.data() + 20, &format, 4);
    const core::string text = BuildDescription(device);
    inputSystemDeviceId = NativeInputSystem::RegisterDevice(text.c_str(), this);
    const uint16_t id = uint16_t(inputSystemDeviceId);
    memcpy(stateEvent.data() + 6, &id, 2);
}

XRToISXDevice::~XRToISXDevice()
{
    NativeInputSystem::RemoveDevice(inputSystemDeviceId, -1.0);
}

void XRToISXDevice::Queue()
{
    const double now = NativeInputSystem::GetHighPrecisionTime();
    memcpy(stateEvent.data() + 12, &now, 8);
    NativeInputSystem::QueueEvent(stateEvent.data());
}

void XRToISXDevice::SendIfChanged()
{
    const uint32_t n = definition->state.GetBufferSize();
    // A state that changed size after connection is not sent until the device reconnects.
    if (kHeaderSize + size_t(n) != stateEvent.size() || n == 0 || definition->state.GetBuffer() == nullptr)
        return;
    uint8_t* payload = stateEvent.data() + kHeaderSize;
    if (memcmp(payload, definition->state.GetBuffer(), n) == 0)
        return;
    memcpy(payload, definition->state.GetBuffer(), n);
    Queue();
}

int64_t XRToISXDevice::DeviceCommand(uint32_t code, void* data, int32_t size)
{
    if (code == kQueryRunInBackground)
    {
        if (size != 1 || data == nullptr)
            return -1;
        *static_cast<uint8_t*>(data) = 1;
        return 1;
    }
    if (code == kSync)
    {
        Queue();
        return 1;
    }
    if (size < 0)
        return -1;
    return XRInputDeviceRegistry::Get().DeviceCommand(code, xrDeviceId, data, uint32_t(size)) ? 1 : -1;
}

void XRInputToISX::SetBackendsEnabledQuery(bool (*query)())
{
    s_BackendsEnabled = query != nullptr ? query : &PlayerSettingEnabled;
}

XRInputToISX& XRInputToISX::Get()
{
    if (s_Bridge == nullptr)
        s_Bridge = TRELM_NEW(XRInputToISX, kMemVR)();
    return *s_Bridge;
}

XRInputToISX* XRInputToISX::GetIfCreated()
{
    return s_Bridge;
}

void XRInputToISX::Destroy()
{
    XRInputToISX* bridge = s_Bridge;
    s_Bridge = nullptr;
    TRELM_DELETE(bridge, kMemVR);
}

XRInputToISX::XRInputToISX()
    : devices(kMemVR)
{
    ReplayConnectedDevices();
}

XRInputToISX::~XRInputToISX()
{
    for (XRToISXDevice* device : devices)
        TRELM_DELETE(device, kMemVR);
}

void XRInputToISX::OnDeviceConnected(TrelmXRInputDeviceDefinition* definition)
{
    if (definition == nullptr || !BackendsEnabled())
        return;
    for (const XRToISXDevice* device : devices)
        if (device->xrDeviceId == definition->deviceId && device->serialNumber == definition->serialNumber)
            return;
    devices.push_back(TRELM_NEW(XRToISXDevice, kMemVR)(*definition));
}

void XRInputToISX::OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition)
{
    if (definition == nullptr)
        return;
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i]->xrDeviceId == definition->deviceId && devices[i]->serialNumber == definition->serialNumber)
        {
            XRToISXDevice* device = devices[i];
            devices.erase(devices.begin() + i);
            TRELM_DELETE(device, kMemVR);
            return;
        }
}

void XRInputToISX::OnUpdate(uint32_t)
{
    for (XRToISXDevice* device : devices)
        device->SendIfChanged();
}
