#pragma once
// XRInputTrackingFacade: the node queries native callers (the VR device, the stereo camera, the
// XR display) make: the XR input devices' nodes first, then the legacy VR device's backup
// provider, else zero (identity). Non-singleton nodes (6 and above) are refused with a warning.
// The engine static; main thread.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class IXRInputBackupTrackingProvider;

class XRInputTrackingFacade
{
public:
    static XRInputTrackingFacade& Get();
    static void Destroy();

    void SetBackupProvider(IXRInputBackupTrackingProvider* provider) { backupProvider = provider; }
    // Only when the provider is the current one.
    void ClearBackupProvider(IXRInputBackupTrackingProvider* provider);
    IXRInputBackupTrackingProvider* GetBackupProvider() const { return backupProvider; }

    Vector3f GetLocalPosition(int32_t node) const;
    Quaternionf GetLocalRotation(int32_t node) const;

private:
    IXRInputBackupTrackingProvider* backupProvider = nullptr;
};
