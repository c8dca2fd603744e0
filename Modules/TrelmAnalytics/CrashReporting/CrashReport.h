#pragma once
// One crash report: a managed exception (with how often it recurred) or a native crash of the
// previous run, with the device, the build and the recent log, written as one compact JSON
// object. Texts are cut where the server's limits lie (a message at 1,024 characters, a stack
// trace at 65,535); a native report holds at most 1,024 threads of at most 2,048 frames.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <vector>

struct CrashReportLogMessage
{
    core::string message; // at most 1,024 characters
    uint64_t ts = 0;      // Unix ms
    uint32_t frame = 0;
    int32_t type = 0;     // 0 error, 1 assert, 2 warning, 3 log
};

struct CrashReportManagedException
{
    core::string type;
    core::string message;    // at most 1,024 characters
    core::string stackTrace; // at most 65,535 characters
};

struct CrashReportFrame
{
    core::string imageUuid;
    core::string imageName;
    uint64_t imageBaseAddress = 0;
    core::string pdbName;
    bool isUserImage = false;
    uint64_t absolutePc = 0;
    uint64_t relativePc = 0;
    bool managed = false;
    core::string managedFrameDescription;
};

struct CrashReportThread
{
    static constexpr size_t kMaxFrames = 2048;

    uint32_t number = 0;
    core::string name;
    bool crashed = false;
    std::vector<CrashReportFrame> frames;

    // False, nothing added, when the thread holds its most frames.
    bool AddFrame(const CrashReportFrame& frame);
};

struct CrashReportNativeCrash
{
    static constexpr size_t kMaxThreads = 1024;

    core::string signalName;
    core::string signalCode;
    uint64_t signalAddress = 0;
    uint64_t signalPc = 0;
    std::vector<CrashReportThread> threads;
};

struct CrashReport
{
    static constexpr size_t kMaxMessage = 1024;
    static constexpr size_t kMaxStackTrace = 65535;

    // A new random "client_report_id", counter 1.
    CrashReport();

    // False, nothing added, when the report holds its most threads.
    bool AddThread(const CrashReportThread& thread);
    void SetManagedException(const char* type, const char* message, const char* stackTrace);
    // The payload's members in their order; "managed_exception" and "native_crash" only with
    // their flag.
    core::string ToJson() const;

    core::string app_build, install_mode, install_store, name, version, build_guid;
    std::vector<core::string> build_tags;
    core::string client_report_id;
    uint64_t client_ts = 0;
    core::string userid;
    bool debug_device = false;
    core::string cpu;
    int32_t cpu_count = 0, cpu_freq = 0;
    uint32_t device_info_flags = 0;
    core::string device_model;
    int32_t device_ram = 0;
    core::string screen_size;
    int32_t screen_dpi = 0, refresh_rate = 0;
    uint32_t sensor_flags = 0;
    core::string system_language;
    int32_t device_type = 1, device_vram = 0;
    std::vector<core::string> enabled_vr_devices;
    uint32_t gpu_api = 0, gpu_caps = 0, gpu_copy_texture_support = 0;
    int32_t gpu_device_id = 0, gpu_vendor_id = 0;
    core::string gpu_driver;
    int32_t gpu_max_cubemap_size = 0, gpu_max_texture_size = 0;
    core::string gfx;
    uint32_t gpu_render_texture_support = 0, gpu_shader_caps = 0;
    int32_t gpu_supported_render_target_count = 0;
    uint32_t gpu_texture_format_support = 0;
    core::string gpu_vendor, gpu_version;
    bool is_editor = false, is_fullscreen = false, is_wsar_remote = false, is_ar_app = false;
    core::string localprojectid;
    int32_t os_family = 0;
    core::string os, platform;
    uint32_t platformid = 0;
    core::string appid;
    int32_t screen_orientation = 0;
    core::string scripting_backend;
    uint64_t sessionid = 0;
    core::string sdk_ver, sdk_ver_full, vr_device_name, vr_device_model;
    uint32_t counter = 1;
    bool hasManagedException = false;
    bool hasNativeCrash = false;
    CrashReportManagedException managedException;
    CrashReportNativeCrash nativeCrash;
    std::vector<CrashReportLogMessage> logMessages;
    std::vector<std::pair<core::string, core::string>> userMetadata;
};

// The first max characters of text.
core::string CutText(const char* text, size_t max);
