#include "Modules/TrelmAnalytics/CrashReporting/CrashReport.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Utilities/GUID.h"

#include <cstring>

namespace
{
    // The payload's nested records as the JSON writer takes them: members in the payload's order.
    struct LogMessageRecord
    {
        core::string message;
        uint64_t ts;
        uint32_t frame;
        int32_t type;
        static const char* GetTypeString() { return "LogMessage"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(message, "message");
            transfer.Transfer(ts, "ts");
            transfer.Transfer(frame, "frame");
            transfer.Transfer(type, "type");
        }
    };

    struct MetadataRecord
    {
        core::string key;
        core::string value;
        static const char* GetTypeString() { return "Metadata"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(key, "key");
            transfer.Transfer(value, "value");
        }
    };

    struct FrameRecord
    {
        CrashReportFrame frame;
        static const char* GetTypeString() { return "Frame"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(frame.imageUuid, "image_uuid");
            transfer.Transfer(frame.imageName, "image_name");
            transfer.Transfer(frame.imageBaseAddress, "image_base_address");
            transfer.Transfer(frame.pdbName, "pdb_name");
            transfer.Transfer(frame.isUserImage, "is_user_image");
            transfer.Transfer(frame.absolutePc, "absolute_pc");
            transfer.Transfer(frame.relativePc, "relative_pc");
            transfer.Transfer(frame.managed, "managed");
            transfer.Transfer(frame.managedFrameDescription, "managed_frame_desc");
        }
    };

    struct ThreadRecord
    {
        uint32_t number;
        core::string name;
        bool crashed;
        dynamic_array<FrameRecord> frames{kMemTempAlloc};
        static const char* GetTypeString() { return "Thread"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(number, "number");
            transfer.Transfer(name, "name");
            transfer.Transfer(crashed, "crashed");
            transfer.Transfer(frames, "frames");
        }
    };

    template<class T>
    void Put(JSONWrite& writer, T value, const char* key)
    {
        writer.Transfer(value, key);
    }

    void Put(JSONWrite& writer, const core::string& value, const char* key)
    {
        core::string copy(value);
        writer.Transfer(copy, key);
    }

    void Put(JSONWrite& writer, const std::vector<core::string>& values, const char* key)
    {
        dynamic_array<core::string> copy(kMemTempAlloc);
        for (const core::string& value : values)
            copy.push_back(value);
        writer.Transfer(copy, key);
    }
}

core::string CutText(const char* text, size_t max)
{
    if (text == nullptr)
        return core::string();
    const size_t length = strnlen(text, max);
    return core::string(text, length);
}

bool CrashReportThread::AddFrame(const CrashReportFrame& frame)
{
    if (frames.size() >= kMaxFrames)
        return false;
    frames.push_back(frame);
    return true;
}

CrashReport::CrashReport()
    : client_report_id(GUIDToString(GUID::Generate()))
{
}

bool CrashReport::AddThread(const CrashReportThread& thread)
{
    if (nativeCrash.threads.size() >= CrashReportNativeCrash::kMaxThreads)
        return false;
    nativeCrash.threads.push_back(thread);
    return true;
}

void CrashReport::SetManagedException(const char* type, const char* message, const char* stackTrace)
{
    hasManagedException = true;
    managedException.type = CutText(type, SIZE_MAX);
    managedException.message = CutText(message, kMaxMessage);
    managedException.stackTrace = CutText(stackTrace, kMaxStackTrace);
}

core::string CrashReport::ToJson() const
{
    JSONWrite writer(0);
    Put(writer, app_build, "app_build");
    Put(writer, install_mode, "install_mode");
    Put(writer, install_store, "install_store");
    Put(writer, name, "name");
    Put(writer, version, "version");
    Put(writer, build_guid, "build_guid");
    if (!build_tags.empty())
        Put(writer, build_tags, "build_tags");
    Put(writer, client_report_id, "client_report_id");
    Put(writer, client_ts, "client_ts");
    Put(writer, userid, "userid");
    Put(writer, debug_device, "debug_device");
    Put(writer, cpu, "cpu");
    Put(writer, cpu_count, "cpu_count");
    Put(writer, cpu_freq, "cpu_freq");
    Put(writer, device_info_flags, "device_info_flags");
    Put(writer, device_model, "device_model");
    Put(writer, device_ram, "device_ram");
    Put(writer, screen_size, "screen_size");
    Put(writer, screen_dpi, "screen_dpi");
    Put(writer, refresh_rate, "refresh_rate");
    Put(writer, sensor_flags, "sensor_flags");
    Put(writer, system_language, "system_language");
    Put(writer, device_type, "device_type");
    Put(writer, device_vram, "device_vram");
    Put(writer, enabled_vr_devices, "enabled_vr_devices");
    Put(writer, gpu_api, "gpu_api");
    Put(writer, gpu_caps, "gpu_caps");
    Put(writer, gpu_copy_texture_support, "gpu_copy_texture_support");
    Put(writer, gpu_device_id, "gpu_device_id");
    Put(writer, gpu_vendor_id, "gpu_vendor_id");
    Put(writer, gpu_driver, "gpu_driver");
    Put(writer, gpu_max_cubemap_size, "gpu_max_cubemap_size");
    Put(writer, gpu_max_texture_size, "gpu_max_texture_size");
    Put(writer, gfx, "gfx");
    Put(writer, gpu_render_texture_support, "gpu_render_texture_support");
    Put(writer, gpu_shader_caps, "gpu_shader_caps");
    Put(writer, gpu_supported_render_target_count, "gpu_supported_render_target_count");
    Put(writer, gpu_texture_format_support, "gpu_texture_format_support");
    Put(writer, gpu_vendor, "gpu_vendor");
    Put(writer, gpu_version, "gpu_version");
    Put(writer, is_editor, "is_editor");
    Put(writer, is_fullscreen, "is_fullscreen");
    Put(writer, is_wsar_remote, "is_wsar_remote");
    Put(writer, is_ar_app, "is_ar_app");
    Put(writer, localprojectid, "localprojectid");
    Put(writer, os_family, "os_family");
    Put(writer, os, "os");
    Put(writer, platform, "platform");
    Put(writer, platformid, "platformid");
    Put(writer, appid, "appid");
    Put(writer, screen_orientation, "screen_orientation");
    Put(writer, scripting_backend, "scripting_backend");
    Put(writer, sessionid, "sessionid");
    Put(writer, sdk_ver, "sdk_ver");
    Put(writer, sdk_ver_full, "sdk_ver_full");
    Put(writer, vr_device_name, "vr_device_name");
    Put(writer, vr_device_model, "vr_device_model");
    Put(writer, counter, "counter");
    if (hasManagedException)
    {
        writer.BeginNode("managed_exception");
        Put(writer, managedException.type, "type");
        Put(writer, managedException.message, "message");
        Put(writer, managedException.stackTrace, "stack_trace");
        writer.EndNode();
    }
    if (hasNativeCrash)
    {
        writer.BeginNode("native_crash");
        Put(writer, nativeCrash.signalName, "signal_name");
        Put(writer, nativeCrash.signalCode, "signal_code");
        Put(writer, nativeCrash.signalAddress, "signal_address");
        Put(writer, nativeCrash.signalPc, "signal_pc");
        dynamic_array<ThreadRecord> threads(kMemTempAlloc);
        for (const CrashReportThread& thread : nativeCrash.threads)
        {
            ThreadRecord& record = threads.emplace_back();
            record.number = thread.number;
            record.name = thread.name;
            record.crashed = thread.crashed;
            for (const CrashReportFrame& frame : thread.frames)
                record.frames.push_back(FrameRecord{frame});
        }
        writer.Transfer(threads, "threads");
        writer.EndNode();
    }
    dynamic_array<LogMessageRecord> logs(kMemTempAlloc);
    for (const CrashReportLogMessage& message : logMessages)
        logs.push_back(LogMessageRecord{message.message, message.ts, message.frame, message.type});
    writer.Transfer(logs, "log_messages");
    dynamic_array<MetadataRecord> metadata(kMemTempAlloc);
    for (const auto& [key, value] : userMetadata)
        metadata.push_back(MetadataRecord{key, value});
    writer.Transfer(metadata, "user_metadata");
    core::string text(kMemTempAlloc);
    writer.OutputToString(text, false);
    return text;
}
