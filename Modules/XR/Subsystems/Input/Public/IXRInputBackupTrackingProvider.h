#pragma once
// What the legacy VR device's input offers the XR input facade when no XR device provides a
// node: the node's position and rotation (node numbers as XRNode). Main thread.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class IXRInputBackupTrackingProvider
{
public:
    virtual Vector3f GetNodePosition(int32_t node) = 0;
    virtual Quaternionf GetNodeRotation(int32_t node) = 0;

protected:
    ~IXRInputBackupTrackingProvider() = default;
};
