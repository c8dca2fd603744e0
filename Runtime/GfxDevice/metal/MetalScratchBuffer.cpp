/*
 * Bump-allocates from a current chunk; when that chunk belongs to another frame or is too full,
 * Acquire queues it and takes the oldest finished one, makes a new one, or replaces the buffer of
 * the oldest. Acquire also counts the chunks taken, FrameUpdate turns that count into an average
 * and a target queue length, and the target steers both Acquire's reuse and Trim's releases. A
 * chunk counts as finished when its frame number is below the completed frame. Allocate holds
 * m_Lock across Acquire and NewBuffer, which take no lock themselves.
 */
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Threads/TickClock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace
{
    double SecondsSinceStartup() { return TicksToSeconds(GetTimeSinceStartupTicks()); }

    // The managed-storage bit is not on this platform's buffers: such chunks are shared.
    constexpr uint64_t kManagedStorageBit = 0x10;

    uint32_t AlignUp(uint32_t value, uint32_t alignment) { return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment; }
}

void ReleaseRetiredChunks(MetalRetiredChunks& retired, bool force)
{
    if (force)
    {
        retired.clear();
        return;
    }
    if (GetMetalCurrentFrame() % 10 != 0)
        return;
    const int32_t completed = GetMetalCompletedFrame();
    retired.erase(std::remove_if(retired.begin(), retired.end(), [completed](const std::unique_ptr<MetalScratchChunk>& c) { return c->frame < completed; }), retired.end());
}

MetalScratchBuffer::MetalScratchBuffer(MTLDevice* device, int kind, uint32_t chunkSize, uint32_t maxChunks, uint32_t minKept, uint64_t options,
    MetalRetiredChunks* retired, Clock clock)
    : m_Device(device), m_Kind(kind), m_Options(options), m_ChunkSize(chunkSize), m_MaxChunks(maxChunks), m_MinKept(minKept),
      m_Retired(retired), m_Clock(clock != nullptr ? clock : &SecondsSinceStartup)
{
    char label[32];
    std::snprintf(label, sizeof(label), "ScratchBuffer%d", kind);
    m_Label = label;
    m_WindowStart = m_Clock();
    // Reset sets the idle minimum to m_MaxChunks, so the assignment of 1 has to come after it.
    Reset();
    // So the first trim check after construction releases nothing.
    m_IdleMinimum = 1;
}

// Reset may push the current chunk into the retired list, so that list must outlive the ring.
MetalScratchBuffer::~MetalScratchBuffer()
{
    Reset();
}

void* MetalScratchBuffer::Allocate(uint32_t size, MetalBufferAllocation* out, uint32_t alignment)
{
    Mutex::AutoLock lock(m_Lock);
    const int32_t frame = GetMetalCurrentFrame();
    uint32_t offset = AlignUp(m_Current ? m_Current->used : 0, alignment);
    // A chunk has one frame number for all its contents, so a new frame leaves it even when there
    // is room. The sum is made in 64 bits because offset plus size can pass the 32-bit range.
    if (!m_Current || m_Current->frame != frame || uint64_t(m_Current->length) < uint64_t(offset) + size)
    {
        Acquire(size);
        offset = AlignUp(m_Current ? m_Current->used : 0, alignment);
    }
    if (!m_Current || !m_Current->buffer || uint64_t(m_Current->length) < uint64_t(offset) + size)
        return nullptr;
    if (out != nullptr)
    {
        out->buffer = m_Current->buffer;
        out->storageMode = m_Current->buffer->storageMode();
        out->contents = m_Current->contents;
        out->offset = offset;
        out->size = size;
        out->frame = frame;
    }
    m_Current->used = offset + size;
    // Null here does not mean failure: memory without a CPU address still fills out and advances
    // used. On the failure return above, out is left untouched.
    return m_Current->contents != nullptr ? m_Current->contents + offset : nullptr;
}

void MetalScratchBuffer::Acquire(uint32_t size)
{
    // Queued before counting, so m_MaxChunks limits the current chunk and the free ones together.
    // Pushing at the back keeps the oldest at the front, the only one tested for reuse.
    if (m_Current)
        m_Free.push_back(std::move(m_Current));
    const size_t queued = m_Free.size();
    std::unique_ptr<MetalScratchChunk> popped;
    // Below the target a finished chunk is left waiting and a new one is made, which is how the
    // ring grows. A target of 0 means no average exists yet, and reuse is then allowed at once.
    if (m_TargetFree == 0 || queued >= m_TargetFree)
        if (!m_Free.empty() && m_Free.front()->frame < GetMetalCompletedFrame())
        {
            popped = std::move(m_Free.front());
            m_Free.pop_front();
        }
    std::unique_ptr<MetalScratchChunk> chunk;
    if (popped && popped->length >= size)
        chunk = std::move(popped);
    else if (queued < m_MaxChunks)
    {
        // Finished but too short for this request: it returns to the front and keeps its place as
        // the oldest.
        if (popped)
            m_Free.push_front(std::move(popped));
        chunk = std::make_unique<MetalScratchChunk>();
        chunk->kind = m_Kind;
        chunk->options = m_Options;
        NewBuffer(*chunk, size);
    }
    else
    {
        // The ring is full: the oldest chunk gets a new buffer, even while the GPU may still read
        // the old one (its command buffer keeps its own reference).
        if (!popped && !m_Free.empty())
        {
            popped = std::move(m_Free.front());
            m_Free.pop_front();
        }
        if (!popped)
            return;
        chunk = std::move(popped);
        NewBuffer(*chunk, size);
    }
    chunk->used = 0;
    chunk->frame = GetMetalCurrentFrame();
    m_Current = std::move(chunk);
    ++m_TakenThisFrame;
}

void MetalScratchBuffer::NewBuffer(MetalScratchChunk& chunk, uint32_t size)
{
    // An oversized request is rounded up to a power of two, so 5 MiB in a ring of 4 MiB chunks
    // gets 8 MiB.
    const uint64_t length = m_ChunkSize >= size ? m_ChunkSize : std::bit_ceil(uint64_t(size));
    chunk.buffer = MTLRef<MTLBuffer>::Adopt(m_Device->newBufferWithLength(length, MTLResourceOptions(m_Options & ~kManagedStorageBit)));
    // Cleared first, so that after a failed creation the chunk has length 0 and cannot pass for
    // usable with its old buffer's address.
    chunk.length = 0;
    chunk.contents = nullptr;
    if (!chunk.buffer)
        return;
    if (m_MaxChunks < 2 || m_Kind == 3)
        chunk.buffer->setLabel(m_Label);
    else
    {
        char label[48];
        std::snprintf(label, sizeof(label), "ScratchBuffer%d_%i", m_Kind, ++m_LabelCounter);
        chunk.buffer->setLabel(label);
    }
    chunk.length = uint32_t(std::min<NSUInteger>(chunk.buffer->length(), UINT32_MAX));
    chunk.contents = static_cast<uint8_t*>(chunk.buffer->contents());
}

void MetalScratchBuffer::FrameUpdate()
{
    const int32_t frame = GetMetalCurrentFrame();
    if (m_LastFrame == frame)
        return;
    m_LastFrame = frame;
    const double now = m_Clock();
    if (now - m_WindowStart >= 10.0)
    {
        m_WindowStart = now;
        m_WindowFrames = m_WindowTotal = 0;
    }
    // Frames that took no chunk are left out of the average. A new window clears only the sums;
    // the average and target stay until a frame takes chunks again.
    if (m_TakenThisFrame != 0)
    {
        ++m_WindowFrames;
        m_WindowTotal += m_TakenThisFrame;
        // Rounds to nearest: 8 chunks in one frame and 1 in the next give 9 / 2 = 4.5, so an
        // average of 5 and a target of 15.
        m_Average = uint32_t(std::floor(double(m_WindowTotal) / double(m_WindowFrames) + 0.5));
        m_TargetFree = 3 * m_Average;
        m_TakenThisFrame = 0;
    }
    if (++m_TrimCounter == 60)
        Trim();
}

void MetalScratchBuffer::Trim()
{
    const int32_t completed = GetMetalCompletedFrame();
    Mutex::AutoLock lock(m_Lock);
    uint32_t idle = 0;
    for (const std::unique_ptr<MetalScratchChunk>& chunk : m_Free)
        idle += chunk->frame < completed ? 1 : 0;
    m_IdleMinimum = std::min(m_IdleMinimum, idle);
    if (m_IdleMinimum >= 2)
    {
        // Releases about a third at a time: 10 idle chunks give (10 - 1) / 3 = 3, while 2 give 0,
        // raised to 1.
        uint32_t release = std::max<uint32_t>(1, (m_IdleMinimum - 1) / 3);
        for (auto it = m_Free.begin(); it != m_Free.end() && release > 0;)
        {
            if (m_Free.size() <= m_MinKept || (m_TargetFree != 0 && m_Free.size() <= m_TargetFree))
                break;
            if ((*it)->frame < completed)
            {
                it = m_Free.erase(it);
                --release;
            }
            else
                ++it;
        }
    }
    m_IdleMinimum = m_MaxChunks;
    m_TrimCounter = 0;
}

void MetalScratchBuffer::Reset()
{
    Mutex::AutoLock lock(m_Lock);
    m_Free.clear();
    if (m_Current)
    {
        // The exact opposite of the reuse test in Acquire: a chunk of the completed frame number
        // itself still counts as in flight.
        if (m_Current->frame >= GetMetalCompletedFrame() && m_Retired != nullptr)
            m_Retired->push_back(std::move(m_Current));
        m_Current.reset();
    }
    m_IdleMinimum = m_MaxChunks;
    m_TrimCounter = 0;
}
