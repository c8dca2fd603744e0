/*
 * Answers script queries about the device and its graphics abilities. Text about the system comes
 * from the platform calls, and graphics questions are forwarded to ScriptingGraphicsCaps. The
 * functions keep no state and only convert results: C strings to script strings and bools to 1 or
 * 0. A static table pairs each signature with its function, and the getter at the end returns it.
 */
#include "Player/Export/Graphics/SystemInfoExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Shaders/ScriptingGraphicsCaps.h"

using Marshalling::ScriptingBool;

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace SystemInfoCalls
{
    // --- SystemInfo -------------------------------------------------------------------------------

    // Null text gives a null string.
    ScriptingStringPtr TextOrNull(const char* text) { return text != nullptr ? Marshalling::StringResult(text) : nullptr; }

    // These four go through TextOrNull because the platform call may have no answer. A script can
    // then tell a missing value, which is null, from an empty one.
    ScriptingStringPtr Bind_SystemInfo_GetOperatingSystem() { return TextOrNull(PlatformOperatingSystem()); }
    ScriptingStringPtr Bind_SystemInfo_GetDeviceUniqueIdentifier() { return TextOrNull(PlatformDeviceUniqueIdentifier()); }
    ScriptingStringPtr Bind_SystemInfo_GetDeviceName() { return TextOrNull(PlatformDeviceName()); }
    ScriptingStringPtr Bind_SystemInfo_GetDeviceModel() { return TextOrNull(PlatformDeviceModel()); }
    // This and the device type below are fixed numbers with no platform query behind them, so a
    // platform that needs another answer has to change them here.
    int32_t Bind_SystemInfo_GetOperatingSystemFamily() { return 0; }
    int32_t Bind_SystemInfo_GetDeviceType() { return 1; }

    ScriptingStringPtr Bind_SystemInfo_GetGraphicsDeviceVersion()
    {
        // The version is a string object and cannot be null, so it skips TextOrNull. Even if it is
        // returned by value, the temporary lives until the whole expression ends, so its
        // characters stay valid while StringResult reads them.
        return Marshalling::StringResult(ScriptingGraphicsCaps::GetGraphicsDeviceVersion().c_str());
    }

    int32_t Bind_SystemInfo_GetGraphicsShaderLevel() { return ScriptingGraphicsCaps::GetGraphicsShaderLevel(); }
    ScriptingBool Bind_SystemInfo_SupportsTextureFormatNative(int32_t format) { return ScriptingGraphicsCaps::SupportsTextureFormat(format) ? 1 : 0; }

    ScriptingBool Bind_SystemInfo_IsFormatSupported(int32_t format, int32_t usage)
    {
        // Format and usage are enums in the script signature but arrive as plain integers, and
        // they are passed on without a range check here.
        return ScriptingGraphicsCaps::IsFormatSupported(format, usage) ? 1 : 0;
    }

    int32_t Bind_SystemInfo_GetGraphicsFormat(int32_t kind) { return ScriptingGraphicsCaps::GetGraphicsFormat(kind); }

    // Enum parameters are spelled with their full script type names although the functions take
    // int32_t, and two parameters are separated by a comma without a space.
    const InternalCallBinding kSystemInfoBindings[] = {
        {"TrelmEngine.SystemInfo::GetOperatingSystem()", BindingFunction(&Bind_SystemInfo_GetOperatingSystem)},
        {"TrelmEngine.SystemInfo::GetDeviceUniqueIdentifier()", BindingFunction(&Bind_SystemInfo_GetDeviceUniqueIdentifier)},
        {"TrelmEngine.SystemInfo::GetDeviceName()", BindingFunction(&Bind_SystemInfo_GetDeviceName)},
        {"TrelmEngine.SystemInfo::GetDeviceModel()", BindingFunction(&Bind_SystemInfo_GetDeviceModel)},
        {"TrelmEngine.SystemInfo::GetOperatingSystemFamily()", BindingFunction(&Bind_SystemInfo_GetOperatingSystemFamily)},
        {"TrelmEngine.SystemInfo::GetDeviceType()", BindingFunction(&Bind_SystemInfo_GetDeviceType)},
        {"TrelmEngine.SystemInfo::GetGraphicsDeviceVersion()", BindingFunction(&Bind_SystemInfo_GetGraphicsDeviceVersion)},
        {"TrelmEngine.SystemInfo::GetGraphicsShaderLevel()", BindingFunction(&Bind_SystemInfo_GetGraphicsShaderLevel)},
        {"TrelmEngine.SystemInfo::SupportsTextureFormatNative(TrelmEngine.TextureFormat)", BindingFunction(&Bind_SystemInfo_SupportsTextureFormatNative)},
        {"TrelmEngine.SystemInfo::IsFormatSupported(TrelmEngine.Experimental.Rendering.GraphicsFormat,TrelmEngine.Experimental.Rendering.FormatUsage)",
         BindingFunction(&Bind_SystemInfo_IsFormatSupported)},
        {"TrelmEngine.SystemInfo::GetGraphicsFormat(TrelmEngine.Experimental.Rendering.DefaultFormat)", BindingFunction(&Bind_SystemInfo_GetGraphicsFormat)},
    };

    // The count is derived from the array, so it cannot drift from the rows above.
    const InternalCallBindingTable kSystemInfoTable = {"Runtime/Export/Graphics/SystemInfoExport", kSystemInfoBindings,
                                                       sizeof(kSystemInfoBindings) / sizeof(kSystemInfoBindings[0])};
}

const InternalCallBindingTable& GetSystemInfoBindings() { return SystemInfoCalls::kSystemInfoTable; }
