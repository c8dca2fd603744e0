/*
 * Publishes the log level enum and the filter class to a script image, so script code sees the
 * level as a get/set property and the six predicates as getters without setters. The C++ members
 * behind them are static, so every accessor works on the single level held in s_CurrentLogLevel.
 */
#include "Scripts/Engine/Networking/Transport/LogFilter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
void RegisterLogFilter(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The chain gives the enum only its obsolete mark; the level accessors below take and return
    // int32_t, not this type.
    ClassBuilder<NetLogLevel>(image, WireObjects::kNamespace, "NetLogLevel")
        .ClassAttribute(WireObjects::Deprecated{});
    typedef LogFilter L;
    ClassBuilder<L>(image, WireObjects::kNamespace, "LogFilter", TypeAttributes::Public)
        .ClassAttribute(WireObjects::Deprecated{})
        .Method(".ctor", &L::Ctor, kConstructor)
        .Method("get_currentLogLevel", &L::GetCurrentLogLevel, kAccessor)
        .Method("set_currentLogLevel", &L::SetCurrentLogLevel, kAccessor)
        .Method("get_showsVerbose", &L::ShowsVerbose, kAccessor)
        .Method("get_showsDebug", &L::ShowsDebug, kAccessor)
        .Method("get_showsInfo", &L::ShowsInfo, kAccessor)
        .Method("get_showsWarnings", &L::ShowsWarnings, kAccessor)
        .Method("get_showsErrors", &L::ShowsErrors, kAccessor)
        .Method("get_showsFatal", &L::ShowsFatal, kAccessor);
}
} // namespace Networking
} // namespace TrelmEngine
