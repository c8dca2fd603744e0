/*
 * Gives scripts the active colour space: the getter passes straight to an engine call on each
 * read, and registration adds the enum and the static class to the core module.
 */
#include "Scripts/Engine/Core/QualitySettings.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace QualitySettingsScriptCalls
{
Tarnix::InternalCallSite<ColorSpace()> s_GetActiveColorSpace("TrelmEngine.QualitySettings::get_activeColorSpace()");
} // namespace QualitySettingsScriptCalls

ColorSpace QualitySettings::GetActiveColorSpace() { return QualitySettingsScriptCalls::s_GetActiveColorSpace(); }

void RegisterQualitySettings(Tarnix::Image* core)
{
    using RegistrationHelpers::kAccessor;
    // The getter's return type, registered ahead of the class that uses it.
    Tarnix::ClassBuilder<ColorSpace>(core, "TrelmEngine", "ColorSpace");
    Tarnix::ClassBuilder<QualitySettings>(core, "TrelmEngine", "QualitySettings", RegistrationHelpers::kStaticClass)
        .Method("get_activeColorSpace", &QualitySettings::GetActiveColorSpace, kAccessor);
}
} // namespace TrelmEngine
