#pragma once
// RenderingEvents: the points of a camera's (25) or a light's (6) rendering at which attached
// command buffers run. No command buffer class exists here, so nothing can be attached: every
// event stays empty and running one costs a test and opens no profile event.

#include <cstdint>

class RenderNodeQueue;
struct ShaderPassContext;

enum CameraEvent : int32_t
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture,
    kCameraEventBeforeDepthNormalsTexture,
    kCameraEventAfterDepthNormalsTexture,
    kCameraEventBeforeGBuffer,
    kCameraEventAfterGBuffer,
    kCameraEventBeforeLighting,
    kCameraEventAfterLighting,
    kCameraEventBeforeFinalPass,
    kCameraEventAfterFinalPass,
    kCameraEventBeforeForwardOpaque,
    kCameraEventAfterForwardOpaque,
    kCameraEventBeforeImageEffectsOpaque,
    kCameraEventAfterImageEffectsOpaque,
    kCameraEventBeforeSkybox,
    kCameraEventAfterSkybox,
    kCameraEventBeforeForwardAlpha,
    kCameraEventAfterForwardAlpha,
    kCameraEventBeforeImageEffects,
    kCameraEventAfterImageEffects,
    kCameraEventAfterEverything,
    kCameraEventBeforeReflections,
    kCameraEventAfterReflections,
    kCameraEventBeforeHaloAndLensFlares,
    kCameraEventAfterHaloAndLensFlares,
    kCameraEventCount
};

constexpr int kLightEventCount = 6;

class RenderingEvents
{
public:
    explicit RenderingEvents(int eventCount) : m_EventCount(eventCount) {}

    int GetEventCount() const { return m_EventCount; }
    // The attached buffers over all events.
    int GetCommandBufferCount() const { return 0; }
    // Runs the event's buffers whose pass mask shares a bit with passMask, in attach order.
    void ExecuteCommandBuffers(int event, uint32_t passMask, ShaderPassContext& context, RenderNodeQueue* queue) const;

private:
    int m_EventCount;
};
