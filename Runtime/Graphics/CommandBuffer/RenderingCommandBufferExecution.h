#pragma once
// What the interpreter's command handlers share within one execution: the buffer, its state,
// the pass context, the render nodes and the records the restore step reads. Internal to the
// command buffer's execution files.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class GfxDevice;
class RenderingCommandBuffer;
class RenderingCommandBufferState;
class RenderNodeQueue;
class Matrix4x4f;
class RenderTexture;
struct CommandMatrix;
struct ShaderPassContext;

struct RenderCommandExecution
{
    RenderCommandExecution(const RenderingCommandBuffer& inBuffer, RenderingCommandBufferState& inState, ShaderPassContext& inContext, RenderNodeQueue& inQueue,
                           GfxDevice& inDevice)
        : buffer(inBuffer), state(inState), context(inContext), queue(inQueue), device(inDevice)
    {
    }

    const RenderingCommandBuffer& buffer;
    RenderingCommandBufferState& state;
    ShaderPassContext& context;
    RenderNodeQueue& queue;
    GfxDevice& device;
    bool targetChanged = false;
    bool scissorTouched = false;
    // Render textures whose shadow sampling a command changed, with the filter they had.
    struct ShadowSampling
    {
        int32_t instanceID;
        int32_t filterMode;
    };
    dynamic_array<ShadowSampling> shadowSampling;
};

// A block as it lies in the stream (blocks may sit at 4-byte offsets only).
template<class T>
T ReadRenderCommandBlock(const uint8_t* block)
{
    T value;
    std::memcpy(&value, block, sizeof(T));
    return value;
}
Matrix4x4f ToMatrix4x4(const CommandMatrix& matrix);

// The block size of the command at block, given the bytes left in the stream from block on;
// SIZE_MAX when the block does not fit.
size_t GetRenderCommandBlockSize(int type, const uint8_t* block, size_t available);
// Draw commands 0-8.
void ExecuteDrawCommand(RenderCommandExecution& execution, int type, const uint8_t* block);
// Commands 9-54.
void ExecuteStateCommand(RenderCommandExecution& execution, int type, const uint8_t* block, size_t blockSize);
