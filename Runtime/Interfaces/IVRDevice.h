#pragma once
// The loaded VR device as the module-interface registry holds it (SetIVRDevice); null while none
// is loaded. The VR module's device (Modules/VR/VRDevice.h) and the XR layer's device shim
// (Modules/XR/VRDeviceShim.h) implement it. Main thread, except HandleRenderThreadEvent.
//
// Its operations stand in slot order (IVRDeviceSlots.h); each answers here as a device that is
// not there would, so the shim can serve those answers without a device. After the slots come
// the camera stack's own hooks, which the shim passes straight to the device it replaced.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Interfaces/VRDevicePair.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Camera;
class RenderSurfaceBase;
class RenderTexture;
class Texture;
struct VRLayerRegistration;
struct VRLayerUpdateRequest;
template<typename T> class dynamic_array;

class IVRDevice
{
public:
    virtual ~IVRDevice() = default;

    // The answers of a device that is not there; the parameters are unused by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define TRELM_VR_SLOT(slot, Result, Name, Parameters, Arguments, Qualifier, Body) \
    virtual Result Name Parameters Qualifier { Body }
#include "Runtime/Interfaces/IVRDeviceSlots.h"
#undef TRELM_VR_SLOT
#pragma GCC diagnostic pop

    // The camera stack's hooks: a stereo camera begins its eyes (the flag is true for one
    // single-pass render)...
    virtual void BeginCameraStereoRender(Camera& /*camera*/, bool /*singlePass*/) {}
    // ...its stacks' intermediates get a depth the device can sample (kRTFlagSampleableDepth)...
    virtual bool WantsSampleableDepth() const { return false; }
    // ...a stack begins (true when it is not deferred), hands its resolved intermediate,
    // multisampled or not, to the device to present, and ends.
    virtual void OnStackBegin(bool /*notDeferred*/) {}
    virtual void HandOffIntermediate(RenderTexture* /*intermediate*/, bool /*multisampled*/) {}
    virtual void SetCurrentCamera(Camera* /*camera*/) {}
    virtual void OnStackRenderingEnded() {}
    // A command buffer's occlusion mesh, into the rectangle (pixels) of the active target.
    virtual void DrawOcclusionMeshInRect(const Rectf& /*rect*/) {}
    // The skybox of a stereo camera: true draws it under an infinite-far projection; false
    // keeps the eyes' projections and draws the sky just inside the far plane. Slot 104 answers
    // it, so a shim's replacement of that slot reaches the sky too.
    bool GetSkyboxStereoFlag() const { return IsCapabilityDClear(); }
};
