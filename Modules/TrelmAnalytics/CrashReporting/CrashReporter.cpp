#include "Modules/TrelmAnalytics/CrashReporting/CrashReporter.h"

#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmAnalytics/CoreStats/BaseTrelmAnalytics.h"
#include "Modules/TrelmAnalytics/Public/Events/DeviceInfoEvent.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestTransport.h"
#include "Modules/TrelmWebRequest/Public/UploadHandlerRaw.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlatformIdentity.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

using TrelmEngine::Analytics::BaseTrelmAnalytics;
using TrelmEngine::Analytics::DeviceFields;

namespace
{
    CrashReporter* s_Reporter = nullptr;
    CrashReporter::NativeReportSource s_NativeSource = nullptr;
    CrashReporter::UploadFunction s_UploadForTests = nullptr;

    // The engine's version joined with the source revision the build records.
    constexpr const char* kCrashEngineVersion = "2019.1.12f1";
#ifdef TRELM_SOURCE_REVISION
    constexpr const char* kCrashEngineVersionFull = "2019.1.12f1 (" TRELM_SOURCE_REVISION ")";
#else
    constexpr const char* kCrashEngineVersionFull = "2019.1.12f1";
#endif

    std::pair<uint64_t, uint64_t> CrashReportKey(const char* type, const char* message, const char* stackTrace)
    {
        core::string text(kMemTempAlloc);
        text += (type != nullptr && type[0] != '\0') ? type : (message != nullptr ? message : "");
        text += stackTrace != nullptr ? stackTrace : "";
        uint64_t hash[2] = {0, 0};
        SpookyHash::Hash128(text.c_str(), text.size(), &hash[0], &hash[1]);
        return {hash[0], hash[1]};
    }

    void OnCrashGraphicsStarted()
    {
        if (CrashReporter* reporter = GetCrashReporter())
            reporter->ConfigureFromSettings();
    }

    void OnCrashSessionChanged(uint32_t state, uint64_t sessionId, uint64_t, uint64_t, uint32_t)
    {
        CrashReporter* reporter = GetCrashReporter();
        if (reporter == nullptr)
            return;
        reporter->SetSessionId(sessionId);
        if (state == AnalyticsSessionService::kStarted)
            reporter->ConfigureFromSettings();
        else if (state == AnalyticsSessionService::kStopped || state == AnalyticsSessionService::kPaused)
            reporter->FlushExceptionReports();
    }

    void OnCrashQuit()
    {
        if (CrashReporter* reporter = GetCrashReporter())
            reporter->FlushExceptionReports();
    }

    void OnCrashTeardown(const void* reporter)
    {
        CrashReporter& self = *const_cast<CrashReporter*>(static_cast<const CrashReporter*>(reporter));
        self.RegisterCallbacks();
    }

    // Requests still sending: releasing the last reference would abort one, so each is kept
    // until it is done (swept at the next upload) or the reporter goes.
    std::mutex s_InFlightLock;
    std::vector<TrelmWebRequest*> s_InFlight;

    void ReleaseFinishedRequests(bool all)
    {
        std::vector<TrelmWebRequest*> finished;
        {
            std::lock_guard hold(s_InFlightLock);
            auto keep = std::partition(s_InFlight.begin(), s_InFlight.end(), [all](TrelmWebRequest* request) { return !all && !request->IsDone(); });
            finished.assign(keep, s_InFlight.end());
            s_InFlight.erase(keep, s_InFlight.end());
        }
        for (TrelmWebRequest* request : finished)
            TrelmWebRequest::Release(request);
    }

    void SendCrashReportRequest(const core::string& url, const core::string& body)
    {
        ReleaseFinishedRequests(false);
        UploadHandlerRaw* upload = UploadHandlerRaw::CreateFromBytes(body.c_str(), body.size());
        upload->SetContentType("application/json", 16);
        TrelmWebRequest* request = TrelmWebRequest::Create();
        request->SetUrl(url.c_str());
        request->SetMethod(kWebRequestPost);
        request->SetRequestHeader("Content-Type", "application/json");
        request->SetUploadHandler(upload);
        upload->Release();
        request->Begin();
        std::lock_guard hold(s_InFlightLock);
        s_InFlight.push_back(request);
    }
}

CrashReporter* GetCrashReporter()
{
    return s_Reporter;
}

void CrashReporter::SetNativeReportSource(NativeReportSource source)
{
    s_NativeSource = source;
}

void CrashReporter::SetUploadForTests(UploadFunction upload)
{
    s_UploadForTests = upload;
}

void CrashReporter::Create()
{
    if (s_Reporter != nullptr)
        return;
    s_Reporter = TRELM_NEW(CrashReporter, kMemCrashReporter)();
    s_Reporter->RegisterCallbacks();
}

void CrashReporter::Destroy()
{
    if (s_Reporter == nullptr)
        return;
    CrashReporter* reporter = s_Reporter;
    reporter->m_Initialized.store(false, std::memory_order_release);
    reporter->UnregisterCallbacks();
    s_Reporter = nullptr;
    TRELM_DELETE(reporter, kMemCrashReporter);
    // What is still sending goes with the reporter (its requests abort).
    ReleaseFinishedRequests(true);
}

void CrashReporter::RegisterCallbacks()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    if (!callbacks.AfterPlayerGraphics().IsRegistered(&OnCrashGraphicsStarted))
        callbacks.AfterPlayerGraphics().Register(&OnCrashGraphicsStarted);
    if (!GetAnalyticsSessionCallbacks().IsRegistered(&OnCrashSessionChanged))
        GetAnalyticsSessionCallbacks().Register(&OnCrashSessionChanged);
    if (!callbacks.BeforePlayerQuit().IsRegistered(&OnCrashQuit))
        callbacks.BeforePlayerQuit().Register(&OnCrashQuit);
    if (!callbacks.BeforeObjectCleanup().IsRegistered(&OnCrashTeardown, this))
        callbacks.BeforeObjectCleanup().Register(&OnCrashTeardown, this);
    RegisterLogHook();
}

void CrashReporter::UnregisterCallbacks()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.AfterPlayerGraphics().Unregister(&OnCrashGraphicsStarted);
    GetAnalyticsSessionCallbacks().Unregister(&OnCrashSessionChanged);
    callbacks.BeforePlayerQuit().Unregister(&OnCrashQuit);
    callbacks.BeforeObjectCleanup().Unregister(&OnCrashTeardown, this);
    UnregisterLogCallback(&OnLog, this);
}

void CrashReporter::RegisterLogHook()
{
    UnregisterLogCallback(&OnLog, this);
    RegisterLogCallback(&OnLog, this);
}

void CrashReporter::ConfigureFromSettings()
{
    if (const CrashReportingSettings* settings = GetCrashReportingSettings())
        Configure(*settings);
}

void CrashReporter::Configure(const CrashReportingSettings& settings)
{
    m_Enabled.store(settings.m_Enabled, std::memory_order_release);
    if (!settings.m_Enabled)
        return;
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const core::string projectId = player != nullptr ? player->GetCloudProjectId() : core::string();
    {
        std::lock_guard hold(m_Mutex);
        m_UploadUrl = settings.m_EventUrl;
        m_UploadUrl += "/api/v2/projects/";
        m_UploadUrl += projectId;
        m_UploadUrl += "/reports";
        SetLogBufferSize(settings.m_LogBufferSize, nullptr);
        ScreenManager* screen = GetScreenManagerPtr();
        m_ScreenDpi = screen != nullptr ? int32_t(screen->GetDPI()) : 0;
        m_GraphicsApi = IsGfxDeviceValid() ? uint32_t(GetGfxDevice().GetRenderer()) : 0;
        m_GraphicsCaps = DeviceFields::Current().gfxFlags;
        if (const AnalyticsSessionService* session = GetAnalyticsSessionService())
            m_SessionId.store(session->GetSessionId(), std::memory_order_relaxed);
        FillTemplate(m_Template);
    }
    if (!IsInitialized())
    {
        SendPendingNativeReport();
        m_Initialized.store(true, std::memory_order_release);
    }
}

bool CrashReporter::SetLogBufferSize(size_t size, core::string* error)
{
    if (size > kMaxLogBufferSize)
    {
        if (error != nullptr)
        {
            char text[96];
            snprintf(text, sizeof(text), "logBufferSize must be less than or equal to %d", int(kMaxLogBufferSize));
            *error = text;
        }
        return false;
    }
    std::lock_guard hold(m_Mutex);
    m_LogBuffer.Resize(size);
    return true;
}

size_t CrashReporter::GetLogBufferCapacity()
{
    std::lock_guard hold(m_Mutex);
    return m_LogBuffer.GetCapacity();
}

size_t CrashReporter::GetPendingReportCount()
{
    std::lock_guard hold(m_Mutex);
    return m_Reports.size();
}

void CrashReporter::OnLog(const void* reporter, const LogRecord& record, LogType type, bool)
{
    const_cast<CrashReporter*>(static_cast<const CrashReporter*>(reporter))
        ->OnLogMessage(record.exceptionClassName, record.message, record.stackTrace, int32_t(type));
}

void CrashReporter::OnLogMessage(const char* exceptionType, const char* message, const char* stackTrace, int32_t type)
{
    if (!IsInitialized() || !IsEnabled())
        return;
    if (type != kLogTypeException)
    {
        const TimeManager* time = GetTimeManagerPtr();
        const uint32_t frame = time != nullptr ? uint32_t(time->GetFrameCount()) : 0;
        std::lock_guard hold(m_Mutex);
        m_LogBuffer.Add(message, BaseTrelmAnalytics::WallClockMs(), frame, type);
        return;
    }
    bool stop = false;
    core::string body(kMemCrashReporter);
    {
        std::lock_guard hold(m_Mutex);
        const auto key = CrashReportKey(exceptionType, message, stackTrace);
        auto found = m_Reports.find(key);
        if (found == m_Reports.end())
        {
            CrashReport report;
            report.SetManagedException(exceptionType, message, stackTrace);
            FillReport(report, true);
            body = report.ToJson();
            report.counter = 0;
            m_Reports.emplace(key, std::move(report));
            stop = m_Reports.size() > kMaxReports;
        }
        else
        {
            FillReport(found->second, true);
            ++found->second.counter;
            stop = found->second.counter > kMaxRepeats || m_Reports.size() > kMaxReports;
        }
    }
    // Sent outside the mutex: a request may log, and the log's own lock comes first elsewhere.
    if (!body.empty())
        Upload(body);
    if (stop)
        StopReporting();
}

void CrashReporter::StopReporting()
{
    FlushExceptionReports();
    m_Initialized.store(false, std::memory_order_release);
    UnregisterCallbacks();
}

size_t CrashReporter::FlushExceptionReports()
{
    std::vector<core::string> bodies;
    {
        std::lock_guard hold(m_Mutex);
        for (auto& [key, report] : m_Reports)
        {
            if (report.counter == 0)
                continue;
            bodies.push_back(report.ToJson());
            report.counter = 0;
        }
        m_Reports.clear();
    }
    for (const core::string& body : bodies)
        Upload(body);
    return bodies.size();
}

void CrashReporter::SendPendingNativeReport()
{
    if (s_NativeSource == nullptr)
        return;
    CrashReport* report = s_NativeSource();
    if (report == nullptr)
        return;
    core::string body(kMemCrashReporter);
    {
        std::lock_guard hold(m_Mutex);
        FillReport(*report, false);
        body = report->ToJson();
    }
    TRELM_DELETE(report, kMemCrashReporter);
    Upload(body);
}

void CrashReporter::FillReport(CrashReport& report, bool withLogs)
{
    // The device part was read on the main thread when configured; this may run on any thread.
    CrashReport filled = m_Template;
    filled.client_report_id = report.client_report_id;
    filled.counter = report.counter;
    filled.hasManagedException = report.hasManagedException;
    filled.managedException = std::move(report.managedException);
    filled.hasNativeCrash = report.hasNativeCrash;
    filled.nativeCrash = std::move(report.nativeCrash);
    filled.logMessages = withLogs ? m_LogBuffer.GetEntries() : std::move(report.logMessages);
    filled.client_ts = BaseTrelmAnalytics::WallClockMs();
    filled.sessionid = m_SessionId.load(std::memory_order_relaxed);
    filled.userMetadata.reserve(m_Metadata.size());
    for (const auto& [key, value] : m_Metadata)
        filled.userMetadata.emplace_back(key, value);
    report = std::move(filled);
}

void CrashReporter::FillTemplate(CrashReport& report)
{
    const PlatformAnalyticsFacts facts = PlatformGetAnalyticsFacts();
    const DeviceFields device = DeviceFields::Current();
    const BuildSettings* build = GetBuildSettingsPtr();
    const PlayerSettings* player = GetPlayerSettingsPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    report.app_build = facts.bundleVersion;
    report.install_mode = device.installMode;
    report.install_store = device.installStore;
    report.name = facts.bundleIdentifier;
    if (report.name.empty())
        report.name = PlatformGetAnalyticsFacts().bundleIdentifier;
    report.version = facts.applicationVersion;
    report.build_guid = build != nullptr ? GUIDToString(build->buildGUID) : core::string();
    report.build_tags.clear();
    report.enabled_vr_devices.clear();
    if (build != nullptr)
    {
        report.build_tags.assign(build->buildTags.begin(), build->buildTags.end());
        report.enabled_vr_devices.assign(build->enabledVRDevices.begin(), build->enabledVRDevices.end());
    }
    AnalyticsSessionService reader; // the stored identifier, as the analytics core reads it
    report.userid = reader.GetCloudUserId();
    report.debug_device = build != nullptr && build->isDebugBuild;
    report.cpu = device.cpu;
    report.cpu_count = int32_t(device.cpuCount);
    report.cpu_freq = int32_t(device.cpuFreq);
    report.device_info_flags = device.flags;
    report.device_model = device.model;
    report.device_ram = int32_t(device.ram);
    report.screen_size = device.screen;
    report.screen_dpi = m_ScreenDpi;
    report.refresh_rate = screen != nullptr ? screen->GetCurrentResolution().refreshRate : 0;
    report.sensor_flags = device.sensors;
    report.system_language = device.lang;
    report.device_type = 1;
    report.device_vram = int32_t(device.vram);
    report.gpu_api = m_GraphicsApi;
    report.gpu_caps = m_GraphicsCaps;
    report.gpu_copy_texture_support = device.copyTextureSupport;
    report.gpu_device_id = device.gfxDeviceId;
    report.gpu_vendor_id = device.gfxVendorId;
    report.gpu_driver = device.gfxDriver;
    report.gpu_max_cubemap_size = device.maxCubemapSize;
    report.gpu_max_texture_size = device.maxTextureSize;
    report.gfx = device.gfxName;
    report.gpu_render_texture_support = device.gfxRt;
    report.gpu_shader_caps = device.gfxShader;
    report.gpu_supported_render_target_count = device.renderTargetCount;
    report.gpu_texture_format_support = device.gfxTex;
    report.gpu_vendor = device.gfxVendor;
    report.gpu_version = device.gfxVersion;
    report.is_editor = false;
    const int32_t mode = screen != nullptr ? screen->GetFullScreenMode() : 99;
    report.is_fullscreen = mode >= -1 && mode <= 2;
    report.is_wsar_remote = false;
    report.is_ar_app = facts.arPluginLoaded;
    report.localprojectid = player != nullptr ? GUIDToString(player->productGUID) : core::string();
    report.os_family = 0;
    const char* os = PlatformOperatingSystem();
    report.os = os != nullptr ? os : "";
    report.platform = GetRuntimePlatformName();
    report.platformid = uint32_t(GetRuntimePlatform());
    report.appid = player != nullptr ? player->GetCloudProjectId() : core::string();
    report.screen_orientation = screen != nullptr ? screen->GetScreenOrientation() : 0;
    report.scripting_backend = "TARNIX";
    report.sdk_ver = kCrashEngineVersion;
    report.sdk_ver_full = kCrashEngineVersionFull;
    report.vr_device_name.assign("", 0);
    report.vr_device_model.assign("", 0);
}

void CrashReporter::Upload(const core::string& body)
{
    core::string url(kMemCrashReporter);
    {
        std::lock_guard hold(m_Mutex);
        url = m_UploadUrl;
    }
    printf_console("Uploading Crash Report\n");
    if (s_UploadForTests != nullptr)
        s_UploadForTests(url, body);
    else
        SendCrashReportRequest(url, body);
}
