/*
 * Passes questions about the device, the operating system and format support on to engine
 * functions, and checks that enumeration numbers are defined. Each engine function is reached
 * through a call site in SystemInfoCalls, identified by a text signature. Most methods return the
 * engine's result as it is, with byte answers turned into bool. SupportsTextureFormat adds a check
 * in front: it boxes the format, lets IsValidEnumValue judge it by its class, and only then asks
 * the engine.
 */
#include "Scripts/Engine/Core/SystemInfo.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace SystemInfoCalls
{
using Experimental::Rendering::DefaultFormat;
using Experimental::Rendering::FormatUsage;
using Experimental::Rendering::GraphicsFormat;
using Tarnix::InternalCallSite;
// The engine's yes or no arrives as a byte. Callers compare it with 0, so any other value counts
// as true.
typedef unsigned char NativeBool;

// The C++ signature in the template argument and the text name are written separately, and the
// compiler cannot check one against the other. Change both together whenever a call changes.
InternalCallSite<Tarnix::String*()> s_GetOperatingSystem("TrelmEngine.SystemInfo::GetOperatingSystem()");
InternalCallSite<int32_t()> s_GetOperatingSystemFamily("TrelmEngine.SystemInfo::GetOperatingSystemFamily()");
InternalCallSite<Tarnix::String*()> s_GetDeviceUniqueIdentifier("TrelmEngine.SystemInfo::GetDeviceUniqueIdentifier()");
InternalCallSite<Tarnix::String*()> s_GetDeviceName("TrelmEngine.SystemInfo::GetDeviceName()");
InternalCallSite<Tarnix::String*()> s_GetDeviceModel("TrelmEngine.SystemInfo::GetDeviceModel()");
InternalCallSite<int32_t()> s_GetDeviceType("TrelmEngine.SystemInfo::GetDeviceType()");
InternalCallSite<Tarnix::String*()> s_GetGraphicsDeviceVersion("TrelmEngine.SystemInfo::GetGraphicsDeviceVersion()");
InternalCallSite<int32_t()> s_GetGraphicsShaderLevel("TrelmEngine.SystemInfo::GetGraphicsShaderLevel()");
// Parameter types appear in the text with their full namespaces and no space after the comma; the
// return type is not part of it.
InternalCallSite<NativeBool(GraphicsFormat, FormatUsage)> s_IsFormatSupported(
    "TrelmEngine.SystemInfo::IsFormatSupported(TrelmEngine.Experimental.Rendering.GraphicsFormat,TrelmEngine.Experimental.Rendering.FormatUsage)");
InternalCallSite<GraphicsFormat(DefaultFormat)> s_GetGraphicsFormat("TrelmEngine.SystemInfo::GetGraphicsFormat(TrelmEngine.Experimental.Rendering.DefaultFormat)");
InternalCallSite<NativeBool(TextureFormat)> s_SupportsTextureFormatNative("TrelmEngine.SystemInfo::SupportsTextureFormatNative(TrelmEngine.TextureFormat)");

// An exclusive upper limit: the numbers 0 to 150 count as defined, 151 does not.
constexpr int32_t kGraphicsFormatCount = 151;
} // namespace SystemInfoCalls

Tarnix::String* SystemInfo::GetOperatingSystem() { return SystemInfoCalls::s_GetOperatingSystem(); }
int32_t SystemInfo::GetOperatingSystemFamily() { return SystemInfoCalls::s_GetOperatingSystemFamily(); }
Tarnix::String* SystemInfo::GetDeviceUniqueIdentifier() { return SystemInfoCalls::s_GetDeviceUniqueIdentifier(); }
Tarnix::String* SystemInfo::GetDeviceName() { return SystemInfoCalls::s_GetDeviceName(); }
Tarnix::String* SystemInfo::GetDeviceModel() { return SystemInfoCalls::s_GetDeviceModel(); }
int32_t SystemInfo::GetDeviceType() { return SystemInfoCalls::s_GetDeviceType(); }
Tarnix::String* SystemInfo::GetGraphicsDeviceVersion() { return SystemInfoCalls::s_GetGraphicsDeviceVersion(); }
int32_t SystemInfo::GetGraphicsShaderLevel() { return SystemInfoCalls::s_GetGraphicsShaderLevel(); }

// Neither argument is checked here, so an undefined number goes to the engine as it is.
// SupportsTextureFormat is the variant that checks first.
bool SystemInfo::IsFormatSupported(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage)
{
    return SystemInfoCalls::s_IsFormatSupported(format, usage) != 0;
}

// The Texture2DArray and Texture3D constructors that take a DefaultFormat use this to get the
// concrete format before they validate it.
Experimental::Rendering::GraphicsFormat SystemInfo::GetGraphicsFormat(Experimental::Rendering::DefaultFormat format)
{
    return SystemInfoCalls::s_GetGraphicsFormat(format);
}

bool SystemInfo::SupportsTextureFormatNative(TextureFormat format) { return SystemInfoCalls::s_SupportsTextureFormatNative(format) != 0; }

bool SystemInfo::SupportsTextureFormat(TextureFormat format)
{
    // Boxing keeps the enumeration's class with the number, which is how IsValidEnumValue chooses
    // the right set of members. An undefined number raises here and never reaches the engine, so
    // Texture::ValidateFormat raises for it too instead of logging.
    if (!IsValidEnumValue(Tarnix::Box(format)))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "Failed SupportsTextureFormat; format is not a valid TextureFormat");
    return SupportsTextureFormatNative(format);
}

bool SystemInfo::IsValidEnumValue(Tarnix::Object* value)
{
    using namespace Experimental::Rendering;
    // Must come before GetClass and Unbox, which both work on the object.
    if (value == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    // The class selects the rule and the number is then tested against it, so the same number can
    // be valid for one enumeration and not for another: 14 passes as a GraphicsFormat but fails as
    // a FormatUsage.
    const Tarnix::Class* klass = value->GetClass();
    const int32_t number = *static_cast<const int32_t*>(Tarnix::Unbox(value));
    // TextureFormat uses its own lookup, while the enumerations below are tested as unbroken
    // ranges that start at 0. A member added to one of those needs its limit raised here.
    if (klass == Tarnix::ClassOf<TextureFormat>())
        return IsDefinedTextureFormat(number);
    if (klass == Tarnix::ClassOf<GraphicsFormat>())
        return number >= 0 && number < SystemInfoCalls::kGraphicsFormatCount;
    if (klass == Tarnix::ClassOf<DefaultFormat>())
        return number == 0 || number == 1;
    // Inclusive at both ends, unlike the count used for GraphicsFormat: 13 is the last accepted
    // number.
    if (klass == Tarnix::ClassOf<FormatUsage>())
        return number >= 0 && number <= 13;
    // Reached for each class not listed above. The function has no return after it, so it relies
    // on RaiseNew not coming back.
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "The value is not of an enumeration whose members are known");
}

void RegisterSystemInfo(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The names given here are the ones script code sees, so they must stay as they are even if a
    // C++ method is renamed. The property getters carry the accessor attributes and the remaining
    // methods take the builder's default.
    ClassBuilder<SystemInfo>(core, "TrelmEngine", "SystemInfo", kStaticClass)
        .Method("get_operatingSystem", &SystemInfo::GetOperatingSystem, kAccessor)
        .Method("get_operatingSystemFamily", &SystemInfo::GetOperatingSystemFamily, kAccessor)
        .Method("get_deviceUniqueIdentifier", &SystemInfo::GetDeviceUniqueIdentifier, kAccessor)
        .Method("get_deviceName", &SystemInfo::GetDeviceName, kAccessor)
        .Method("get_deviceModel", &SystemInfo::GetDeviceModel, kAccessor)
        .Method("get_deviceType", &SystemInfo::GetDeviceType, kAccessor)
        .Method("get_graphicsDeviceVersion", &SystemInfo::GetGraphicsDeviceVersion, kAccessor)
        .Method("get_graphicsShaderLevel", &SystemInfo::GetGraphicsShaderLevel, kAccessor)
        .Method("IsFormatSupported", &SystemInfo::IsFormatSupported)
        .Method("GetGraphicsFormat", &SystemInfo::GetGraphicsFormat)
        .Method("SupportsTextureFormatNative", &SystemInfo::SupportsTextureFormatNative)
        .Method("SupportsTextureFormat", &SystemInfo::SupportsTextureFormat)
        .Method("IsValidEnumValue", &SystemInfo::IsValidEnumValue);
}
} // namespace TrelmEngine
