/*
 * Fills one module image by passing it to each group's register function in turn. The subsystem
 * core comes first, and the tracking and mesh values precede the subsystem kinds, whose event
 * arguments and methods use planes, reference points, tracking states and mesh results.
 */
#include "Scripts/Engine/XR/XRModuleRegistration.h"

#include "Scripts/Engine/XR/InputTracking.h"
#include "Scripts/Engine/XR/InputValues.h"
#include "Scripts/Engine/XR/IntegratedSubsystem.h"
#include "Scripts/Engine/XR/MeshValues.h"
#include "Scripts/Engine/XR/SubsystemLists.h"
#include "Scripts/Engine/XR/SubsystemManager.h"
#include "Scripts/Engine/XR/TrackingValues.h"
#include "Scripts/Engine/XR/XRSubsystemKinds.h"

namespace TrelmEngine
{
void RegisterXRModule(Tarnix::Image* module)
{
    Experimental::RegisterIntegratedSubsystems(module);
    Experimental::RegisterSubsystemLists(module);
    Experimental::RegisterSubsystemManager(module);
    Experimental::XR::RegisterTrackingValues(module);
    Experimental::XR::RegisterMeshValues(module);
    Experimental::XR::RegisterXRSubsystemKinds(module);
    XR::RegisterInputValues(module);
    XR::RegisterInputTracking(module);
}
} // namespace TrelmEngine
