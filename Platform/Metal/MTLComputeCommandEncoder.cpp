/*
 * Turns compute encoder calls into trace lines and bindings, then replays dispatches on the CPU.
 * The setters that change m_Bindings do so only when Record returns true. The three dispatch forms
 * reduce their arguments to a group count, a group size and a thread grid and meet in Dispatch,
 * which copies the bindings into a closure given to AddWork. That closure checks the arguments,
 * finds a kernel by the pipeline function's name and calls it once per thread, so state must be
 * set before the dispatch that uses it.
 */
#include "Platform/Metal/MTLCommandBuffer.h"

#include "Platform/Metal/MTLStandInInternal.h"

#include <cstring>

namespace
{
    // Rounds up so that a partial group still counts: 100 threads at 32 per group give (100 + 31)
    // / 32 = 4. A zero group size gives 0 instead of dividing by zero, and the closure in Dispatch
    // rejects that size later.
    NSUInteger Groups(NSUInteger threads, NSUInteger perGroup) { return perGroup == 0 ? 0 : (threads + perGroup - 1) / perGroup; }
}

void MTLComputeCommandEncoder::setComputePipelineState(MTLComputePipelineState* state)
{
    if (Record(MTLTraceLine("setComputePipelineState:", state)))
        m_Bindings.pipeline = state;
}

void MTLComputeCommandEncoder::setBuffer(MTLBuffer* b, NSUInteger offset, NSUInteger index)
{
    if (!Record(MTLTraceLine("setBuffer:offset:atIndex:", b, offset, index)))
        return;
    if (index >= 31)
        return MTLStandInReportError("setBuffer:offset:atIndex: index %llu out of range", (unsigned long long)index);
    // The null last member drops an earlier setBytes copy; Dispatch looks at bytes first and would
    // otherwise keep using the old data.
    m_Bindings.buffers[index] = {b, offset, nullptr};
}

void MTLComputeCommandEncoder::setBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, MTLRange range)
{
    if (!Record(MTLTraceLine("setBuffers:offsets:withRange:", range)))
        return;
    // Comparing length with the room left avoids adding location and length, a sum that could
    // wrap. Location 30 takes one buffer but not two; location 31 passes only with length 0.
    if (range.location > 31 || range.length > 31 - range.location)
        return MTLStandInReportError("setBuffers:offsets:withRange: range out of bounds");
    for (NSUInteger i = 0; i < range.length; ++i)
        m_Bindings.buffers[range.location + i] = {buffers[i], offsets[i], nullptr};
}

void MTLComputeCommandEncoder::setBufferOffset(NSUInteger offset, NSUInteger index)
{
    // The buffer stays bound and only its offset moves. In a slot filled by setBytes the offset
    // has no effect, since Dispatch passes such data from its start. An index of 31 or more is
    // dropped without an error.
    if (Record(MTLTraceLine("setBufferOffset:atIndex:", offset, index)) && index < 31)
        m_Bindings.buffers[index].offset = offset;
}

void MTLComputeCommandEncoder::setBytes(const void* bytes, NSUInteger length, NSUInteger index)
{
    if (!Record(MTLTraceLine("setBytes:length:atIndex:", length, index)))
        return;
    if (index >= 31 || (bytes == nullptr && length != 0))
        return MTLStandInReportError("setBytes:length:atIndex: index %llu out of range or no bytes", (unsigned long long)index);
    // Copied at once, so the caller may change or free its memory when this returns. Shared
    // ownership lets the Bindings copied by several dispatches point at one block.
    auto copy = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    m_Bindings.buffers[index] = {MTLRef<MTLBuffer>(), 0, std::move(copy)};
}

void MTLComputeCommandEncoder::setTexture(MTLTexture* texture, NSUInteger index)
{
    if (!Record(MTLTraceLine("setTexture:atIndex:", texture, index)))
        return;
    if (index >= 31)
        return MTLStandInReportError("setTexture:atIndex: index %llu out of range", (unsigned long long)index);
    m_Bindings.textures[index] = texture;
}

void MTLComputeCommandEncoder::setTextures(MTLTexture* const* textures, MTLRange range)
{
    if (!Record(MTLTraceLine("setTextures:withRange:", range)))
        return;
    if (range.location > 31 || range.length > 31 - range.location)
        return MTLStandInReportError("setTextures:withRange: range out of bounds");
    for (NSUInteger i = 0; i < range.length; ++i)
        m_Bindings.textures[range.location + i] = textures[i];
}

// Samplers are traced but not kept in m_Bindings, and Dispatch fills in none for the kernel.
void MTLComputeCommandEncoder::setSamplerState(MTLSamplerState* sampler, NSUInteger index) { Record(MTLTraceLine("setSamplerState:atIndex:", sampler, index)); }

void MTLComputeCommandEncoder::setSamplerStates(MTLSamplerState* const*, MTLRange range)
{
    if (!Record(MTLTraceLine("setSamplerStates:withRange:", range)))
        return;
    if (range.location > 16 || range.length > 16 - range.location)
        MTLStandInReportError("setSamplerStates:withRange: range out of bounds");
}
void MTLComputeCommandEncoder::setThreadgroupMemoryLength(NSUInteger length, NSUInteger index) { Record(MTLTraceLine("setThreadgroupMemoryLength:atIndex:", length, index)); }

void MTLComputeCommandEncoder::setStageInRegion(MTLRegion region)
{
    Record(MTLTraceLine("setStageInRegion:", region.origin, region.size));
}

void MTLComputeCommandEncoder::dispatchThreadgroups(MTLSize groups, MTLSize threads)
{
    // The grid is a whole number of groups here, so the bounds test in the thread loop skips
    // nothing.
    const MTLSize grid{groups.width * threads.width, groups.height * threads.height, groups.depth * threads.depth};
    // The temporary string behind c_str() lives until this call returns, which is why Dispatch
    // uses the line at once and its closure does not capture it.
    Dispatch(MTLTraceLine("dispatchThreadgroups:threadsPerThreadgroup:", groups, threads).c_str(), groups, threads, grid, MTLRef<MTLBuffer>(), 0);
}

void MTLComputeCommandEncoder::dispatchThreads(MTLSize grid, MTLSize threads)
{
    // Here the grid may end inside a group: the count is rounded up per axis and the thread loop
    // leaves out the surplus positions.
    const MTLSize groups{Groups(grid.width, threads.width), Groups(grid.height, threads.height), Groups(grid.depth, threads.depth)};
    Dispatch(MTLTraceLine("dispatchThreads:threadsPerThreadgroup:", grid, threads).c_str(), groups, threads, grid, MTLRef<MTLBuffer>(), 0);
}

void MTLComputeCommandEncoder::dispatchThreadgroupsWithIndirectBuffer(MTLBuffer* indirectBuffer, NSUInteger indirectBufferOffset, MTLSize threads)
{
    // Groups and grid go in empty because the closure reads the counts from the buffer when it
    // runs, which lets earlier work write them.
    Dispatch(MTLTraceLine("dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup:", indirectBuffer, indirectBufferOffset, threads).c_str(),
        MTLSize{}, threads, MTLSize{}, MTLRef<MTLBuffer>(indirectBuffer), indirectBufferOffset);
}

void MTLComputeCommandEncoder::Dispatch(const char* line, MTLSize groups, MTLSize threads, MTLSize grid, MTLRef<MTLBuffer> indirect, NSUInteger indirectOffset)
{
    if (!Record(line))
        return;
    // A snapshot, so setters called after this dispatch cannot change what it sees.
    Bindings bound = m_Bindings;
    // The closure is mutable because an indirect dispatch overwrites its own groups and grid.
    // Failures use the comma operator to set message and return false in one statement.
    AddWork([bound, groups, threads, grid, indirect, indirectOffset](std::string& message) mutable {
        if (!bound.pipeline)
            return message = "a dispatch without a compute pipeline", false;
        const std::string& name = bound.pipeline->function()->name();
        const MTLStandInKernel kernel = MTLStandInFindKernel(name);
        if (!kernel)
            return message = "no CPU kernel is registered for '" + name + "'", false;
        const NSUInteger perGroup = threads.width * threads.height * threads.depth;
        // A zero in any dimension makes the product 0 and is caught here, before the loops.
        if (perGroup == 0 || perGroup > bound.pipeline->maxTotalThreadsPerThreadgroup())
            return message = "threads per threadgroup outside 1.." + std::to_string(bound.pipeline->maxTotalThreadsPerThreadgroup()), false;
        if (indirect)
        {
            MTLDispatchThreadgroupsIndirectArguments args;
            // The offset is tested first so that the subtraction cannot wrap. The arguments are
            // three 32-bit counts, 12 bytes: a 16-byte buffer accepts offset 4 but not 8.
            if (indirectOffset > indirect->length() || indirect->length() - indirectOffset < sizeof(args) || indirectOffset % 4 != 0)
                return message = "an indirect dispatch's arguments are outside their buffer", false;
            std::memcpy(&args, indirect->standInBytes() + indirectOffset, sizeof(args));
            groups = {args.threadgroupsPerGrid[0], args.threadgroupsPerGrid[1], args.threadgroupsPerGrid[2]};
            grid = {groups.width * threads.width, groups.height * threads.height, groups.depth * threads.depth};
        }
        MTLKernelInvocation call;
        std::vector<std::vector<uint8_t>> constants; // setBytes data, a copy per dispatch
        for (int i = 0; i < 31; ++i)
        {
            const MTLStandInBufferBinding& b = bound.buffers[i];
            if (b.bytes)
            {
                constants.emplace_back(*b.bytes);
                // The pointer stays valid while constants grows, because moving an inner vector
                // keeps its heap block. Each dispatch has its own copy, so a kernel that writes
                // here does not alter the next dispatch's data.
                call.buffers[i] = constants.back().data();
                call.bufferLengths[i] = constants.back().size();
            }
            else if (b.buffer)
            {
                // An offset equal to the length is accepted and gives the kernel a length of 0.
                if (b.offset > b.buffer->length())
                    return message = "a buffer bound past its end", false;
                call.buffers[i] = b.buffer->standInBytes() + b.offset;
                call.bufferLengths[i] = b.buffer->length() - b.offset;
            }
            call.textures[i] = bound.textures[i].get();
        }
        call.threadsPerThreadgroup = threads;
        call.threadgroupsPerGrid = groups;
        call.threadsPerGrid = grid;
        for (NSUInteger gz = 0; gz < groups.depth; ++gz)
            for (NSUInteger gy = 0; gy < groups.height; ++gy)
                for (NSUInteger gx = 0; gx < groups.width; ++gx)
                    for (NSUInteger tz = 0; tz < threads.depth; ++tz)
                        for (NSUInteger ty = 0; ty < threads.height; ++ty)
                            for (NSUInteger tx = 0; tx < threads.width; ++tx)
                            {
                                const MTLSize at{gx * threads.width + tx, gy * threads.height + ty, gz * threads.depth + tz};
                                // Trims partial groups: with a grid 100 wide and groups of 32,
                                // group 3 covers 96 to 127 and only 96 to 99 run. Threads run one
                                // after another, each to its end, before the next starts.
                                if (at.width >= grid.width || at.height >= grid.height || at.depth >= grid.depth)
                                    continue;
                                call.threadPositionInGrid = at;
                                call.threadgroupPositionInGrid = {gx, gy, gz};
                                call.threadPositionInThreadgroup = {tx, ty, tz};
                                kernel(call);
                            }
        return true;
    });
}

void MTLComputeCommandEncoder::waitForFence(MTLFence* fence) { Record(MTLTraceLine("waitForFence:", fence)); }
void MTLComputeCommandEncoder::updateFence(MTLFence* fence) { Record(MTLTraceLine("updateFence:", fence)); }
