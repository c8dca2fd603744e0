/*
 * Holds the command buffers attached to each camera or light event, with a pass mask beside each
 * buffer, and runs the matching ones when asked to execute an event. An attachment owns one
 * reference to its buffer, given back on removal, assignment or destruction. Copying clones the
 * buffers, so two sets do not share them. Execution walks a referenced snapshot, because a running
 * buffer may change the lists. An event number out of range is logged when adding and otherwise
 * acts like an event with nothing attached.
 */
#include "Runtime/Rendering/Cameras/RenderingEvents.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Runtime/Camera/RenderingEvents"

namespace
{
    // The 25 camera events' markers, then the 6 light events'.
    const ProfilerMarker s_CameraMarkers[kCameraEventCount] = {
        { 0, "CommandBuffer.BeforeDepthTexture" },
        { 0, "CommandBuffer.AfterDepthTexture" },
        { 0, "CommandBuffer.BeforeDepthNormalsTexture" },
        { 0, "CommandBuffer.AfterDepthNormalsTexture" },
        { 0, "CommandBuffer.BeforeGBuffer" },
        { 0, "CommandBuffer.AfterGBuffer" },
        { 0, "CommandBuffer.BeforeLighting" },
        { 0, "CommandBuffer.AfterLighting" },
        { 0, "CommandBuffer.BeforeFinalPass" },
        { 0, "CommandBuffer.AfterFinalPass" },
        { 0, "CommandBuffer.BeforeForwardOpaque" },
        { 0, "CommandBuffer.AfterForwardOpaque" },
        { 0, "CommandBuffer.BeforeImageEffectsOpaque" },
        { 0, "CommandBuffer.AfterImageEffectsOpaque" },
        { 0, "CommandBuffer.BeforeSkybox" },
        { 0, "CommandBuffer.AfterSkybox" },
        { 0, "CommandBuffer.BeforeForwardAlpha" },
        { 0, "CommandBuffer.AfterForwardAlpha" },
        { 0, "CommandBuffer.BeforeImageEffects" },
        { 0, "CommandBuffer.AfterImageEffects" },
        { 0, "CommandBuffer.AfterEverything" },
        { 0, "CommandBuffer.BeforeReflections" },
        { 0, "CommandBuffer.AfterReflections" },
        { 0, "CommandBuffer.BeforeHaloAndLensFlares" },
        { 0, "CommandBuffer.AfterHaloAndLensFlares" },
    };
    // Indexed directly by event number, like the camera table, so an entry out of order would
    // label the wrong event.
    const ProfilerMarker s_LightMarkers[kLightEventCount] = {
        { 0, "CommandBuffer.BeforeShadowMap" },
        { 0, "CommandBuffer.AfterShadowMap" },
        { 0, "CommandBuffer.BeforeScreenspaceMask" },
        { 0, "CommandBuffer.AfterScreenspaceMask" },
        { 0, "CommandBuffer.BeforeShadowMapPass" },
        { 0, "CommandBuffer.AfterShadowMapPass" },
    };

    // The table is chosen by the count alone, which works because the two counts differ. The event
    // is not range-checked here; ExecuteCommandBuffers does that first.
    const ProfilerMarker& MarkerOf(int eventCount, int event)
    {
        return eventCount == kLightEventCount ? s_LightMarkers[event] : s_CameraMarkers[event];
    }

    // Returned by reference for event numbers out of range, so they must outlive the call.
    const dynamic_array<RenderingCommandBuffer*> s_NoBuffers;
    const dynamic_array<uint32_t> s_NoMasks;
}

RenderingEvents::RenderingEvents(int eventCount)
    : m_EventCount(eventCount)
    , m_Events(kMemRenderer)
{
    m_Events.resize_initialized(size_t(eventCount));
}

RenderingEvents::RenderingEvents(const RenderingEvents& source)
    : m_EventCount(source.m_EventCount)
    , m_Events(kMemRenderer)
{
    // CopyFrom indexes the slots and does not create them, so they have to exist first.
    m_Events.resize_initialized(size_t(m_EventCount));
    CopyFrom(source);
}

RenderingEvents& RenderingEvents::operator=(const RenderingEvents& source)
{
    // Without this test, self-assignment would release the buffers and then copy from the emptied
    // lists.
    if (this == &source)
        return *this;
    // Runs before the count changes, because it loops to the old m_EventCount, and before the
    // clear, which would drop the pointers without releasing them.
    RemoveAllCommandBuffers();
    m_EventCount = source.m_EventCount;
    m_Events.clear();
    m_Events.resize_initialized(size_t(m_EventCount));
    CopyFrom(source);
    return *this;
}

RenderingEvents::~RenderingEvents()
{
    RemoveAllCommandBuffers();
}

// Expects empty slots of the same count: buffers are appended while masks are replaced, so
// leftovers would put the two arrays out of step.
void RenderingEvents::CopyFrom(const RenderingEvents& source)
{
    for (int event = 0; event < m_EventCount; ++event)
    {
        const Event& from = source.m_Events[event];
        Event& to = m_Events[event];
        for (RenderingCommandBuffer* buffer : from.buffers)
            to.buffers.push_back(RenderingCommandBuffer::Clone(buffer->GetMemoryLabel(), *buffer));
        to.masks = from.masks;
    }
}

void RenderingEvents::AddCommandBuffer(int event, RenderingCommandBuffer* buffer, uint32_t passMask)
{
    if (!IsEvent(event) || buffer == nullptr)
    {
        TRELM_ERROR("Cannot attach command buffer %s at event %d (%d events)", buffer != nullptr ? buffer->GetName().c_str() : "(null)", event, m_EventCount);
        return;
    }
    // One reference per attachment. The same buffer may be attached more than once, and then runs
    // once for each attachment whose mask matches.
    buffer->AddRef();
    m_Events[event].buffers.push_back(buffer);
    // Pushed in step with the buffer: entry i of masks belongs to entry i of buffers.
    m_Events[event].masks.push_back(passMask);
}

void RenderingEvents::RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    if (!IsEvent(event))
        return;
    Event& list = m_Events[event];
    // Goes backwards so that an erasure does not shift entries still to be visited. Removing A
    // from [A, B, A] erases index 2, then index 0, releases A twice and leaves [B].
    for (size_t i = list.buffers.size(); i-- > 0;)
    {
        if (list.buffers[i] != buffer)
            continue;
        list.buffers.erase(list.buffers.begin() + i);
        list.masks.erase(list.masks.begin() + i);
        // Comes after both erasures, so if this was the last reference, the lists no longer
        // mention the buffer. Later rounds compare the pointer's address without dereferencing it
        // unless another attachment, with its own reference, matches.
        buffer->Release();
    }
}

void RenderingEvents::RemoveCommandBuffers(int event)
{
    if (!IsEvent(event))
        return;
    Event& list = m_Events[event];
    // Emptied first: a buffer's destruction may look at the lists.
    dynamic_array<RenderingCommandBuffer*> buffers(std::move(list.buffers));
    list.buffers.clear();
    list.masks.clear();
    for (RenderingCommandBuffer* buffer : buffers)
        buffer->Release();
}

void RenderingEvents::RemoveAllCommandBuffers()
{
    for (int event = 0; event < m_EventCount; ++event)
        RemoveCommandBuffers(event);
}

const dynamic_array<RenderingCommandBuffer*>& RenderingEvents::GetCommandBuffers(int event) const
{
    // This is the live list, not a copy: adding or removing at the event changes what the caller
    // sees.
    return IsEvent(event) ? m_Events[event].buffers : s_NoBuffers;
}

const dynamic_array<uint32_t>& RenderingEvents::GetPassMasks(int event) const
{
    return IsEvent(event) ? m_Events[event].masks : s_NoMasks;
}

int RenderingEvents::GetCommandBufferCount() const
{
    size_t count = 0;
    // Counts attachments, not distinct buffers; one buffer attached at two events counts as 2.
    for (const Event& event : m_Events)
        count += event.buffers.size();
    return int(count);
}

void RenderingEvents::ExecuteCommandBuffers(int event, uint32_t passMask, ShaderPassContext& context, RenderNodeQueue* queue) const
{
    // An event with nothing attached costs no profiler event and no temporary queue.
    if (!IsEvent(event) || m_Events[event].buffers.empty())
        return;
    const ProfilerMarker& marker = MarkerOf(m_EventCount, event);
    ProfilerMarkerScope scope(marker);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(marker.name);
    RenderNodeQueue* ownQueue = nullptr;
    // ownQueue records that the queue was made here; a queue passed in by the caller is neither
    // cleared nor deleted below.
    if (queue == nullptr)
        queue = ownQueue = TRELM_NEW(RenderNodeQueue, kMemTempJobAlloc)(kMemTempJobAlloc);
    // A buffer may detach buffers of this event as it runs: walk a referenced copy.
    const Event& list = m_Events[event];
    dynamic_array<RenderingCommandBuffer*> buffers(list.buffers);
    dynamic_array<uint32_t> masks(list.masks);
    // The extra references keep a buffer alive if an earlier one detaches it. It still runs this
    // time, because the loop reads the snapshot.
    for (RenderingCommandBuffer* buffer : buffers)
        buffer->AddRef();
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        // One shared bit is enough: mask 5 (binary 101) runs for pass mask 4 but not for 2, and
        // mask 0 matches nothing.
        if ((masks[i] & passMask) == 0)
            continue;
        RenderingCommandBuffer& buffer = *buffers[i];
        if (buffer.GetQueueType() != kCommandBufferGraphicsQueue)
        {
            if (GPUFence* fence = CreateGPUFence(0))
            {
                // The fence is created before the switch and waited on after it, so the wait is
                // issued on the buffer's own queue.
                device.SwitchToQueue(buffer.GetQueueType());
                device.WaitOnGPUFence(fence);
                ReleaseGPUFence(fence);
            }
        }
        buffer.Execute(context, *queue, false, nullptr, buffer.GetQueueType(), nullptr);
    }
    // Covers the buffers skipped by their mask too, since they were also referenced above. A
    // buffer detached during the run may be destroyed here.
    for (RenderingCommandBuffer* buffer : buffers)
        buffer->Release();
    if (ownQueue != nullptr)
    {
        ownQueue->Clear(false);
        TRELM_DELETE(ownQueue, kMemTempJobAlloc);
    }
    device.EndProfileEvent();
}
