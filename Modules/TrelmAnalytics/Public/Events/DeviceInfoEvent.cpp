#include "Modules/TrelmAnalytics/Public/Events/DeviceInfoEvent.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlatformIdentity.h"

#include <xxhash.h>

#include <cstdio>
#include <string_view>

namespace TrelmEngine::Analytics
{
    namespace
    {
        constexpr uint32_t kDeviceHashSeed = 0x8F37154B;
        constexpr const char* kEngineVersion = "2019.1.12f1";

        uint32_t Bit(bool on, int bit)
        {
            return on ? 1u << bit : 0u;
        }

        bool Samples(const GraphicsCaps& caps, uint32_t format)
        {
            return caps.IsFormatSupported(format, kFormatUsageSample);
        }

        bool Renders(const GraphicsCaps& caps, uint32_t format)
        {
            return caps.IsFormatSupported(format, kFormatUsageRender);
        }

        core::string Text(const char* text)
        {
            return core::string(text != nullptr ? text : "");
        }
    }

    DeviceIdentity DeviceIdentity::Current()
    {
        DeviceIdentity identity;
        identity.osVersion = Text(PlatformOperatingSystem());
        identity.appVersion = Text(PlatformGetAnalyticsFacts().applicationVersion);
        identity.engineVersion = kEngineVersion;
        const BuildSettings* build = GetBuildSettingsPtr();
        identity.debugBuild = build != nullptr && build->isDebugBuild;
        return identity;
    }

    uint32_t DeviceIdentity::Hash() const
    {
        core::string text(kMemTempAlloc);
        text += osVersion;
        text += appVersion;
        text += engineVersion;
        text += "0";
        text += debugBuild ? "1" : "0";
        text += vrDeviceName;
        text += vrDeviceModel;
        return XXH32(text.c_str(), text.size(), kDeviceHashSeed);
    }

    DeviceInfoEvent::DeviceInfoEvent(const DeviceIdentity& identity)
        : BaseAnalyticsEvent("deviceInfo", kEventFlagsDevice)
        , m_Identity(identity)
        , m_Hash(identity.Hash())
    {
        m_ArPluginLoaded = PlatformGetAnalyticsFacts().arPluginLoaded;
        if (const BuildSettings* build = GetBuildSettingsPtr())
        {
            m_VRDevices = build->enabledVRDevices;
            m_BuildTags = build->buildTags;
        }
    }

    DeviceInfoEvent::DeviceInfoEvent(const core::string& adsId, bool adsTracking)
        : BaseAnalyticsEvent("deviceInfo", kEventFlagsDevice)
        , m_AdsShape(true)
        , m_AdsId(adsId)
        , m_AdsTracking(adsTracking)
    {
    }

    DeviceFields DeviceFields::Current()
    {
        DeviceFields d;
        const PlatformAnalyticsFacts facts = PlatformGetAnalyticsFacts();
        d.model = Text(PlatformDeviceModel());
        d.deviceName = Text(PlatformDeviceName());
        d.cpu = Text(TrelmHostProcessorArchName());
        d.cpuCount = static_cast<uint32_t>(IPhoneGetProcessorCount());
        d.cpuFreq = static_cast<uint32_t>(IPhoneGetProcessorFrequencyStub());
        d.ram = static_cast<uint32_t>(IPhoneGetPhysicalMemoryMB());

        const GraphicsCaps& caps = GetGraphicsCaps();
        d.vram = static_cast<uint32_t>(caps.videoMemoryMB);
        ScreenManager* screen = GetScreenManagerPtr();
        const uint32_t width = screen != nullptr ? static_cast<uint32_t>(screen->GetWidth()) : 0;
        const uint32_t height = screen != nullptr ? static_cast<uint32_t>(screen->GetHeight()) : 0;
        d.screen = FormatResolution(width, height);
        d.appResolution = FormatResolution(width, height);
        d.dpi = screen != nullptr ? static_cast<uint32_t>(screen->GetDPI()) : 0;
        d.lang = GetSystemLanguageCode(facts.systemLanguage);

        const int touches = PlatformTouchCount();
        d.sensors = Bit(facts.gyroscope, 0) | (1u << 1) | (1u << 2) | Bit(PlatformIsMultiTouchEnabled(), 4) | Bit(facts.phone, 5) |
                    Bit(touches != 0, 6) | Bit(IPhoneSupportsMultithreading(), 7);
        d.flags = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31) | Bit(caps.hasNativeShadowMap, 24) | Bit(caps.hasRenderToDepthTexture, 25);

        d.appName = Text(facts.bundleIdentifier);
        d.installMode = InstallModeName(facts.installMode);
        d.installStore = Text(facts.installerName);
        const BuildSettings* build = GetBuildSettingsPtr();
        d.appBuildVersion = build != nullptr ? build->m_Version : core::string();

        d.gfxName = caps.rendererString.c_str();
        d.gfxVendor = caps.vendorString.c_str();
        d.gfxDriver = caps.driverVersionString.c_str();
        d.gfxVersion = GraphicsVersionWithoutDriver(core::string(caps.versionString.c_str()), d.gfxDriver);
        d.gfxShader = caps.shaderCaps;
        d.gfxApi = IsGfxDeviceValid() ? static_cast<uint32_t>(GetGfxDevice().GetRenderer()) : 0;
        // The sampled formats: RGBA8 sRGB, DXT1, DXT5, PVRTC, ETC2, RGBA16F, R32F and RG32F.
        d.gfxTex = 1u | (1u << 4) | Bit(Samples(caps, 101), 1) | Bit(Samples(caps, 113), 2) | Bit(Samples(caps, 118), 3) |
                   Bit(Samples(caps, 124), 5) | Bit(Samples(caps, 136), 6) | Bit(Samples(caps, 52), 7) | Bit(Samples(caps, 48), 8) |
                   Bit(Samples(caps, 49), 9);
        d.gfxRt = 1u | Bit(Renders(caps, 142), 1) | Bit(Renders(caps, 143), 2) | Bit(Renders(caps, 48), 3) | Bit(Renders(caps, 52), 4) |
                  Bit(Renders(caps, 75), 5) | Bit(Renders(caps, 49), 6) | Bit(Renders(caps, 46), 7) | Bit(caps.hasRenderToDepthCube, 8);
        const bool debug = build != nullptr && build->isDebugBuild;
        d.gfxFlags = 1u | (1u << 4) | (1u << 11) | (1u << 14) | (1u << 18) | Bit(caps.has3DTextures, 1) | Bit(caps.hasRenderToDepthTexture, 2) |
                     Bit(caps.hasNativeShadowMap, 3) | Bit(caps.hasMirrorOnceWrap, 5) | Bit(caps.hasRandomWrite, 6) | Bit(caps.hasGPUFences, 7) |
                     Bit(caps.has2DArrayTextures, 8) | Bit(caps.hasCubeArrayTextures, 9) | Bit(caps.hasNativeRenderPass, 10) |
                     Bit(caps.hasAnisotropicFilter, 12) | Bit(caps.has32BitIndexBuffer, 13) | Bit(caps.hasConstantBuffers, 15) |
                     Bit(caps.hasLinearRendering, 16) | Bit(caps.hasMipStreaming, 17) | Bit(caps.hasRenderTo3D, 19) |
                     Bit(caps.hasSampleableMultisample2D, 20) | Bit(!caps.hasScissoredClear, 21) | Bit(debug, 22);
        d.maxTextureSize = caps.maxTextureSize;
        d.copyTextureSupport = static_cast<uint32_t>(caps.copyTextureSupport);
        d.maxCubemapSize = caps.maxCubeMapSize;
        d.renderTargetCount = caps.maxRenderTargets;
        return d;
    }

    void DeviceInfoEvent::FillDevice()
    {
        m_Filled = true;
        m_Device = DeviceFields::Current();
    }

    void DeviceInfoEvent::WriteFields(JSONWrite& writer)
    {
        WriteTimes(writer);
        if (m_AdsShape)
        {
            writer.Transfer(m_AdsId, "adsid");
            writer.Transfer(m_AdsTracking, "ads_tracking");
            return;
        }
        writer.Transfer(m_Identity.osVersion, "os_ver");
        writer.Transfer(m_Identity.appVersion, "app_ver");
        writer.Transfer(m_Identity.debugBuild, "debug_build");
        if (!m_Identity.vrDeviceName.empty())
            writer.Transfer(m_Identity.vrDeviceName, "vr_device_name");
        if (!m_Identity.vrDeviceModel.empty())
            writer.Transfer(m_Identity.vrDeviceModel, "vr_device_model");
        if (!m_VRDevices.empty())
            writer.Transfer(m_VRDevices, "vr_devices");
        if (!m_BuildTags.empty())
            writer.Transfer(m_BuildTags, "build_tags");
        if (m_ArPluginLoaded)
            writer.Transfer(m_ArPluginLoaded, "ar_plugin_loaded");
        writer.Transfer(m_Hash, "device_info_hash");
        if (m_Filled)
            WriteDevice(writer);
    }

    void DeviceInfoEvent::WriteDevice(JSONWrite& writer)
    {
        DeviceFields& d = m_Device;
        writer.Transfer(d.model, "model");
        writer.Transfer(d.deviceName, "device_name");
        writer.Transfer(d.cpu, "cpu");
        writer.Transfer(d.cpuCount, "cpu_count");
        writer.Transfer(d.cpuFreq, "cpu_freq");
        writer.Transfer(d.ram, "ram");
        writer.Transfer(d.vram, "vram");
        writer.Transfer(d.screen, "screen");
        writer.Transfer(d.appResolution, "app_resolution");
        writer.Transfer(d.dpi, "dpi");
        writer.Transfer(d.lang, "lang");
        writer.Transfer(d.sensors, "sensors");
        writer.Transfer(d.flags, "flags");
        writer.Transfer(d.appName, "app_name");
        writer.Transfer(d.installMode, "app_install_mode");
        writer.Transfer(d.installStore, "app_install_store");
        writer.Transfer(d.appBuildVersion, "app_build_ver");
        writer.Transfer(d.gfxDeviceId, "gfx_device_id");
        writer.Transfer(d.gfxVendorId, "gfx_device_vendor_id");
        writer.Transfer(d.gfxName, "gfx_name");
        writer.Transfer(d.gfxVendor, "gfx_vendor");
        writer.Transfer(d.gfxVersion, "gfx_ver");
        writer.Transfer(d.gfxDriver, "gfx_driver");
        writer.Transfer(d.gfxShader, "gfx_shader");
        writer.Transfer(d.gfxApi, "gfx_api");
        writer.Transfer(d.gfxTex, "gfx_tex");
        writer.Transfer(d.gfxRt, "gfx_rt");
        writer.Transfer(d.gfxFlags, "gfx_flags");
        writer.Transfer(d.maxTextureSize, "max_texture_size");
        writer.Transfer(d.copyTextureSupport, "copy_texture_support");
        writer.Transfer(d.maxCubemapSize, "max_cubemap_size");
        writer.Transfer(d.renderTargetCount, "render_target_count");
    }

    XRDeviceInfoEvent::XRDeviceInfoEvent()
        : BaseAnalyticsEvent("xrDeviceInfo", kEventFlagsDevice)
    {
    }

    void XRDeviceInfoEvent::WriteFields(JSONWrite& writer)
    {
        WriteTimes(writer);
        if (m_AspectRatio >= 0.0f)
            writer.Transfer(m_AspectRatio, "vr_aspectratio");
        if (m_MirrorMode != -1)
            writer.Transfer(m_MirrorMode, "vr_device_mirror_mode");
        if (m_StereoRenderingMode != -1)
            writer.Transfer(m_StereoRenderingMode, "stereo_rendering_mode");
    }

    core::string FormatResolution(uint32_t width, uint32_t height)
    {
        char text[32];
        snprintf(text, sizeof(text), "%u x %u", width, height);
        return core::string(text);
    }

    core::string GraphicsVersionWithoutDriver(const core::string& version, const core::string& driver)
    {
        if (driver.empty())
            return version;
        const size_t found = std::string_view(version.c_str(), version.size()).find(std::string_view(driver.c_str(), driver.size()));
        if (found == std::string_view::npos || found <= 1)
            return version;
        core::string result(version);
        result.erase(found - 1, driver.size() + 1);
        return result;
    }

    const char* InstallModeName(int32_t mode)
    {
        static const char* const kNames[] = {"store", "dev_release", "adhoc", "enterprise", "editor"};
        return mode >= 1 && mode <= 5 ? kNames[mode - 1] : "";
    }
}
