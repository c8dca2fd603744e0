/*
 * Forwards two notices about reflection probes to static delegates, and registers the class with
 * the script runtime. Each notice reads its own delegate, passes its arguments on unchanged and
 * does nothing when the delegate is null. The two delegates are independent, so setting one leaves
 * the other notice silent.
 */
#include "Scripts/Engine/Core/ReflectionProbe.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Cubemap.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
ReflectionProbe::ProbeChanged* ReflectionProbe::s_ProbeChanged;
ReflectionProbe::DefaultReflectionChanged* ReflectionProbe::s_DefaultReflectionChanged;

void ReflectionProbe::CallReflectionProbeEvent(ReflectionProbe* probe, int32_t probeEvent)
{
    // The pointer is read once into a local, so the delegate that was tested is the one invoked.
    if (ProbeChanged* changed = s_ProbeChanged)
        changed->Invoke(probe, probeEvent);
}

void ReflectionProbe::CallSetDefaultReflection(Cubemap* defaultReflectionCubemap)
{
    if (DefaultReflectionChanged* changed = s_DefaultReflectionChanged)
        changed->Invoke(defaultReflectionCubemap);
}

void RegisterReflectionProbe(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using Tarnix::ClassBuilder;
    // The strings are the names scripts' metadata carries; the second field's differs from its C++
    // name.
    ClassBuilder<ReflectionProbe>(coreModule, "TrelmEngine", "ReflectionProbe", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed)
        .StaticField("reflectionProbeChanged", &ReflectionProbe::s_ProbeChanged, kPrivateStatic)
        .StaticField("defaultReflectionSet", &ReflectionProbe::s_DefaultReflectionChanged, kPrivateStatic)
        .Method("CallReflectionProbeEvent", &ReflectionProbe::CallReflectionProbeEvent, kInternal)
        .Method("CallSetDefaultReflection", &ReflectionProbe::CallSetDefaultReflection, kInternal);
}
} // namespace TrelmEngine
