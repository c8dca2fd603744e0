#pragma once
// TrelmEngine.ReflectionProbe's two engine-called notices: a probe changed, and the default
// reflection changed. Each reaches its static delegate when one is set; nothing in the script
// API sets them.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

namespace TrelmEngine
{
class Cubemap;

class ReflectionProbe : public Behaviour
{
    TARNIX_CLASS(ReflectionProbe, Behaviour)
public:
    using ProbeChanged = Events::TrelmAction<ReflectionProbe*, int32_t>;
    using DefaultReflectionChanged = Events::TrelmAction<Cubemap*>;

    static void CallReflectionProbeEvent(ReflectionProbe* probe, int32_t probeEvent);
    static void CallSetDefaultReflection(Cubemap* defaultReflectionCubemap);

    static ProbeChanged* s_ProbeChanged;
    static DefaultReflectionChanged* s_DefaultReflectionChanged;
};

void RegisterReflectionProbe(Tarnix::Image* coreModule);
} // namespace TrelmEngine
