#pragma once
// RenderingEvents: the points of a camera's (25) or a light's (6) rendering at which attached
// command buffers run. Each event keeps its buffers in attach order, each with a pass mask and
// one reference of the buffer's. Running an event runs the buffers whose mask shares a bit with
// the firing's mask; an event without buffers costs a test and opens no profile event. A copy
// (a light's record copied for writing) holds clones of the buffers, never the buffers
// themselves. Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RenderingCommandBuffer;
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

// Light event indices.
enum LightEvent : int32_t
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap,
    kLightEventBeforeScreenspaceMask,
    kLightEventAfterScreenspaceMask,
    kLightEventBeforeShadowMapPass,
    kLightEventAfterShadowMapPass,
};

class RenderingEvents
{
public:
    explicit RenderingEvents(int eventCount);
    // Clones every buffer of source (under each buffer's own label); masks as they are.
    RenderingEvents(const RenderingEvents& source);
    RenderingEvents& operator=(const RenderingEvents& source);
    ~RenderingEvents();

    int GetEventCount() const { return m_EventCount; }
    // Appends buffer (taking a reference) with its mask; an event outside the list or a null
    // buffer is refused with an error.
    void AddCommandBuffer(int event, RenderingCommandBuffer* buffer, uint32_t passMask = ~0u);
    // Detaches every attachment of buffer at the event, releasing their references.
    void RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer);
    // Releases every buffer of the event (the last reference destroys a buffer).
    void RemoveCommandBuffers(int event);
    // The owner's reset and destruction.
    void RemoveAllCommandBuffers();
    // The event's buffers in attach order, and their masks (parallel).
    const dynamic_array<RenderingCommandBuffer*>& GetCommandBuffers(int event) const;
    const dynamic_array<uint32_t>& GetPassMasks(int event) const;
    // The attached buffers over all events.
    int GetCommandBufferCount() const;
    // Runs the event's buffers whose pass mask shares a bit with passMask, in attach order, each
    // with its own state save and restore. queue: the firing's render nodes (null: a queue made
    // for this firing).
    void ExecuteCommandBuffers(int event, uint32_t passMask, ShaderPassContext& context, RenderNodeQueue* queue) const;

private:
    struct Event
    {
        dynamic_array<RenderingCommandBuffer*> buffers;
        dynamic_array<uint32_t> masks;
    };
    void CopyFrom(const RenderingEvents& source);
    bool IsEvent(int event) const { return event >= 0 && event < m_EventCount; }

    int m_EventCount;
    dynamic_array<Event> m_Events;
};
