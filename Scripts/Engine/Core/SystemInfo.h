#pragma once
// TrelmEngine.SystemInfo: the device, the operating system and the graphics device's format
// support as script code sees them, through the engine's internal calls. Static; main thread.
#include "Scripts/Engine/Core/GraphicsFormats.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class SystemInfo : public Tarnix::Object
{
    TARNIX_CLASS(SystemInfo, Tarnix::Object)
public:
    static Tarnix::String* GetOperatingSystem();
    static int32_t GetOperatingSystemFamily();
    static Tarnix::String* GetDeviceUniqueIdentifier();
    static Tarnix::String* GetDeviceName();
    static Tarnix::String* GetDeviceModel();
    static int32_t GetDeviceType();
    static Tarnix::String* GetGraphicsDeviceVersion();
    static int32_t GetGraphicsShaderLevel();
    static bool IsFormatSupported(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage);
    static Experimental::Rendering::GraphicsFormat GetGraphicsFormat(Experimental::Rendering::DefaultFormat format);
    // Whether the device samples the format natively; any number is asked as it is.
    static bool SupportsTextureFormatNative(TextureFormat format);
    // ArgumentException for a number that is no TextureFormat member.
    static bool SupportsTextureFormat(TextureFormat format);
    // Whether the boxed value is a defined member of its enumeration (the enumerations of the
    // format numbers know their members); NullReferenceException for null, ArgumentException for a
    // value that is no such enumeration.
    static bool IsValidEnumValue(Tarnix::Object* value);
};

void RegisterSystemInfo(Tarnix::Image* coreModule);
} // namespace TrelmEngine
