#pragma once
// The loaded VR device as the module-interface registry holds it (SetIVRDevice); null while none
// is loaded. Main thread. The answers given here are those of a device without eye textures.

#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Camera;
struct Rectf;
class RenderTexture;

class IVRDevice
{
public:
    // VR output is on: screen-space overlays are not seen.
    virtual bool GetVREnabled() const = 0;
    // The device renders: cameras that target an eye render stereo.
    virtual bool GetActive() const { return false; }

    // The per-eye loop of a stereo camera.
    virtual float GetEyeAspect(int /*eye*/) const { return 1.0f; }
    virtual Matrix4x4f GetStereoViewMatrix(const Camera& /*camera*/, int /*eye*/) const { return Matrix4x4f::identity; }
    virtual Matrix4x4f GetStereoProjectionMatrix(const Camera& /*camera*/, int /*eye*/) const { return Matrix4x4f::identity; }
    virtual void BeginCameraStereoRender(Camera& /*camera*/, bool /*singlePass*/) {}
    virtual void BeginEye(Camera& /*camera*/, int /*eye*/) {}
    virtual void EndEye(Camera& /*camera*/, int /*eye*/) {}

    // Camera stacks draw into the eye textures.
    // The device's eye texture for an eye index (null when none).
    virtual RenderTexture* GetEyeTexture(int /*eye*/) const { return nullptr; }
    // The eye textures' dimension (kRTDimension2D or kRTDimension2DArray).
    virtual int GetEyeTextureDimension() const { return kRTDimension2D; }
    // Width, height, format, samples and slices of the eye textures.
    virtual RenderTextureDesc GetEyeTextureDesc() const { return {}; }
    // The stacks' intermediates get a depth the device can sample (kRTFlagSampleableDepth).
    virtual bool WantsSampleableDepth() const { return false; }
    // A stack begins; the flag is true when it is not deferred.
    virtual void OnStackBegin(bool /*notDeferred*/) {}
    // The stack's resolved intermediate, multisampled or not, for the device to present.
    virtual void HandOffIntermediate(RenderTexture* /*intermediate*/, bool /*multisampled*/) {}
    virtual void SetCurrentCamera(Camera* /*camera*/) {}
    virtual void OnStackRenderingEnded() {}
    // The headset's occlusion mesh into the rectangle (pixels) of the active target.
    virtual void DrawOcclusionMesh(const Rectf& /*rect*/) {}

    // The plug-ins' requests through the VR plug-in interface: eye textures made again at the next
    // frame, and the XR subsystem kinds the device created (a bit per kind).
    virtual void RequestEyeTextureRecreate() {}
    virtual uint32_t GetCreatedSubsystemKinds() const { return 0; }

    virtual ~IVRDevice() = default;
};
