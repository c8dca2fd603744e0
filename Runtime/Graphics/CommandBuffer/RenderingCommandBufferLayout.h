/*
 * Describes a byte stream of rendering commands as plain structs, so that a recorder can append
 * blocks and a reader can walk them with no parsing beyond the type value. The type decides which
 * struct follows, and RenderCommandBlockOffset turns the offset after a type into the offset of
 * that struct; both sides have to go through it to agree. Blocks name engine objects by list
 * index, instance ID, buffer handle or raw pointer, and the choice is fixed per block. Two of the
 * structs are only headers, with a run of values behind them in the stream.
 */
#pragma once
// The in-memory encoding a command buffer's recorder writes and its interpreter reads: the
// command types, their parameter blocks and the stream's alignment rules. A command is a 32-bit
// type at a 4-byte boundary followed by its block at the next 4-byte boundary, or 8 when the
// block holds a pointer; "SetInvertCulling"'s byte follows its type directly. Shared by the
// recorder and the interpreter only; never stored.

#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class GfxBuffer;
struct GPUFence;
class Texture;
struct ProfilerMarker;
typedef void (*GfxPluginCallback)(int event, void* data);

// Values run from 0 in declaration order, so a command inserted in the middle renumbers those
// after it, and the numeric ranges quoted further down would then name the wrong commands. The
// int32_t base matches the 4 bytes a type takes in the stream.
enum RenderCommandType : int32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh,
    kRenderCommandDrawProcedural,
    kRenderCommandDrawProceduralIndexed,
    kRenderCommandDrawProceduralIndirect,
    kRenderCommandDrawProceduralIndexedIndirect,
    kRenderCommandDrawMeshInstanced,
    kRenderCommandDrawMeshInstancedIndirect,
    kRenderCommandDrawOcclusionMesh,
    kRenderCommandSetComputeValueParam,
    kRenderCommandSetComputeTextureParam,
    kRenderCommandSetComputeBufferParam,
    kRenderCommandDispatchCompute,
    kRenderCommandCopyCounterValue,
    kRenderCommandSetRenderTarget,
    kRenderCommandSetRenderTargetBuffers,
    kRenderCommandSetRandomWriteTargetTexture,
    kRenderCommandSetRandomWriteTargetBuffer,
    kRenderCommandClearRandomWriteTargets,
    kRenderCommandSetViewport,
    kRenderCommandEnableScissor,
    kRenderCommandDisableScissor,
    kRenderCommandCopyTexture,
    kRenderCommandConvertTexture,
    kRenderCommandBlit,
    kRenderCommandClearRenderTarget,
    kRenderCommandGetTemporaryRT,
    kRenderCommandReleaseTemporaryRT,
    kRenderCommandSetSinglePassStereo,
    kRenderCommandSetGlobalFloat,
    kRenderCommandSetGlobalVector,
    kRenderCommandSetGlobalMatrix,
    kRenderCommandSetGlobalTexture,
    kRenderCommandSetGlobalBuffer,
    kRenderCommandSetGlobalFloatArray,
    kRenderCommandSetGlobalVectorArray,
    kRenderCommandSetGlobalMatrixArray,
    kRenderCommandSetShaderKeyword,
    kRenderCommandSetViewProjectionMatrices,
    kRenderCommandSetGlobalDepthBias,
    kRenderCommandSetShadowSamplingMode,
    kRenderCommandIssuePluginEvent,
    kRenderCommandBeginSample,
    kRenderCommandEndSample,
    kRenderCommandCreateGPUFence,
    kRenderCommandWaitOnGPUFence,
    kRenderCommandGenerateMips,
    kRenderCommandResolveAntiAliasedSurface,
    kRenderCommandIssuePluginEventAndData,
    kRenderCommandIssuePluginCustomBlit,
    kRenderCommandIssuePluginTextureUpdate,
    kRenderCommandSetInvertCulling,
    kRenderCommandRequestBufferAsyncReadback,
    kRenderCommandRequestTextureAsyncReadback,
    kRenderCommandSetGlobalConstantBuffer,
    // Comes to 55, as the last command has the value 54.
    kRenderCommandCount
};

// The command-name table the messages print; "none" outside it.
const char* GetRenderCommandName(int type);
// Asynchronous-compute commands: 9-13, 22, 26, 27, 29-37, 41-45.
bool IsAsyncComputeRenderCommand(int type);
// Whether the command's block holds a pointer (then it starts at an 8-byte boundary).
bool RenderCommandBlockHoldsPointer(int type);

// A texture named by a list index, a built-in target type or a temporary's property name.
struct CommandTextureID
{
    // -1 when the identifier carried no texture object. Which side list the index counts into
    // depends on the command: the recorder keeps textures and render textures apart.
    int32_t index;
    int32_t builtinType;
    int32_t nameID;
};
// A texture named by its instance ID (orders differ per command, see the blocks).
struct CommandResourceIDComputeOrder
{
    // 0 when the identifier carried no texture object, unlike the -1 of a list index.
    int32_t instanceID;
    int32_t builtinType;
    int32_t nameID;
};
// Holds the same three values as the compute order but with the instance ID last. Since the fields
// are alike in type, a brace initialiser written in the other order would still compile and would
// mix them up.
struct CommandResourceIDPluginOrder
{
    int32_t builtinType;
    int32_t nameID;
    int32_t instanceID;
};

struct CommandMatrix
{
    // Sixteen floats, 64 bytes, aligned to 4, so a matrix can follow a single int32_t without
    // padding.
    float m[16];
};

// --- Draws (0-8) ---
struct RenderCommandDrawRendererData
{
    int32_t materialIndex;
    // Submesh and pass share one 4-byte slot, which is why the recorder refuses values outside the
    // int16_t range before it narrows them.
    int16_t submesh;
    int16_t pass;
    int32_t drawEntryIndex;
};
struct RenderCommandDrawMeshData
{
    CommandMatrix matrix;
    int32_t materialIndex;
    int16_t submesh;
    int16_t pass;
    // -1 when the draw was recorded without a property block.
    int32_t propertyBlockIndex;
    int32_t drawEntryIndex;
};
struct RenderCommandDrawProceduralData
{
    CommandMatrix matrix;
    int32_t materialIndex;
    // A full 32 bits here, yet the recorder still holds the pass to the int16_t range, because it
    // goes through the same CheckPass as the mesh draws.
    int32_t pass;
    uint32_t topology;
    uint32_t vertexCount;
    uint32_t instanceCount;
    int32_t propertyBlockIndex;
};
struct RenderCommandDrawProceduralIndexedData
{
    // Placed first so that the pointer lies on the block's own 8-byte boundary and no padding is
    // needed before the matrix. With 8-byte pointers the block is 8 + 64 + 24 = 96 bytes.
    GfxBuffer* indexBuffer;
    CommandMatrix matrix;
    int32_t materialIndex;
    int32_t pass;
    uint32_t topology;
    uint32_t indexCount;
    uint32_t instanceCount;
    int32_t propertyBlockIndex;
};
struct RenderCommandDrawProceduralIndirectData
{
    CommandMatrix matrix;
    int32_t materialIndex;
    int32_t pass;
    uint32_t topology;
    // A 32-bit handle and not a pointer, so this block makes do with 4-byte alignment where the
    // indexed form needs 8.
    uint32_t argumentsBuffer;
    uint32_t argumentsOffset;
    int32_t propertyBlockIndex;
};
struct RenderCommandDrawProceduralIndexedIndirectData
{
    GfxBuffer* indexBuffer;
    CommandMatrix matrix;
    int32_t materialIndex;
    int32_t pass;
    uint32_t topology;
    uint32_t argumentsBuffer;
    uint32_t argumentsOffset;
    int32_t propertyBlockIndex;
};
// Has no matrix field, unlike the single-mesh draw. The mesh is reached through the draw entry.
struct RenderCommandDrawMeshInstancedData
{
    int32_t materialIndex;
    int16_t submesh;
    int16_t pass;
    int32_t propertyBlockIndex;
    int32_t drawEntryIndex;
};
struct RenderCommandDrawMeshInstancedIndirectData
{
    int32_t materialIndex;
    int16_t submesh;
    int16_t pass;
    uint32_t argumentsBuffer;
    uint32_t argumentsOffset;
    int32_t propertyBlockIndex;
    int32_t drawEntryIndex;
};
struct RenderCommandRectIntData
{
    int32_t x, y, width, height;
};

// --- Compute (9-13) ---
struct RenderCommandSetComputeValueData
{
    int32_t computeShaderID;
    int32_t nameID;
    // The exact count, not rounded up. With 6 value bytes the block is 12 + 6 = 18 bytes long, and
    // the next type moves up to a multiple of 4.
    int32_t byteCount; // followed by the value bytes
};
struct RenderCommandSetComputeTextureData
{
    int32_t computeShaderID;
    int32_t kernel;
    int32_t nameID;
    CommandResourceIDComputeOrder texture;
    int32_t mipLevel;
};
struct RenderCommandSetComputeBufferData
{
    int32_t computeShaderID;
    int32_t kernel;
    int32_t nameID;
    int32_t bufferHandle;
};
struct RenderCommandDispatchComputeData
{
    int32_t computeShaderID;
    int32_t kernel;
    uint32_t groupsX, groupsY, groupsZ;
    // 0 when the dispatch was recorded without an arguments buffer.
    uint32_t argumentsBuffer;
    uint32_t argumentsOffset;
};
// Compute buffers are named by their IDs (looked up at execution: a buffer may be gone by then),
// in the pointer-sized slots of the layout.
struct RenderCommandCopyCounterValueData
{
    uint64_t sourceID;
    uint64_t destinationID;
    uint32_t destinationOffset;
};

// --- Targets (14-21) ---
struct RenderCommandSetRenderTargetData
{
    CommandTextureID target;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t depthSlice;
    uint8_t colorLoad;
    uint8_t colorStore;
    uint8_t depthLoad;
    uint8_t depthStore;
};
// Sizes the arrays of the next block and bounds the recorder's colour count, so changing it
// changes the block's size as well.
constexpr int kCommandBufferMaxColorTargets = 8;
struct RenderCommandSetRenderTargetBuffersData
{
    // From 1 to 8. Array slots from this count upward hold index -1 and name -1, with zeros for
    // type and actions.
    int32_t colorCount;
    int32_t colorIndices[kCommandBufferMaxColorTargets];
    int32_t colorTypes[kCommandBufferMaxColorTargets];
    int32_t colorNames[kCommandBufferMaxColorTargets];
    CommandTextureID depth;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t depthSlice;
    uint8_t colorLoad[kCommandBufferMaxColorTargets];
    uint8_t colorStore[kCommandBufferMaxColorTargets];
    uint8_t depthLoad;
    uint8_t depthStore;
};
struct RenderCommandSetRandomWriteTextureData
{
    int32_t slot;
    CommandTextureID target;
};
struct RenderCommandSetRandomWriteBufferData
{
    uint32_t slot;
    // Three bytes of padding follow, so bufferID starts at byte 8.
    uint8_t preserveCounter;
    uint64_t bufferID;
};
struct RenderCommandRectData
{
    float x, y, width, height;
};

// --- Copies, blits, clears, temporaries (22-28) ---
struct RenderCommandCopyTextureData
{
    CommandTextureID source;
    int32_t sourceElement, sourceMip, sourceX, sourceY, sourceWidth, sourceHeight;
    CommandTextureID destination;
    int32_t destinationElement, destinationMip, destinationX, destinationY;
    // From 1 to 4: which CopyTexture form was recorded, and so which of the fields above came from
    // the caller and which are zero filler.
    int32_t mode;
};
struct RenderCommandConvertTextureData
{
    int32_t sourceIndex;
    int32_t sourceElement;
    int32_t destinationIndex;
    int32_t destinationElement;
};
struct RenderCommandBlitData
{
    CommandTextureID source;
    CommandTextureID destination;
    // -1 when the blit was recorded without a material.
    int32_t materialIndex;
    // Two bytes of padding follow, which puts scale at byte 32 of a 56-byte block.
    int16_t pass;
    float scale[2];
    float offset[2];
    int32_t sourceSlice;
    int32_t destinationSlice;
};
struct RenderCommandClearRenderTargetData
{
    float color[4];
    uint32_t flags;
    float depth;
    uint32_t stencil;
};
struct RenderCommandGetTemporaryRTData
{
    int32_t nameID;
    RenderTextureDesc desc; // its stereo-usage field sits at byte 32
    uint32_t filterMode;
    uint8_t followStereo;
};
struct RenderCommandNameData
{
    int32_t nameID;
};
struct RenderCommandUIntData
{
    uint32_t value;
};

// --- Globals (29-40) ---
struct RenderCommandSetGlobalFloatData
{
    int32_t nameID;
    float value;
};
struct RenderCommandSetGlobalVectorData
{
    int32_t nameID;
    float value[4];
};
struct RenderCommandSetGlobalMatrixData
{
    int32_t nameID;
    CommandMatrix value;
};
struct RenderCommandSetGlobalTextureData
{
    int32_t nameID;
    CommandTextureID texture;
};
struct RenderCommandSetGlobalBufferData
{
    int32_t nameID;
    int32_t bufferHandle;
};
struct RenderCommandSetGlobalArrayData
{
    int32_t nameID;
    // Counts elements, not bytes; the element size follows from the command type alone. Four
    // floats make a block of 8 + 16 = 24 bytes, four vectors one of 8 + 64 = 72.
    int32_t count; // followed by count floats, vectors or matrices
};
struct RenderCommandSetShaderKeywordData
{
    int32_t keyword;
    uint8_t enable;
};
struct RenderCommandSetViewProjectionData
{
    CommandMatrix projection;
    CommandMatrix view;
    // A missing matrix is stored as zeros, so these two flags are what tells it from a matrix that
    // was given.
    uint8_t hasProjection;
    uint8_t hasView;
};
struct RenderCommandSetDepthBiasData
{
    float bias;
    float slopeBias;
};
struct RenderCommandSetShadowSamplingData
{
    CommandTextureID shadowMap;
    int32_t mode;
};

// --- Plug-ins, samples, fences, mips (41-50) ---
struct RenderCommandPluginEventData
{
    GfxPluginCallback callback;
    uint32_t eventID;
};
struct RenderCommandSampleData
{
    const ProfilerMarker* marker;
};
struct RenderCommandFenceData
{
    // The recorder adds a reference to the fence for each block that names it.
    GPUFence* fence;
    // Stays 0 for a wait, which puts its value in second.
    uint32_t first;
    uint32_t second;
};
struct RenderCommandInstanceIDData
{
    int32_t instanceID;
};
struct RenderCommandResolveData
{
    int32_t sourceID;
    // 0 when no target was given.
    int32_t targetID;
};
struct RenderCommandPluginEventAndDataData
{
    GfxPluginCallback callback;
    uint32_t eventID;
    // Only the pointer is recorded, not the bytes behind it.
    void* data;
};
struct RenderCommandPluginCustomBlitData
{
    GfxPluginCallback callback;
    uint32_t command;
    CommandResourceIDPluginOrder source;
    CommandResourceIDPluginOrder destination;
    uint32_t firstArgument;
    uint32_t secondArgument;
};
struct RenderCommandPluginTextureUpdateData
{
    GfxPluginCallback callback;
    uint32_t value;
    uint32_t userData;
    uint8_t layoutSelector;
};

// --- Read-backs, constant buffers (52-54) ---
struct RenderCommandBufferReadbackData
{
    GfxBuffer* buffer;
    uint32_t size;
    uint32_t offset;
    // The recorder keeps this object alive through a strong handle stored beside the stream; the
    // raw pointer alone would not.
    void* callback;
};
struct RenderCommandTextureReadbackData
{
    const Texture* texture;
    uint32_t mip;
    uint32_t x, y, z;
    uint32_t width, height, depth;
    uint32_t destinationFormat;
    void* callback;
};
struct RenderCommandSetConstantBufferData
{
    int32_t bufferHandle;
    int32_t nameID;
    int32_t offset;
    int32_t size;
};

// Ties the block to the place of vrUsage inside RenderTextureDesc: 4 bytes of name plus 32 bytes
// of description. A change to either struct that moves the field stops the build here.
static_assert(offsetof(RenderCommandGetTemporaryRTData, desc) + offsetof(RenderTextureDesc, vrUsage) == 36,
              "the recorded description's stereo usage follows its first 32 bytes");
// 64 + 4 + 2 + 2 + 4 + 4 = 80, so the block has no padding.
static_assert(sizeof(RenderCommandDrawMeshData) == 80, "matrix, material, submesh, pass, block, entry");
// 12 + 3 * 4 + 4 * 1 = 28, again without padding.
static_assert(sizeof(RenderCommandSetRenderTargetData) == 28, "identifier, mip, face, slice, four actions");

// Rounds up to the next multiple of alignment, which must be a power of two for the mask to work.
// With alignment 4, offset 13 gives (13 + 3) & ~3 = 16, and 16 stays 16.
inline size_t AlignStreamOffset(size_t offset, size_t alignment)
{
    return (offset + alignment - 1) & ~(alignment - 1);
}

// Where a command's block starts, given the offset just past its type.
inline size_t RenderCommandBlockOffset(int type, size_t afterType)
{
    // The block is a single byte, which can sit at any offset.
    if (type == kRenderCommandSetInvertCulling)
        return afterType;
    // A type at offset 0 ends at 4, so a block with a pointer starts at 8 and leaves a 4-byte gap;
    // a type at 4 ends at 8 and leaves none. A reader that skipped this step would take the gap
    // for data.
    return AlignStreamOffset(afterType, RenderCommandBlockHoldsPointer(type) ? 8 : 4);
}
