/*
 * Answers position and rotation queries for single nodes. Each query first refuses non-singleton
 * nodes, then asks the XR input tracking, then the backup provider, and falls back to zero or
 * identity. The backup pointer is borrowed: whoever sets it must clear it before the provider goes
 * away.
 */
#include "Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade.h"

#include "Modules/XR/Subsystems/Input/Public/IXRInputBackupTrackingProvider.h"
#include "Modules/XR/Subsystems/Input/XRInputTracking.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade"

namespace
{
    XRInputTrackingFacade* s_Facade = nullptr;
}

XRInputTrackingFacade& XRInputTrackingFacade::Get()
{
    if (s_Facade == nullptr)
        s_Facade = TRELM_NEW(XRInputTrackingFacade, kMemVR)();
    return *s_Facade;
}

void XRInputTrackingFacade::Destroy()
{
    // The static is cleared before the delete, so it never points at a destroyed facade.
    XRInputTrackingFacade* facade = s_Facade;
    s_Facade = nullptr;
    TRELM_DELETE(facade, kMemVR);
}

void XRInputTrackingFacade::ClearBackupProvider(IXRInputBackupTrackingProvider* provider)
{
    // A provider that leaves after another has replaced it must not remove its successor.
    if (backupProvider == provider)
        backupProvider = nullptr;
}

Vector3f XRInputTrackingFacade::GetLocalPosition(int32_t node) const
{
    // Node 6 and above can stand for several devices, so there is no single position to return.
    if (node >= kXRNodeGameController)
    {
        TRELM_WARNING("Calling InputTracking.GetLocalPosition(XRNode) with a non-singleton node.  Please use InputTracking.GetNodeStates to retrieve variable quantity XRNode types.");
        return Vector3f(0, 0, 0);
    }
    Vector3f position(0, 0, 0);
    // A query does not create the tracking object; without one it goes straight to the backup.
    if (const XRInputTracking* tracking = XRInputTracking::GetIfCreated())
        if (tracking->TryGetNodePosition(node, position))
            return position;
    if (backupProvider != nullptr)
        return backupProvider->GetNodePosition(node);
    return Vector3f(0, 0, 0);
}

Quaternionf XRInputTrackingFacade::GetLocalRotation(int32_t node) const
{
    if (node >= kXRNodeGameController)
    {
        TRELM_WARNING("Calling InputTracking.GetLocalRotation(XRNode) with a non-singleton node.  Please use InputTracking.GetNodeStates to retrieve variable quantity XRNode types.");
        return Quaternionf(0, 0, 0, 1);
    }
    Quaternionf rotation(0, 0, 0, 1);
    if (const XRInputTracking* tracking = XRInputTracking::GetIfCreated())
        if (tracking->TryGetNodeRotation(node, rotation))
            return rotation;
    if (backupProvider != nullptr)
        return backupProvider->GetNodeRotation(node);
    // The identity quaternion, with w = 1; four zeros would not be a rotation.
    return Quaternionf(0, 0, 0, 1);
}
