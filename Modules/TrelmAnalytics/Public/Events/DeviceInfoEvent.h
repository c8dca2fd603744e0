#pragma once
// "deviceInfo" (device flags) in its two shapes: the full report of the device, the application
// and the graphics device, and the advertising pair ("adsid", "ads_tracking") alone. The
// identity part (os, application and engine versions, debug build, VR device) is what the core
// compares between runs; its hash ("device_info_hash", xxHash32) tells a changed device.
// "xrDeviceInfo" reports the active VR device's fields that are set (none without a device).
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace TrelmEngine::Analytics
{
    struct DeviceIdentity
    {
        core::string osVersion;
        core::string appVersion;
        core::string engineVersion;
        bool debugBuild = false;
        core::string vrDeviceName;
        core::string vrDeviceModel;

        // The host's identity now.
        static DeviceIdentity Current();
        // xxHash32 (seed 0x8F37154B) of "%s%s%s%d%d%s%s": os, application, engine, 0, debug, VR
        // name, VR model.
        uint32_t Hash() const;
    };

    // The full shape's device part, in its order; crash reports read the same values.
    struct DeviceFields
    {
        core::string model, deviceName, cpu;
        uint32_t cpuCount = 0, cpuFreq = 0, ram = 0, vram = 0;
        core::string screen, appResolution;
        uint32_t dpi = 0;
        core::string lang;
        uint32_t sensors = 0, flags = 0;
        core::string appName, installMode, installStore, appBuildVersion;
        int32_t gfxDeviceId = 0, gfxVendorId = 0;
        core::string gfxName, gfxVendor, gfxVersion, gfxDriver;
        uint32_t gfxShader = 0, gfxApi = 0, gfxTex = 0, gfxRt = 0, gfxFlags = 0;
        int32_t maxTextureSize = 0;
        uint32_t copyTextureSupport = 0;
        int32_t maxCubemapSize = 0, renderTargetCount = 0;

        // The device, the application and the graphics device now.
        static DeviceFields Current();
    };

    class DeviceInfoEvent : public BaseAnalyticsEvent
    {
    public:
        explicit DeviceInfoEvent(const DeviceIdentity& identity);
        // The advertising shape.
        DeviceInfoEvent(const core::string& adsId, bool adsTracking);

        // Reads the rest of the full shape from the device (the expensive part).
        void FillDevice();
        void WriteFields(JSONWrite& writer) override;

        const DeviceIdentity& GetIdentity() const { return m_Identity; }
        uint32_t GetHash() const { return m_Hash; }
        const dynamic_array<core::string>& GetVRDevices() const { return m_VRDevices; }

    private:
        void WriteDevice(JSONWrite& writer);

        bool m_AdsShape = false;
        core::string m_AdsId;
        bool m_AdsTracking = false;
        DeviceIdentity m_Identity;
        uint32_t m_Hash = 0;
        bool m_ArPluginLoaded = false;
        dynamic_array<core::string> m_VRDevices;
        dynamic_array<core::string> m_BuildTags;
        bool m_Filled = false;
        DeviceFields m_Device;
    };

    // No VR device exists in this player: every field keeps its "none" value, so only the time
    // fields are written.
    class XRDeviceInfoEvent : public BaseAnalyticsEvent
    {
    public:
        XRDeviceInfoEvent();
        void WriteFields(JSONWrite& writer) override;

    private:
        float m_AspectRatio = -1.0f;
        int32_t m_MirrorMode = -1;
        int32_t m_StereoRenderingMode = -1;
    };

    // "%u x %u".
    core::string FormatResolution(uint32_t width, uint32_t height);
    // The version text with the driver text and the one character before it removed, when the
    // driver text is found past position 1.
    core::string GraphicsVersionWithoutDriver(const core::string& version, const core::string& driver);
    // The install mode's name (1..5), "" for others.
    const char* InstallModeName(int32_t mode);
}
