#pragma once
// The loaded VR device as the module-interface registry holds it (SetIVRDevice); null while none
// is loaded. Main thread.

class IVRDevice
{
public:
    // VR output is on: screen-space overlays are not seen.
    virtual bool GetVREnabled() const = 0;
    virtual ~IVRDevice() = default;
};
