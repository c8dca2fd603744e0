#include "Scripts/Game/XRProbe.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/XR/IntegratedSubsystem.h"
#include "Scripts/Engine/XR/SubsystemLists.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>

namespace Game
{
void XRProbe::Start()
{
    using TrelmEngine::Experimental::Internal_SubsystemDescriptors;
    Tarnix::List<TrelmEngine::Experimental::IntegratedSubsystemDescriptor*>* descriptors = Internal_SubsystemDescriptors::s_IntegratedDescriptors;
    const int32_t count = descriptors != nullptr ? descriptors->Count() : 0;
    std::printf("XRProbe: descriptors %d\n", int(count));
    for (int32_t i = 0; i < count; ++i)
    {
        TrelmEngine::Experimental::IntegratedSubsystemDescriptor* descriptor = (*descriptors)[i];
        std::printf("XRProbe: %s ptr %d\n", descriptor != nullptr ? descriptor->GetClass()->GetName() : "null",
                    descriptor != nullptr && descriptor->GetPtr() != nullptr ? 1 : 0);
    }
    std::fflush(stdout);
}

void RegisterXRProbe(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<XRProbe>(game, GameNames::kNamespace, GameNames::kXRProbeClass).Method("Start", &XRProbe::Start);
}
} // namespace Game
