/*
 * Records Metal calls and runs them later on the CPU. A command buffer goes from not enqueued
 * through enqueued, committed and scheduled to completed or error, and its methods compare against
 * that order to turn away late calls. Encoders add their call lines to their own trace and the
 * buffer's; a render encoder also keeps the current state and copies it into each draw of its
 * pass. Ending an encoder that owns its pass queues that pass as one piece of work, and Execute
 * runs the queued pieces in order. Encoders therefore have to end before the commit.
 */
#include "Platform/Metal/MTLCommandBuffer.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLRenderPassExecution.h"
#include "Platform/Metal/MTLStandInInternal.h"

#include <chrono>

namespace
{
    double MonotonicSeconds()
    {
        // The steady clock does not jump when the wall clock is set, so end minus start is a true
        // duration. The value has no meaning as a time of day.
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
}

// ---------------------------------------------------------------- queue
MTLCommandBuffer* MTLCommandQueue::commandBuffer()
{
    // Counted before the fault test, so a request answered with nil counts too.
    MTLStandInCount("commandBuffer");
    if (MTLStandInTakeFault(&MTLStandInFaults::nilCommandBuffers))
        return nullptr;
    return new MTLCommandBuffer(this);
}

// ---------------------------------------------------------------- command buffer
MTLCommandBuffer::~MTLCommandBuffer() = default;

void MTLCommandBuffer::Trace(std::string line)
{
    // Counts the call under its selector, which is the text before the first space. A line without
    // a space, such as "enqueue", makes find return npos and counts whole. This must precede the
    // move below, which empties the line.
    MTLStandInCount(std::string_view(line).substr(0, line.find(' ')));
    m_Trace.push_back(std::move(line));
}

std::vector<std::string> MTLCommandBuffer::standInTrace() const { return m_Trace; }

NSError* MTLCommandBuffer::error() const { return m_Error.get(); }

void MTLCommandBuffer::setLabel(std::string label)
{
    // The line is built from the label before the label is moved away.
    Trace(MTLTraceLine("setLabel:", label));
    m_Label = std::move(label);
}

void MTLCommandBuffer::enqueue()
{
    Trace("enqueue");
    // A second enqueue, or one after commit, is traced but must not put the buffer in the queue
    // twice.
    if (status() != MTLCommandBufferStatusNotEnqueued)
        return;
    m_Status.store(MTLCommandBufferStatusEnqueued, std::memory_order_release);
    MTLStandInGPU::Enqueue(this);
}

void MTLCommandBuffer::commit()
{
    Trace("commit");
    // Relies on the status values rising in the order of the buffer's life, so this also catches
    // buffers already scheduled, completed or failed.
    if (status() >= MTLCommandBufferStatusCommitted)
    {
        MTLStandInReportError("command buffer '%s' committed twice", m_Label.c_str());
        return;
    }
    // Reported only; the commit goes on. Work that the open encoder would add at its end is not in
    // the buffer yet.
    if (m_EncoderOpen)
        MTLStandInReportError("command buffer '%s' committed with an encoder still open", m_Label.c_str());
    // A commit without an earlier enqueue takes its place in the queue here. A buffer enqueued
    // before keeps the place it got then.
    if (status() == MTLCommandBufferStatusNotEnqueued)
    {
        m_Status.store(MTLCommandBufferStatusEnqueued, std::memory_order_release);
        MTLStandInGPU::Enqueue(this);
    }
    // The release order makes what was recorded before this store visible to a thread that reads
    // the status with acquire. Notify comes after it, so whoever is woken finds the new status.
    m_Status.store(MTLCommandBufferStatusCommitted, std::memory_order_release);
    MTLStandInGPU::Notify();
}

void MTLCommandBuffer::waitUntilScheduled()
{
    // Counted but not put in the trace: waiting is not part of what the buffer encodes, and it may
    // happen after the commit.
    MTLStandInCount("waitUntilScheduled");
    MTLStandInGPU::WaitFor(this, MTLCommandBufferStatusScheduled);
}

void MTLCommandBuffer::waitUntilCompleted()
{
    MTLStandInCount("waitUntilCompleted");
    MTLStandInGPU::WaitFor(this, MTLCommandBufferStatusCompleted);
}

void MTLCommandBuffer::addScheduledHandler(MTLCommandBufferHandler handler)
{
    Trace("addScheduledHandler:");
    // Execute walks this list after the commit, so adding to it then could move the elements under
    // the loop. The refused call still has its trace line.
    if (status() >= MTLCommandBufferStatusCommitted)
        return MTLStandInReportError("addScheduledHandler: on a committed command buffer");
    m_ScheduledHandlers.push_back(std::move(handler));
}

void MTLCommandBuffer::addCompletedHandler(MTLCommandBufferHandler handler)
{
    Trace("addCompletedHandler:");
    // Same rule as for scheduled handlers; Execute moves this list out once the work is done.
    if (status() >= MTLCommandBufferStatusCommitted)
        return MTLStandInReportError("addCompletedHandler: on a committed command buffer");
    m_CompletedHandlers.push_back(std::move(handler));
}

void MTLCommandBuffer::presentDrawable(MTLDrawable* drawable)
{
    Trace(MTLTraceLine("presentDrawable:", drawable));
    // A nil drawable or a late call is traced and otherwise ignored, without an error. The
    // duration 0.0 stands for no minimum, and Execute presents the drawables in the order of these
    // calls.
    if (drawable != nullptr && status() < MTLCommandBufferStatusCommitted)
        m_Drawables.emplace_back(drawable, 0.0);
}

void MTLCommandBuffer::presentDrawable(MTLDrawable* drawable, double minimumDuration)
{
    Trace(MTLTraceLine("presentDrawable:afterMinimumDuration:", drawable, minimumDuration));
    if (drawable != nullptr && status() < MTLCommandBufferStatusCommitted)
        m_Drawables.emplace_back(drawable, minimumDuration);
}

bool MTLCommandBuffer::respondsToSelector(std::string_view selector) const
{
    // These are the methods whose presence depends on the system. Other selectors get false, even
    // those this class implements, so only ask about optional ones. The string copy supplies the
    // terminating zero that a string_view need not have.
    if (selector == "presentDrawable:afterMinimumDuration:" || selector == "GPUStartTime" || selector == "GPUEndTime")
        return MTLProtocolDeclaresInstanceMethod("MTLCommandBuffer", std::string(selector).c_str());
    return false;
}

// Gate for new encoders. It returns false only once the buffer is committed; an encoder that is
// still open is reported, yet the new one is allowed.
bool MTLCommandBuffer::BeginEncoder(const char* kind)
{
    if (status() >= MTLCommandBufferStatusCommitted)
    {
        MTLStandInReportError("%s on a committed command buffer", kind);
        return false;
    }
    if (m_EncoderOpen)
        MTLStandInReportError("%s while another encoder of the command buffer is open", kind);
    m_EncoderOpen = true;
    return true;
}

MTLRenderCommandEncoder* MTLCommandBuffer::renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor)
{
    Trace("renderCommandEncoderWithDescriptor:");
    // The nil test comes first, so a call without a descriptor does not mark an encoder as open.
    if (descriptor == nullptr || !BeginEncoder("renderCommandEncoderWithDescriptor:"))
        return nullptr;
    auto pass = std::make_shared<RenderPass>();
    // The pass holds a copy of the descriptor instead of the caller's object. Adopt takes over the
    // reference that copy() hands back and does not add another.
    pass->descriptor = MTLRef<MTLRenderPassDescriptor>::Adopt(descriptor->copy());
    m_Passes.push_back(pass);
    // The pass is shared by the buffer, the encoder and later the queued work. The flag true tells
    // the encoder to queue the pass itself when it ends.
    return new MTLRenderCommandEncoder(this, std::move(pass), true);
}

MTLParallelRenderCommandEncoder* MTLCommandBuffer::parallelRenderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor)
{
    Trace("parallelRenderCommandEncoderWithDescriptor:");
    if (descriptor == nullptr || !BeginEncoder("parallelRenderCommandEncoderWithDescriptor:"))
        return nullptr;
    auto pass = std::make_shared<RenderPass>();
    pass->descriptor = MTLRef<MTLRenderPassDescriptor>::Adopt(descriptor->copy());
    // Marks a pass whose draws are gathered from sub-encoders.
    pass->parallel = true;
    m_Passes.push_back(pass);
    return new MTLParallelRenderCommandEncoder(this, std::move(pass));
}

MTLBlitCommandEncoder* MTLCommandBuffer::blitCommandEncoder()
{
    Trace("blitCommandEncoder");
    // There is no pass here: blit and compute encoders take just the buffer.
    return BeginEncoder("blitCommandEncoder") ? new MTLBlitCommandEncoder(this) : nullptr;
}

MTLComputeCommandEncoder* MTLCommandBuffer::computeCommandEncoder()
{
    Trace("computeCommandEncoder");
    return BeginEncoder("computeCommandEncoder") ? new MTLComputeCommandEncoder(this) : nullptr;
}

// Runs the committed buffer once, from scheduled to finished. The order is what callers see:
// scheduled handlers, work, drawables, error, final status, completed handlers, and only then the
// finished flag.
void MTLCommandBuffer::Execute()
{
    // Set and announced before the handlers run, so a scheduled handler already sees the scheduled
    // status.
    m_Status.store(MTLCommandBufferStatusScheduled, std::memory_order_release);
    MTLStandInGPU::Notify();
    for (MTLCommandBufferHandler& handler : m_ScheduledHandlers)
        handler(this);
    m_GPUStart = MonotonicSeconds();
    std::string message;
    bool ok = true;
    {
        // Objects autoreleased by the work are let go at the end of this block, before the end
        // time is taken.
        NSAutoreleasePoolScope pool;
        for (Work& work : m_Work)
            if (!(ok = work(message)))
                break;
    }
    m_GPUEnd = MonotonicSeconds();
    // Drawables go back to their layer whether or not the work succeeded.
    for (auto& [drawable, duration] : m_Drawables)
        drawable->standInPresent(duration);
    if (!ok)
    {
        MTLStandInReportError("command buffer '%s' failed: %s", m_Label.c_str(), message.c_str());
        // The error is stored before the status below, so a thread that reads the error status
        // with acquire also finds the error object.
        m_Error = MTLRef<NSError>::Adopt(new NSError("MTLCommandBufferErrorDomain", 1, message));
    }
    m_Status.store(ok ? MTLCommandBufferStatusCompleted : MTLCommandBufferStatusError, std::memory_order_release);
    // The final status is set before this point, so completed handlers can read the status, the
    // error and the times. The list is moved to a local, so the handlers are released here as
    // well.
    std::vector<MTLCommandBufferHandler> handlers = std::move(m_CompletedHandlers);
    for (MTLCommandBufferHandler& handler : handlers)
        handler(this);
    // What the work held is let go now, not when the last reference to the buffer goes.
    handlers.clear();
    m_Work.clear();
    m_Drawables.clear();
    m_ScheduledHandlers.clear();
    // Comes last, so a thread that sees the flag with acquire knows the handlers have returned and
    // the held references have been dropped.
    m_Finished.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------- encoders
bool MTLCommandEncoder::Record(std::string line)
{
    if (m_Ended)
    {
        MTLStandInReportError("%s on an encoder that has ended", line.c_str());
        return false;
    }
    // Copied here and moved on the next line; the other way round this trace would get an emptied
    // string.
    m_Trace.push_back(line);
    m_Buffer->Trace(std::move(line));
    return true;
}

void MTLCommandEncoder::setLabel(std::string label)
{
    // The trace line is finished before the body moves the label.
    if (Record(MTLTraceLine("setLabel:", label)))
        m_Label = std::move(label);
}

void MTLCommandEncoder::pushDebugGroup(std::string_view name)
{
    if (Record(MTLTraceLine("pushDebugGroup:", name)))
        ++m_DebugDepth;
}

void MTLCommandEncoder::popDebugGroup()
{
    if (!Record("popDebugGroup"))
        return;
    // Keeps the depth from going below zero. The unmatched pop stays in the trace.
    if (m_DebugDepth == 0)
        return MTLStandInReportError("popDebugGroup without a debug group");
    --m_DebugDepth;
}

void MTLCommandEncoder::insertDebugSignpost(std::string_view name)
{
    Record(MTLTraceLine("insertDebugSignpost:", name));
}

void MTLCommandEncoder::endEncoding()
{
    // Recorded while m_Ended is still false, or the line would be refused. A second endEncoding
    // fails here, so OnEnd runs once and the pass is not queued twice.
    if (!Record("endEncoding"))
        return;
    // Open debug groups are reported but do not stop the encoder from ending.
    if (m_DebugDepth != 0)
        MTLStandInReportError("endEncoding with %d debug groups open", m_DebugDepth);
    m_Ended = true;
    OnEnd();
}

// ---------------------------------------------------------------- render encoders
MTLRenderCommandEncoder::MTLRenderCommandEncoder(MTLCommandBuffer* buffer, std::shared_ptr<MTLCommandBuffer::RenderPass> pass, bool ownsPass)
    : MTLCommandEncoder(buffer), m_Pass(std::move(pass)), m_OwnsPass(ownsPass)
{
    // The viewport and scissor start as the first attachment's size.
    const MTLRenderPassDescriptor& d = *m_Pass->descriptor;
    MTLTexture* first = nullptr;
    // Stops at the first colour attachment that has a texture. Attachments that are absent or have
    // none are passed over: with only slot 2 filled, its texture sets the size.
    for (size_t i = 0; i < 8 && first == nullptr; ++i)
        if (const MTLRenderPassColorAttachmentDescriptor* a = d.colorAttachments().peek(i))
            first = a->texture();
    // A depth-only pass takes its size from the depth texture. With neither, the viewport and
    // scissor keep the defaults of the state.
    if (first == nullptr && d.depthAttachment() != nullptr)
        first = d.depthAttachment()->texture();
    if (first != nullptr)
    {
        const NSUInteger level = 0;
        // A 640x480 texture gives a viewport of 0, 0, 640, 480 with depth 0 to 1, and the scissor
        // below covers the same area.
        m_State.viewport = {0, 0, double(first->levelWidth(level)), double(first->levelHeight(level)), 0, 1};
        m_State.scissor = {0, 0, first->levelWidth(level), first->levelHeight(level)};
    }
}

void MTLRenderCommandEncoder::OnEnd()
{
    if (!m_OwnsPass)
        return; // a parallel encoder's sub-encoder: its owner adds the pass
    CloseInBuffer();
    // The lambda gets its own shared pointer and not this, so the queued work does not need the
    // encoder to be alive.
    std::shared_ptr<MTLCommandBuffer::RenderPass> pass = m_Pass;
    AddWork([pass](std::string& message) { return MTLStandInExecuteRenderPass(*pass, message); });
}

// Gives the draw a copy of the whole state, so later set calls affect only later draws. Set
// pipeline A, draw, set B, draw: the first draw keeps A. Buffer contents are not copied, only the
// bindings.
void MTLRenderCommandEncoder::AddDraw(MTLStandInDraw draw)
{
    draw.state = m_State;
    m_Pass->draws.push_back(std::move(draw));
}

void MTLRenderCommandEncoder::SetBuffer(MTLStandInBufferBinding* table, const char* selector, MTLBuffer* b, NSUInteger offset, NSUInteger index)
{
    if (!Record(MTLTraceLine(selector, b, offset, index)))
        return;
    // Valid indices are 0 to 30. The call is in the trace even when the index is refused, and the
    // old binding stays.
    if (index >= 31)
        return MTLStandInReportError("%s index %llu out of range", selector, (unsigned long long)index);
    // The null third member drops inline bytes set earlier at this index, so an entry holds either
    // a buffer or bytes.
    table[index] = {b, offset, nullptr};
}

void MTLRenderCommandEncoder::SetBytes(MTLStandInBufferBinding* table, const char* selector, const void* bytes, NSUInteger length, NSUInteger index)
{
    if (!Record(MTLTraceLine(selector, length, index)))
        return;
    // A null pointer is accepted only with length 0, which binds an empty byte array.
    if (index >= 31 || (bytes == nullptr && length != 0))
        return MTLStandInReportError("%s index %llu out of range or no bytes", selector, (unsigned long long)index);
    // The caller may reuse its memory as soon as the call returns, while the draw runs after the
    // commit. A fresh vector is made per call, so earlier draws that share the previous one keep
    // their bytes.
    auto copy = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    table[index] = {MTLRef<MTLBuffer>(), 0, std::move(copy)};
}

void MTLRenderCommandEncoder::SetTexture(MTLRef<MTLTexture>* table, const char* selector, MTLTexture* texture, NSUInteger index)
{
    if (!Record(MTLTraceLine(selector, texture, index)))
        return;
    // Textures use the same limit as buffers, 0 to 30.
    if (index >= 31)
        return MTLStandInReportError("%s index %llu out of range", selector, (unsigned long long)index);
    table[index] = texture;
}

void MTLRenderCommandEncoder::SetSampler(MTLRef<MTLSamplerState>* table, const char* selector, MTLSamplerState* sampler, NSUInteger index)
{
    if (!Record(MTLTraceLine(selector, sampler, index)))
        return;
    // Samplers have 16 slots, 0 to 15, fewer than buffers and textures.
    if (index >= 16)
        return MTLStandInReportError("%s index %llu out of range", selector, (unsigned long long)index);
    table[index] = sampler;
}

void MTLRenderCommandEncoder::setRenderPipelineState(MTLRenderPipelineState* state)
{
    if (Record(MTLTraceLine("setRenderPipelineState:", state)))
        m_State.pipeline = state;
}

void MTLRenderCommandEncoder::setDepthStencilState(MTLDepthStencilState* state)
{
    if (Record(MTLTraceLine("setDepthStencilState:", state)))
        m_State.depthStencil = state;
}

// The vertex and fragment variants differ only in the table they fill and the selector they trace;
// the checks are in the shared helpers.
void MTLRenderCommandEncoder::setVertexBuffer(MTLBuffer* b, NSUInteger offset, NSUInteger index) { SetBuffer(m_State.vertexBuffers, "setVertexBuffer:offset:atIndex:", b, offset, index); }
void MTLRenderCommandEncoder::setFragmentBuffer(MTLBuffer* b, NSUInteger offset, NSUInteger index) { SetBuffer(m_State.fragmentBuffers, "setFragmentBuffer:offset:atIndex:", b, offset, index); }
void MTLRenderCommandEncoder::setVertexBytes(const void* bytes, NSUInteger length, NSUInteger index) { SetBytes(m_State.vertexBuffers, "setVertexBytes:length:atIndex:", bytes, length, index); }
void MTLRenderCommandEncoder::setFragmentBytes(const void* bytes, NSUInteger length, NSUInteger index) { SetBytes(m_State.fragmentBuffers, "setFragmentBytes:length:atIndex:", bytes, length, index); }

void MTLRenderCommandEncoder::setVertexBufferOffset(NSUInteger offset, NSUInteger index)
{
    // Changes the offset alone and keeps the buffer or bytes already bound there. An index past 30
    // is traced and then ignored without an error.
    if (Record(MTLTraceLine("setVertexBufferOffset:atIndex:", offset, index)) && index < 31)
        m_State.vertexBuffers[index].offset = offset;
}

void MTLRenderCommandEncoder::setFragmentBufferOffset(NSUInteger offset, NSUInteger index)
{
    if (Record(MTLTraceLine("setFragmentBufferOffset:atIndex:", offset, index)) && index < 31)
        m_State.fragmentBuffers[index].offset = offset;
}

void MTLRenderCommandEncoder::setVertexBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, MTLRange range)
{
    if (!Record(MTLTraceLine("setVertexBuffers:offsets:withRange:", range)))
        return;
    // The first test keeps 31 - location from wrapping. Location 28 with length 3 fills 28 to 30;
    // location 30 with length 2 is refused because only one slot is left. A refused range binds
    // nothing.
    if (range.location > 31 || range.length > 31 - range.location)
        return MTLStandInReportError("setVertexBuffers:offsets:withRange: range out of bounds");
    // Both arrays are read from 0, while the slots start at range.location. The arrays must hold
    // range.length entries.
    for (NSUInteger i = 0; i < range.length; ++i)
        m_State.vertexBuffers[range.location + i] = {buffers[i], offsets[i], nullptr};
}

void MTLRenderCommandEncoder::setFragmentBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, MTLRange range)
{
    if (!Record(MTLTraceLine("setFragmentBuffers:offsets:withRange:", range)))
        return;
    if (range.location > 31 || range.length > 31 - range.location)
        return MTLStandInReportError("setFragmentBuffers:offsets:withRange: range out of bounds");
    for (NSUInteger i = 0; i < range.length; ++i)
        m_State.fragmentBuffers[range.location + i] = {buffers[i], offsets[i], nullptr};
}

void MTLRenderCommandEncoder::setVertexTexture(MTLTexture* texture, NSUInteger index) { SetTexture(m_State.vertexTextures, "setVertexTexture:atIndex:", texture, index); }
void MTLRenderCommandEncoder::setFragmentTexture(MTLTexture* texture, NSUInteger index) { SetTexture(m_State.fragmentTextures, "setFragmentTexture:atIndex:", texture, index); }

void MTLRenderCommandEncoder::setVertexTextures(MTLTexture* const* textures, MTLRange range)
{
    if (!Record(MTLTraceLine("setVertexTextures:withRange:", range)))
        return;
    // Checked in full before the loop, so the table is not left half changed.
    if (range.location > 31 || range.length > 31 - range.location)
        return MTLStandInReportError("setVertexTextures:withRange: range out of bounds");
    for (NSUInteger i = 0; i < range.length; ++i)
        m_State.vertexTextures[range.location + i] = textures[i];
}

void MTLRenderCommandEncoder::setFragmentTextures(MTLTexture* const* textures, MTLRange range)
{
    if (!Record(MTLTraceLine("setFragmentTextures:withRange:", range)))
        return;
    if (range.location > 31 || range.length > 31 - range.location)
        return MTLStandInReportError("setFragmentTextures:withRange: range out of bounds");
    for (NSUInteger i = 0; i < range.length; ++i)
        m_State.fragmentTextures[range.location + i] = textures[i];
}

void MTLRenderCommandEncoder::setVertexSamplerState(MTLSamplerState* s, NSUInteger index) { SetSampler(m_State.vertexSamplers, "setVertexSamplerState:atIndex:", s, index); }
void MTLRenderCommandEncoder::setFragmentSamplerState(MTLSamplerState* s, NSUInteger index) { SetSampler(m_State.fragmentSamplers, "setFragmentSamplerState:atIndex:", s, index); }

void MTLRenderCommandEncoder::setVertexSamplerStates(MTLSamplerState* const* samplers, MTLRange range)
{
    if (!Record(MTLTraceLine("setVertexSamplerStates:withRange:", range)))
        return;
    // Same check with the 16 sampler slots: location 14 with length 3 is refused, since two are
    // left.
    if (range.location > 16 || range.length > 16 - range.location)
        return MTLStandInReportError("setVertexSamplerStates:withRange: range out of bounds");
    for (NSUInteger i = 0; i < range.length; ++i)
        m_State.vertexSamplers[range.location + i] = samplers[i];
}

void MTLRenderCommandEncoder::setFragmentSamplerStates(MTLSamplerState* const* samplers, MTLRange range)
{
    if (!Record(MTLTraceLine("setFragmentSamplerStates:withRange:", range)))
        return;
    if (range.location > 16 || range.length > 16 - range.location)
        return MTLStandInReportError("setFragmentSamplerStates:withRange: range out of bounds");
    for (NSUInteger i = 0; i < range.length; ++i)
        m_State.fragmentSamplers[range.location + i] = samplers[i];
}

void MTLRenderCommandEncoder::setViewport(MTLViewport v)
{
    if (Record(MTLTraceLine("setViewport:", v.originX, v.originY, v.width, v.height, v.znear, v.zfar)))
        m_State.viewport = v;
}

void MTLRenderCommandEncoder::setScissorRect(MTLScissorRect r)
{
    if (Record(MTLTraceLine("setScissorRect:", r.x, r.y, r.width, r.height)))
        m_State.scissor = r;
}

void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode) { if (Record(MTLTraceLine("setCullMode:", mode))) m_State.cullMode = mode; }
void MTLRenderCommandEncoder::setFrontFacingWinding(MTLWinding w) { if (Record(MTLTraceLine("setFrontFacingWinding:", w))) m_State.frontFacingWinding = w; }
void MTLRenderCommandEncoder::setTriangleFillMode(MTLTriangleFillMode mode) { if (Record(MTLTraceLine("setTriangleFillMode:", mode))) m_State.triangleFillMode = mode; }
void MTLRenderCommandEncoder::setDepthClipMode(MTLDepthClipMode mode) { if (Record(MTLTraceLine("setDepthClipMode:", mode))) m_State.depthClipMode = mode; }

void MTLRenderCommandEncoder::setDepthBias(float bias, float slopeScale, float clamp)
{
    if (!Record(MTLTraceLine("setDepthBias:slopeScale:clamp:", bias, slopeScale, clamp)))
        return;
    // The three values are set together, as one call describes the whole bias.
    m_State.depthBias = bias, m_State.depthSlopeScale = slopeScale, m_State.depthBiasClamp = clamp;
}

void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    if (Record(MTLTraceLine("setStencilReferenceValue:", value)))
        m_State.frontStencilReference = m_State.backStencilReference = value;
}

void MTLRenderCommandEncoder::setStencilFrontReferenceValue(uint32_t front, uint32_t back)
{
    if (Record(MTLTraceLine("setStencilFrontReferenceValue:backReferenceValue:", front, back)))
        m_State.frontStencilReference = front, m_State.backStencilReference = back;
}

void MTLRenderCommandEncoder::setBlendColor(float r, float g, float b, float a)
{
    if (!Record(MTLTraceLine("setBlendColorRed:green:blue:alpha:", r, g, b, a)))
        return;
    m_State.blendColor[0] = r, m_State.blendColor[1] = g, m_State.blendColor[2] = b, m_State.blendColor[3] = a;
}

void MTLRenderCommandEncoder::setVisibilityResultMode(MTLVisibilityResultMode mode, NSUInteger offset)
{
    if (Record(MTLTraceLine("setVisibilityResultMode:offset:", mode, offset)))
        m_State.visibilityResultMode = mode, m_State.visibilityResultOffset = offset;
}

void MTLRenderCommandEncoder::setTessellationFactorBuffer(MTLBuffer* b, NSUInteger offset, NSUInteger instanceStride)
{
    if (!Record(MTLTraceLine("setTessellationFactorBuffer:offset:instanceStride:", b, offset, instanceStride)))
        return;
    // Uses the same binding type as the buffer tables, with no inline bytes.
    m_State.tessellationFactors = {b, offset, nullptr};
    m_State.tessellationFactorInstanceStride = instanceStride;
}

void MTLRenderCommandEncoder::setTessellationFactorScale(float scale)
{
    if (Record(MTLTraceLine("setTessellationFactorScale:", scale)))
        m_State.tessellationFactorScale = scale;
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, NSUInteger vertexStart, NSUInteger vertexCount, NSUInteger instanceCount, NSUInteger baseInstance)
{
    if (!Record(MTLTraceLine("drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance:", type, vertexStart, vertexCount, instanceCount, baseInstance)))
        return;
    // A draw is filled with the fields its kind needs; the others keep their defaults, so the code
    // that runs it must look at kind first. AddDraw then adds the state.
    MTLStandInDraw draw;
    draw.kind = MTLStandInDraw::kPrimitives;
    draw.primitiveType = type, draw.vertexStart = vertexStart, draw.vertexCount = vertexCount, draw.instanceCount = instanceCount, draw.baseInstance = baseInstance;
    AddDraw(std::move(draw));
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, NSUInteger indexCount, MTLIndexType indexType, MTLBuffer* indexBuffer,
    NSUInteger indexBufferOffset, NSUInteger instanceCount, NSInteger baseVertex, NSUInteger baseInstance)
{
    if (!Record(MTLTraceLine("drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:baseVertex:baseInstance:", type,
            indexCount, indexType, indexBuffer, indexBufferOffset, instanceCount, baseVertex, baseInstance)))
        return;
    MTLStandInDraw draw;
    draw.kind = MTLStandInDraw::kIndexed;
    // The draw refers to the index buffer and does not copy the indices, so they are read when the
    // work runs.
    draw.primitiveType = type, draw.indexCount = indexCount, draw.indexType = indexType, draw.indexBuffer = indexBuffer;
    draw.indexBufferOffset = indexBufferOffset, draw.instanceCount = instanceCount, draw.baseVertex = baseVertex, draw.baseInstance = baseInstance;
    AddDraw(std::move(draw));
}

void MTLRenderCommandEncoder::drawPrimitivesIndirect(MTLPrimitiveType type, MTLBuffer* indirectBuffer, NSUInteger indirectBufferOffset)
{
    // The traced name is the Objective-C selector, which begins like the direct draw's; only the
    // C++ name says Indirect.
    if (!Record(MTLTraceLine("drawPrimitives:indirectBuffer:indirectBufferOffset:", type, indirectBuffer, indirectBufferOffset)))
        return;
    MTLStandInDraw draw;
    draw.kind = MTLStandInDraw::kPrimitivesIndirect;
    // Vertex and instance counts are not set here, because in Metal an indirect draw takes them
    // from the indirect buffer.
    draw.primitiveType = type, draw.indirectBuffer = indirectBuffer, draw.indirectBufferOffset = indirectBufferOffset;
    AddDraw(std::move(draw));
}

void MTLRenderCommandEncoder::drawIndexedPrimitivesIndirect(MTLPrimitiveType type, MTLIndexType indexType, MTLBuffer* indexBuffer, NSUInteger indexBufferOffset,
    MTLBuffer* indirectBuffer, NSUInteger indirectBufferOffset)
{
    if (!Record(MTLTraceLine("drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:", type, indexType,
            indexBuffer, indexBufferOffset, indirectBuffer, indirectBufferOffset)))
        return;
    MTLStandInDraw draw;
    draw.kind = MTLStandInDraw::kIndexedIndirect;
    // The index type, buffer and offset still come from the call; only the counts and bases are
    // left to the indirect buffer.
    draw.primitiveType = type, draw.indexType = indexType, draw.indexBuffer = indexBuffer, draw.indexBufferOffset = indexBufferOffset;
    draw.indirectBuffer = indirectBuffer, draw.indirectBufferOffset = indirectBufferOffset;
    AddDraw(std::move(draw));
}

void MTLRenderCommandEncoder::drawPatches(NSUInteger controlPoints, NSUInteger patchStart, NSUInteger patchCount, MTLBuffer* patchIndexBuffer,
    NSUInteger patchIndexBufferOffset, NSUInteger instanceCount, NSUInteger baseInstance)
{
    if (!Record(MTLTraceLine("drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:", controlPoints,
            patchStart, patchCount, patchIndexBuffer, patchIndexBufferOffset, instanceCount, baseInstance)))
        return;
    MTLStandInDraw draw;
    draw.kind = MTLStandInDraw::kPatches;
    // The patch index buffer selects patches, unlike the control point index buffer of
    // drawIndexedPatches, which selects the control points within them.
    draw.patchControlPoints = controlPoints, draw.patchStart = patchStart, draw.patchCount = patchCount, draw.patchIndexBuffer = patchIndexBuffer;
    draw.patchIndexBufferOffset = patchIndexBufferOffset, draw.instanceCount = instanceCount, draw.baseInstance = baseInstance;
    AddDraw(std::move(draw));
}

void MTLRenderCommandEncoder::drawIndexedPatches(NSUInteger controlPoints, NSUInteger patchStart, NSUInteger patchCount, MTLBuffer* patchIndexBuffer,
    NSUInteger patchIndexBufferOffset, MTLBuffer* controlPointIndexBuffer, NSUInteger controlPointIndexBufferOffset, NSUInteger instanceCount, NSUInteger baseInstance)
{
    if (!Record(MTLTraceLine("drawIndexedPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:controlPointIndexBuffer:controlPointIndexBufferOffset:instanceCount:baseInstance:",
            controlPoints, patchStart, patchCount, patchIndexBuffer, patchIndexBufferOffset, controlPointIndexBuffer, controlPointIndexBufferOffset, instanceCount, baseInstance)))
        return;
    MTLStandInDraw draw;
    draw.kind = MTLStandInDraw::kIndexedPatches;
    draw.patchControlPoints = controlPoints, draw.patchStart = patchStart, draw.patchCount = patchCount, draw.patchIndexBuffer = patchIndexBuffer;
    // Two index buffers with separate offsets go into this draw; swapping them would mix up patch
    // and control point lookups.
    draw.patchIndexBufferOffset = patchIndexBufferOffset, draw.controlPointIndexBuffer = controlPointIndexBuffer;
    draw.controlPointIndexBufferOffset = controlPointIndexBufferOffset, draw.instanceCount = instanceCount, draw.baseInstance = baseInstance;
    AddDraw(std::move(draw));
}

void MTLRenderCommandEncoder::setColorStoreAction(MTLStoreAction action, NSUInteger index)
{
    if (Record(MTLTraceLine("setColorStoreAction:atIndex:", action, index)))
        MTLStandInSetDeferredStoreAction(*m_Pass, int(index), action);
}

void MTLRenderCommandEncoder::setDepthStoreAction(MTLStoreAction action)
{
    if (Record(MTLTraceLine("setDepthStoreAction:", action)))
        MTLStandInSetDeferredStoreAction(*m_Pass, kMTLStandInDepthAttachment, action);
}

void MTLRenderCommandEncoder::setStencilStoreAction(MTLStoreAction action)
{
    if (Record(MTLTraceLine("setStencilStoreAction:", action)))
        MTLStandInSetDeferredStoreAction(*m_Pass, kMTLStandInStencilAttachment, action);
}

// Fences are only traced; no work is queued for them.
void MTLRenderCommandEncoder::waitForFence(MTLFence* fence, MTLRenderStages stages) { Record(MTLTraceLine("waitForFence:beforeStages:", fence, stages)); }
void MTLRenderCommandEncoder::updateFence(MTLFence* fence, MTLRenderStages stages) { Record(MTLTraceLine("updateFence:afterStages:", fence, stages)); }

MTLParallelRenderCommandEncoder::MTLParallelRenderCommandEncoder(MTLCommandBuffer* buffer, std::shared_ptr<MTLCommandBuffer::RenderPass> pass)
    : MTLCommandEncoder(buffer), m_Pass(std::move(pass))
{
}

MTLRenderCommandEncoder* MTLParallelRenderCommandEncoder::renderCommandEncoder()
{
    if (!Record("renderCommandEncoder"))
        return nullptr;
    // Each sub-encoder records into a pass of its own, joined in order at the end.
    auto part = std::make_shared<MTLCommandBuffer::RenderPass>();
    // The parts share the parent's descriptor, so the sub-encoders start with the same viewport
    // and scissor.
    part->descriptor = m_Pass->descriptor;
    // Made without BeginEncoder, so several sub-encoders can be open at once while the buffer
    // counts only the parallel one. The flag false keeps a sub-encoder from queuing its part on
    // its own.
    MTLRenderCommandEncoder* encoder = new MTLRenderCommandEncoder(buffer(), part, false);
    // Kept so that OnEnd can reach the draws, in the order in which the sub-encoders were created.
    m_SubEncoders.emplace_back(encoder);
    return encoder;
}

void MTLParallelRenderCommandEncoder::setColorStoreAction(MTLStoreAction action, NSUInteger index)
{
    if (Record(MTLTraceLine("setColorStoreAction:atIndex:", action, index)))
        MTLStandInSetDeferredStoreAction(*m_Pass, int(index), action);
}

void MTLParallelRenderCommandEncoder::setDepthStoreAction(MTLStoreAction action)
{
    if (Record(MTLTraceLine("setDepthStoreAction:", action)))
        MTLStandInSetDeferredStoreAction(*m_Pass, kMTLStandInDepthAttachment, action);
}

void MTLParallelRenderCommandEncoder::setStencilStoreAction(MTLStoreAction action)
{
    if (Record(MTLTraceLine("setStencilStoreAction:", action)))
        MTLStandInSetDeferredStoreAction(*m_Pass, kMTLStandInStencilAttachment, action);
}

void MTLParallelRenderCommandEncoder::OnEnd()
{
    for (const MTLRef<MTLRenderCommandEncoder>& sub : m_SubEncoders)
    {
        // Reported only; the draws the sub-encoder has recorded so far are still taken.
        if (!sub->standInEnded())
            MTLStandInReportError("parallel encoder ended before its sub-encoder");
        // Order follows creation, not ending. If the first sub-encoder drew a1 and a2 and the
        // second b1, the pass gets a1, a2, b1 even when the second ended first.
        for (MTLStandInDraw& draw : sub->m_Pass->draws)
            m_Pass->draws.push_back(std::move(draw));
    }
    // The draws have been moved out, so the references to the sub-encoders are no longer needed.
    m_SubEncoders.clear();
    CloseInBuffer();
    std::shared_ptr<MTLCommandBuffer::RenderPass> pass = m_Pass;
    // All parts run as a single pass, so its load and store actions take effect once and not per
    // sub-encoder.
    AddWork([pass](std::string& message) { return MTLStandInExecuteRenderPass(*pass, message); });
}
