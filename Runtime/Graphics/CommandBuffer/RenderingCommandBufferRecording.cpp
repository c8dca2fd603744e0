// The recording operations: each validates its arguments, then appends one command (the type,
// then its block) and the objects it names to the side lists. A refused command logs an error
// naming the buffer and appends nothing.
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer"

namespace RenderCommandRecordingDetail
{
    // Keyword indices therefore run from 0 to 319.
    constexpr int kGlobalKeywordCount = 5 * 64;
    // Slots 0 to 7, the same range for both SetRandomWriteTarget forms.
    constexpr int kRandomWriteSlots = 8;

    // Copies the sixteen floats in their stored order, without transposing, into the plain struct
    // the stream uses.
    CommandMatrix ToCommandMatrix(const Matrix4x4f& matrix)
    {
        CommandMatrix out;
        std::memcpy(out.m, matrix.m_Data, sizeof(out.m));
        return out;
    }

    // Guards the narrowing casts to int16_t: 32767 passes, while 32768 would come out as -32768
    // and is refused.
    bool FitsInt16(int value) { return value >= SHRT_MIN && value <= SHRT_MAX; }

    // The largest texture side (16384) has mips 0 to 14; cube faces are 0 to 5, -1 every face;
    // depth slices from 0, -1 every slice.
    constexpr int kMaxTargetMip = 14;
    // Applies to sides given as positive sizes; negative ones have a meaning of their own in
    // GetTemporaryRT.
    constexpr int kMaxTemporarySide = 16384;

    // Shared by the single-target and multiple-target forms, so both accept the same mips, faces
    // and slices. It tests the ranges alone, not whether the given texture has such a mip or
    // slice, and a depth slice has no upper bound here.
    bool CheckTargetPlace(const char* bufferName, int mipLevel, int cubeFace, int depthSlice)
    {
        if (mipLevel >= 0 && mipLevel <= kMaxTargetMip && cubeFace >= -1 && cubeFace <= 5 && depthSlice >= -1)
            return true;
        TRELM_ERROR("CommandBuffer '%s': SetRenderTarget with mip level %d (0 to %d), cube face %d (-1 to 5) and depth slice %d (-1 or more)",
            bufferName, mipLevel, kMaxTargetMip, cubeFace, depthSlice);
        return false;
    }

    // Refuses NaN and infinity in any of the four values. Negative or zero sizes are finite and
    // pass through unchanged.
    bool CheckRect(const char* bufferName, const Rectf& rect, const char* command)
    {
        if (std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height))
            return true;
        TRELM_ERROR("CommandBuffer '%s': %s with a rectangle that is not finite (%g, %g, %g, %g)", bufferName, command, rect.x, rect.y,
            rect.width, rect.height);
        return false;
    }
}

using namespace RenderCommandRecordingDetail;

// Every recording operation ends up here. It grows the stream by one command, writes the type and
// returns the zeroed block for the caller to fill. The pointer leads into m_Stream's storage, so
// it is good only until the next call, which may move that storage.
void* RenderingCommandBuffer::AppendCommand(int type, size_t blockSize)
{
    // The previous block may end at any byte. If the stream is 29 bytes long, the type goes to 32
    // and ends at 36; an ordinary block then starts at 36, a block holding a pointer at 40.
    const size_t typeOffset = AlignStreamOffset(m_Stream.size(), 4);
    const size_t blockOffset = RenderCommandBlockOffset(type, typeOffset + sizeof(int32_t));
    // Kept from before the resize, since it marks where the new, still uninitialised bytes begin.
    const size_t oldSize = m_Stream.size();
    m_Stream.resize_uninitialized(blockOffset + blockSize);
    // Clears the padding before the type, the gap before the block and the block itself. The
    // resize leaves these bytes undefined, and a caller that sets just some fields relies on the
    // rest being 0.
    std::memset(m_Stream.data() + oldSize, 0, m_Stream.size() - oldSize);
    const int32_t type32 = type;
    // Goes through memcpy because the stream is an array of bytes, not of int32_t.
    std::memcpy(m_Stream.data() + typeOffset, &type32, sizeof(type32));
    // With a block size of 0 this is the end of the stream, so commands without a block ignore the
    // result.
    return m_Stream.data() + blockOffset;
}

// Stores the instance ID and returns its position, or -1 for null. Entries are not merged: the
// same texture recorded twice takes two positions. Positions already written into the stream
// depend on the list keeping its order.
int32_t RenderingCommandBuffer::AddTexture(Texture* texture)
{
    if (texture == nullptr)
        return -1;
    m_Textures.push_back(texture->GetInstanceID());
    return int32_t(m_Textures.size() - 1);
}

// The twin of AddTexture for the render-texture list. It does not test the type itself, so callers
// run CheckRenderTexture first.
int32_t RenderingCommandBuffer::AddRenderTexture(Texture* texture)
{
    if (texture == nullptr)
        return -1;
    m_RenderTextures.push_back(texture->GetInstanceID());
    return int32_t(m_RenderTextures.size() - 1);
}

// A null material gives -1, which just Blit makes use of; the draws refuse a null before they get
// here.
int32_t RenderingCommandBuffer::AddMaterial(Material* material)
{
    if (material == nullptr)
        return -1;
    m_Materials.push_back(material->GetInstanceID());
    return int32_t(m_Materials.size() - 1);
}

// Unlike textures and materials, a property block is kept by pointer and not by ID.
int32_t RenderingCommandBuffer::AddPropertyBlock(ShaderPropertySheet* properties)
{
    if (properties == nullptr)
        return -1;
    // The list holds one reference per entry, so a block used by three draws is counted three
    // times. Whatever empties the list has to release once per entry.
    properties->AddRef();
    m_PropertyBlocks.push_back(properties);
    return int32_t(m_PropertyBlocks.size() - 1);
}

// Notes which renderer or mesh a draw uses, with its material. One of the two IDs is 0: mesh draws
// pass 0 for the renderer, and DrawRenderer passes 0 for the mesh.
int32_t RenderingCommandBuffer::AddDrawEntry(int32_t rendererID, int32_t meshID, int32_t materialIndex, uint8_t flags)
{
    m_DrawEntries.push_back(RenderCommandDrawEntry{ rendererID, meshID, materialIndex, flags });
    return int32_t(m_DrawEntries.size() - 1);
}

// Turns an identifier into the three values a block stores, adding its texture object, if there is
// one, to a side list. Call it after the checks have passed, because a command refused later would
// leave its entry behind in the list.
void RenderingCommandBuffer::WriteTextureID(CommandTextureID& out, const RenderTargetIdentifier& id, bool renderTextureList)
{
    // The flag picks the list the index refers to. A reader has to use the same list for the same
    // field, or the index would lead to another object.
    out.index = renderTextureList ? AddRenderTexture(id.texture) : AddTexture(id.texture);
    out.builtinType = id.builtinType;
    out.nameID = id.nameID;
}

// Logs the refusal itself, so callers just return.
bool RenderingCommandBuffer::CheckMaterial(const Material* material, const char* command) const
{
    if (material != nullptr)
        return true;
    TRELM_ERROR("CommandBuffer '%s': %s needs a material (null given)", m_Name.c_str(), command);
    return false;
}

// Takes -1 to 32767, also for the commands that store the pass in 32 bits.
bool RenderingCommandBuffer::CheckPass(int pass, const char* command) const
{
    if (pass >= -1 && FitsInt16(pass))
        return true;
    TRELM_ERROR("CommandBuffer '%s': %s with invalid pass %d (-1 draws every pass)", m_Name.c_str(), command, pass);
    return false;
}

namespace RenderCommandRecordingDetail
{
    // A render-texture list entry must be a render texture.
    bool CheckRenderTexture(const char* bufferName, const RenderTargetIdentifier& id, const char* command)
    {
        // An identifier without a texture object passes, as it names a built-in target or a
        // temporary instead. The dynamic_cast is what catches an ordinary texture that would
        // otherwise enter the render-texture list.
        if (id.texture == nullptr || dynamic_cast<RenderTexture*>(id.texture) != nullptr)
            return true;
        TRELM_ERROR("CommandBuffer '%s': %s needs a render texture, not texture '%s'", bufferName, command, id.texture->GetName());
        return false;
    }
}

// ------------------------------------------------------------------------------------ draws

bool RenderingCommandBuffer::CheckSubmeshDraw(const void* source, const char* sourceKind, const Material* material, int pass, int submesh,
                                              const char* command) const
{
    // The source comes in as an untyped pointer because only its being null matters, so one check
    // serves renderers and meshes; sourceKind just words the message.
    if (source == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': %s needs a %s (null given)", m_Name.c_str(), command, sourceKind);
        return false;
    }
    // Both helpers log for themselves, and the short circuit means one message at most per refused
    // draw.
    if (!CheckMaterial(material, command) || !CheckPass(pass, command))
        return false;
    // Unlike the pass, a submesh has no -1 meaning, so anything below 0 is refused.
    if (submesh < 0 || !FitsInt16(submesh))
    {
        TRELM_ERROR("CommandBuffer '%s': %s with invalid submesh %d", m_Name.c_str(), command, submesh);
        return false;
    }
    return true;
}

// Records the renderer by instance ID through its draw entry; the block itself carries just the
// entry's index. Nothing reaches the lists or the stream until the checks have passed.
void RenderingCommandBuffer::DrawRenderer(Renderer* renderer, Material* material, int submesh, int pass)
{
    if (!CheckSubmeshDraw(renderer, "renderer", material, pass, submesh, "DrawRenderer"))
        return;
    // The index goes into both the draw entry and the block, so the material is added once and its
    // position reused.
    const int32_t materialIndex = AddMaterial(material);
    const int32_t entry = AddDrawEntry(renderer->GetInstanceID(), 0, materialIndex, 0);
    auto* data = static_cast<RenderCommandDrawRendererData*>(AppendCommand(kRenderCommandDrawRenderer, sizeof(RenderCommandDrawRendererData)));
    data->materialIndex = materialIndex;
    data->submesh = int16_t(submesh);
    data->pass = int16_t(pass);
    data->drawEntryIndex = entry;
}

// The matrix travels in the block, while the mesh is named by its draw entry. The property block
// is optional and leaves -1 when it is null.
void RenderingCommandBuffer::DrawMesh(Mesh* mesh, const Matrix4x4f& matrix, Material* material, int submesh, int pass, ShaderPropertySheet* properties)
{
    if (!CheckSubmeshDraw(mesh, "mesh", material, pass, submesh, "DrawMesh"))
        return;
    const int32_t materialIndex = AddMaterial(material);
    // This takes a reference, so it must stay behind the check above: a refused draw would
    // otherwise hold the property block for nothing.
    const int32_t block = AddPropertyBlock(properties);
    const int32_t entry = AddDrawEntry(0, mesh->GetInstanceID(), materialIndex, 0);
    auto* data = static_cast<RenderCommandDrawMeshData*>(AppendCommand(kRenderCommandDrawMesh, sizeof(RenderCommandDrawMeshData)));
    data->matrix = ToCommandMatrix(matrix);
    data->materialIndex = materialIndex;
    data->submesh = int16_t(submesh);
    data->pass = int16_t(pass);
    data->propertyBlockIndex = block;
    data->drawEntryIndex = entry;
}

// The common part of the four procedural draws: checks, appends and fills the fields their blocks
// share. It returns the block for the caller to complete, or null when the draw was refused. Data
// must be the struct that belongs to type, since its size sets the room reserved in the stream.
template<class Data>
Data* RenderingCommandBuffer::AppendProcedural(int type, const Matrix4x4f& matrix, Material* material, int pass, uint32_t topology,
                                               ShaderPropertySheet* properties, const char* command)
{
    if (!CheckMaterial(material, command) || !CheckPass(pass, command))
        return nullptr;
    // The block pointer stays good through the two Add calls below, because they grow other lists
    // and not m_Stream.
    auto* data = static_cast<Data*>(AppendCommand(type, sizeof(Data)));
    data->matrix = ToCommandMatrix(matrix);
    data->pass = pass;
    data->topology = topology;
    data->materialIndex = AddMaterial(material);
    data->propertyBlockIndex = AddPropertyBlock(properties);
    return data;
}

// Procedural draws add no draw entry, as there is no renderer or mesh to note.
void RenderingCommandBuffer::DrawProcedural(const Matrix4x4f& matrix, Material* material, int pass, uint32_t topology, uint32_t vertexCount,
                                            uint32_t instanceCount, ShaderPropertySheet* properties)
{
    auto* data = AppendProcedural<RenderCommandDrawProceduralData>(kRenderCommandDrawProcedural, matrix, material, pass, topology, properties, "DrawProcedural");
    // The refusal has already been logged, and there is no block to fill.
    if (data == nullptr)
        return;
    data->vertexCount = vertexCount;
    data->instanceCount = instanceCount;
}

void RenderingCommandBuffer::DrawProceduralIndexed(GfxBuffer* indexBuffer, const Matrix4x4f& matrix, Material* material, int pass, uint32_t topology,
                                                   uint32_t indexCount, uint32_t instanceCount, ShaderPropertySheet* properties)
{
    auto* data = AppendProcedural<RenderCommandDrawProceduralIndexedData>(kRenderCommandDrawProceduralIndexed, matrix, material, pass, topology, properties,
                                                                          "DrawProceduralIndexed");
    if (data == nullptr)
        return;
    // Stored as a bare pointer, with no reference taken here. The index buffer is what makes this
    // block need 8-byte alignment.
    data->indexBuffer = indexBuffer;
    data->indexCount = indexCount;
    data->instanceCount = instanceCount;
}

// The counts come from a buffer at execution, so the block carries that buffer's handle and an
// offset into it in place of a vertex and an instance count.
void RenderingCommandBuffer::DrawProceduralIndirect(const Matrix4x4f& matrix, Material* material, int pass, uint32_t topology, uint32_t argumentsBuffer,
                                                    uint32_t argumentsOffset, ShaderPropertySheet* properties)
{
    auto* data = AppendProcedural<RenderCommandDrawProceduralIndirectData>(kRenderCommandDrawProceduralIndirect, matrix, material, pass, topology, properties,
                                                                           "DrawProceduralIndirect");
    if (data == nullptr)
        return;
    data->argumentsBuffer = argumentsBuffer;
    data->argumentsOffset = argumentsOffset;
}

// Combines the other two variants: the index buffer goes in as a pointer, the arguments buffer as
// a 32-bit handle.
void RenderingCommandBuffer::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, const Matrix4x4f& matrix, Material* material, int pass, uint32_t topology,
                                                           uint32_t argumentsBuffer, uint32_t argumentsOffset, ShaderPropertySheet* properties)
{
    auto* data = AppendProcedural<RenderCommandDrawProceduralIndexedIndirectData>(kRenderCommandDrawProceduralIndexedIndirect, matrix, material, pass, topology,
                                                                                  properties, "DrawProceduralIndexedIndirect");
    if (data == nullptr)
        return;
    data->indexBuffer = indexBuffer;
    data->argumentsBuffer = argumentsBuffer;
    data->argumentsOffset = argumentsOffset;
}

// Follows the same steps as DrawMesh, but takes no matrix and marks its draw entry as instanced.
void RenderingCommandBuffer::DrawMeshInstanced(Mesh* mesh, int submesh, Material* material, int pass, ShaderPropertySheet* properties)
{
    if (!CheckSubmeshDraw(mesh, "mesh", material, pass, submesh, "DrawMeshInstanced"))
        return;
    const int32_t materialIndex = AddMaterial(material);
    const int32_t block = AddPropertyBlock(properties);
    // The flag is the one thing that sets this entry apart from a plain DrawMesh entry with the
    // same mesh and material.
    const int32_t entry = AddDrawEntry(0, mesh->GetInstanceID(), materialIndex, kDrawEntryInstanced);
    auto* data = static_cast<RenderCommandDrawMeshInstancedData*>(AppendCommand(kRenderCommandDrawMeshInstanced, sizeof(RenderCommandDrawMeshInstancedData)));
    data->materialIndex = materialIndex;
    data->submesh = int16_t(submesh);
    data->pass = int16_t(pass);
    data->propertyBlockIndex = block;
    data->drawEntryIndex = entry;
}

// Differs from DrawMeshInstanced just in the arguments buffer handle and offset, which are
// recorded as given.
void RenderingCommandBuffer::DrawMeshInstancedIndirect(Mesh* mesh, int submesh, Material* material, int pass, uint32_t argumentsBuffer, uint32_t argumentsOffset,
                                                       ShaderPropertySheet* properties)
{
    if (!CheckSubmeshDraw(mesh, "mesh", material, pass, submesh, "DrawMeshInstancedIndirect"))
        return;
    const int32_t materialIndex = AddMaterial(material);
    const int32_t block = AddPropertyBlock(properties);
    const int32_t entry = AddDrawEntry(0, mesh->GetInstanceID(), materialIndex, kDrawEntryInstanced);
    auto* data = static_cast<RenderCommandDrawMeshInstancedIndirectData*>(
        AppendCommand(kRenderCommandDrawMeshInstancedIndirect, sizeof(RenderCommandDrawMeshInstancedIndirectData)));
    data->materialIndex = materialIndex;
    data->submesh = int16_t(submesh);
    data->pass = int16_t(pass);
    data->argumentsBuffer = argumentsBuffer;
    data->argumentsOffset = argumentsOffset;
    data->propertyBlockIndex = block;
    data->drawEntryIndex = entry;
}

// Nothing is refused here: the four integers go into the block as they are, and no side list is
// touched.
void RenderingCommandBuffer::DrawOcclusionMesh(const RectInt& rect)
{
    auto* data = static_cast<RenderCommandRectIntData*>(AppendCommand(kRenderCommandDrawOcclusionMesh, sizeof(RenderCommandRectIntData)));
    data->x = rect.x;
    data->y = rect.y;
    data->width = rect.width;
    data->height = rect.height;
}

// ---------------------------------------------------------------------------------- compute

bool RenderingCommandBuffer::CheckComputeShader(const ComputeShader* shader, const char* command) const
{
    if (shader != nullptr)
        return true;
    TRELM_ERROR("CommandBuffer '%s': %s needs a compute shader (null given)", m_Name.c_str(), command);
    return false;
}

// Copies the value bytes into the stream behind the header, so the caller's memory can be reused
// once this returns. A 16-byte vector gives a block of 12 + 16 = 28 bytes.
void RenderingCommandBuffer::SetComputeParam(ComputeShader* shader, int32_t nameID, const void* data, int32_t byteCount)
{
    if (!CheckComputeShader(shader, "SetComputeParam"))
        return;
    // Zero bytes with a null pointer is accepted and records a header alone. A negative count has
    // to stop here, since the cast to size_t below would turn it into a huge size.
    if (byteCount < 0 || (byteCount > 0 && data == nullptr))
    {
        TRELM_ERROR("CommandBuffer '%s': SetComputeParam with %d bytes", m_Name.c_str(), byteCount);
        return;
    }
    const RenderCommandSetComputeValueData header = { shader->GetInstanceID(), nameID, byteCount };
    uint8_t* block = static_cast<uint8_t*>(AppendCommand(kRenderCommandSetComputeValueParam, sizeof(header) + size_t(byteCount)));
    // The header is built first and copied in one piece, with the values starting right behind its
    // 12 bytes.
    std::memcpy(block, &header, sizeof(header));
    // With no bytes data may be null, and memcpy must not be given a null pointer even for a size
    // of 0.
    if (byteCount > 0)
        std::memcpy(block + sizeof(header), data, size_t(byteCount));
}

// The texture goes into the block by instance ID and not through a side list, so no index is
// involved and it need not be a render texture.
void RenderingCommandBuffer::SetComputeTextureParam(ComputeShader* shader, int32_t kernel, int32_t nameID, const RenderTargetIdentifier& texture, int32_t mipLevel)
{
    if (!CheckComputeShader(shader, "SetComputeTextureParam"))
        return;
    RenderCommandSetComputeTextureData block = {};
    block.computeShaderID = shader->GetInstanceID();
    block.kernel = kernel;
    block.nameID = nameID;
    // The order here is that of CommandResourceIDComputeOrder: instance ID, built-in type, name.
    // With no texture object the ID is 0 and the other two say what is meant.
    block.texture = { texture.texture != nullptr ? texture.texture->GetInstanceID() : 0, texture.builtinType, texture.nameID };
    block.mipLevel = mipLevel;
    std::memcpy(AppendCommand(kRenderCommandSetComputeTextureParam, sizeof(block)), &block, sizeof(block));
}

// A null buffer is not refused; it is recorded as handle 0.
void RenderingCommandBuffer::SetComputeBufferParam(ComputeShader* shader, int32_t kernel, int32_t nameID, ComputeBuffer* buffer)
{
    if (!CheckComputeShader(shader, "SetComputeBufferParam"))
        return;
    const RenderCommandSetComputeBufferData block = { shader->GetInstanceID(), kernel, nameID, buffer != nullptr ? buffer->GetID() : 0 };
    std::memcpy(AppendCommand(kRenderCommandSetComputeBufferParam, sizeof(block)), &block, sizeof(block));
}

// Direct and indirect dispatches share this command. Without an arguments buffer its handle is 0,
// and x, y and z are the only group counts in the block; with one, they are still recorded as
// given.
void RenderingCommandBuffer::DispatchCompute(ComputeShader* shader, int32_t kernel, uint32_t x, uint32_t y, uint32_t z, ComputeBuffer* arguments, uint32_t offset)
{
    if (!CheckComputeShader(shader, "DispatchCompute"))
        return;
    const RenderCommandDispatchComputeData block = { shader->GetInstanceID(), kernel, x, y, z, arguments != nullptr ? uint32_t(arguments->GetID()) : 0u, offset };
    std::memcpy(AppendCommand(kRenderCommandDispatchCompute, sizeof(block)), &block, sizeof(block));
}

// Both buffers are required, and neither IDs nor offset are checked against the buffers' sizes.
void RenderingCommandBuffer::CopyCounterValue(ComputeBuffer* source, ComputeBuffer* destination, uint32_t offset)
{
    if (source == nullptr || destination == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': CopyCounterValue needs a source and a destination buffer", m_Name.c_str());
        return;
    }
    RenderCommandCopyCounterValueData block = {};
    // The inner cast to uint32_t keeps a negative ID from being sign-extended: -2 becomes
    // 4294967294 and the upper half of the 64-bit slot stays 0.
    block.sourceID = uint64_t(uint32_t(source->GetID()));
    block.destinationID = uint64_t(uint32_t(destination->GetID()));
    block.destinationOffset = offset;
    std::memcpy(AppendCommand(kRenderCommandCopyCounterValue, sizeof(block)), &block, sizeof(block));
}

// The form for compute buffers; the form for render textures has its own command type and block.
void RenderingCommandBuffer::SetRandomWriteTarget(int slot, ComputeBuffer* buffer, bool preserveCounter)
{
    // A null buffer is an error here and does not clear the slot. ClearRandomWriteTargets is the
    // command for that.
    if (slot < 0 || slot >= kRandomWriteSlots || buffer == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': SetRandomWriteTarget needs a buffer and a slot of 0 to %d (slot %d given)", m_Name.c_str(), kRandomWriteSlots - 1, slot);
        return;
    }
    RenderCommandSetRandomWriteBufferData block = {};
    block.slot = uint32_t(slot);
    block.preserveCounter = preserveCounter ? 1 : 0;
    // Widened through uint32_t, as in CopyCounterValue, so that the upper half of the slot is 0.
    block.bufferID = uint64_t(uint32_t(buffer->GetID()));
    std::memcpy(AppendCommand(kRenderCommandSetRandomWriteTargetBuffer, sizeof(block)), &block, sizeof(block));
}

// ---------------------------------------------------------------------------------- targets

void RenderingCommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target, int mipLevel, int cubeFace, int depthSlice, uint8_t colorLoad,
                                             uint8_t colorStore, uint8_t depthLoad, uint8_t depthStore)
{
    // Both checks run before WriteTextureID, so a refused target leaves no entry in the
    // render-texture list.
    if (!CheckRenderTexture(m_Name.c_str(), target, "SetRenderTarget") || !CheckTargetPlace(m_Name.c_str(), mipLevel, cubeFace, depthSlice))
        return;
    RenderCommandSetRenderTargetData block = {};
    // True selects the render-texture list, which is why CheckRenderTexture had to pass first.
    WriteTextureID(block.target, target, true);
    block.mipLevel = mipLevel;
    block.cubeFace = cubeFace;
    block.depthSlice = depthSlice;
    block.colorLoad = colorLoad;
    block.colorStore = colorStore;
    block.depthLoad = depthLoad;
    block.depthStore = depthStore;
    // The block is built on the stack and copied in whole, so the stream's alignment does not
    // matter for the write.
    std::memcpy(AppendCommand(kRenderCommandSetRenderTarget, sizeof(block)), &block, sizeof(block));
}

void RenderingCommandBuffer::SetRenderTargetBuffers(const RenderTargetIdentifier* colors, int colorCount, const RenderTargetIdentifier& depth, int mipLevel,
                                                    int cubeFace, int depthSlice, const uint8_t* colorLoads, const uint8_t* colorStores, uint8_t depthLoad,
                                                    uint8_t depthStore)
{
    // At least one colour is needed, and more than 8 would run past the arrays in the block.
    if (colorCount < 1 || colorCount > kCommandBufferMaxColorTargets || colors == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': SetRenderTarget with %d colour buffers (1 to %d allowed)", m_Name.c_str(), colorCount, kCommandBufferMaxColorTargets);
        return;
    }
    // Tests the whole array before anything is recorded. Checking inside the filling loop below
    // would leave the earlier colours in the list when a later one is refused.
    for (int i = 0; i < colorCount; ++i)
        if (!CheckRenderTexture(m_Name.c_str(), colors[i], "SetRenderTarget"))
            return;
    if (!CheckRenderTexture(m_Name.c_str(), depth, "SetRenderTarget") || !CheckTargetPlace(m_Name.c_str(), mipLevel, cubeFace, depthSlice))
        return;
    RenderCommandSetRenderTargetBuffersData block = {};
    block.colorCount = colorCount;
    // Index 0 and name 0 could be taken for real ones, so the slots start at -1. With 2 colours,
    // slots 2 to 7 keep these values.
    for (int i = 0; i < kCommandBufferMaxColorTargets; ++i)
    {
        block.colorIndices[i] = -1;
        block.colorNames[i] = -1;
    }
    for (int i = 0; i < colorCount; ++i)
    {
        // The block keeps index, type and name in three separate arrays, so each identifier goes
        // through a temporary and is then spread over them.
        CommandTextureID id;
        WriteTextureID(id, colors[i], true);
        block.colorIndices[i] = id.index;
        block.colorTypes[i] = id.builtinType;
        block.colorNames[i] = id.nameID;
        // Either array of actions may be null as a whole, in which case 0 is stored for each
        // colour. If given, it needs colorCount entries.
        block.colorLoad[i] = colorLoads != nullptr ? colorLoads[i] : 0;
        block.colorStore[i] = colorStores != nullptr ? colorStores[i] : 0;
    }
    // Follows the colours, so the depth texture's list entry comes after theirs.
    WriteTextureID(block.depth, depth, true);
    block.mipLevel = mipLevel;
    block.cubeFace = cubeFace;
    block.depthSlice = depthSlice;
    block.depthLoad = depthLoad;
    block.depthStore = depthStore;
    std::memcpy(AppendCommand(kRenderCommandSetRenderTargetBuffers, sizeof(block)), &block, sizeof(block));
}

// The slot is tested on its own here, as an identifier without a texture object is allowed and may
// name a built-in target or a temporary.
void RenderingCommandBuffer::SetRandomWriteTarget(int slot, const RenderTargetIdentifier& target)
{
    if (slot < 0 || slot >= kRandomWriteSlots)
    {
        TRELM_ERROR("CommandBuffer '%s': SetRandomWriteTarget slot %d is outside 0 to %d", m_Name.c_str(), slot, kRandomWriteSlots - 1);
        return;
    }
    if (!CheckRenderTexture(m_Name.c_str(), target, "SetRandomWriteTarget"))
        return;
    RenderCommandSetRandomWriteTextureData block = {};
    block.slot = slot;
    WriteTextureID(block.target, target, true);
    std::memcpy(AppendCommand(kRenderCommandSetRandomWriteTargetTexture, sizeof(block)), &block, sizeof(block));
}

// Has no block, so the type is the whole command and the returned pointer goes unused.
void RenderingCommandBuffer::ClearRandomWriteTargets()
{
    AppendCommand(kRenderCommandClearRandomWriteTargets, 0);
}

// Stores the rectangle in floats as given, with no rounding or clamping.
void RenderingCommandBuffer::SetViewport(const Rectf& rect)
{
    if (!CheckRect(m_Name.c_str(), rect, "SetViewport"))
        return;
    const RenderCommandRectData block = { rect.x, rect.y, rect.width, rect.height };
    std::memcpy(AppendCommand(kRenderCommandSetViewport, sizeof(block)), &block, sizeof(block));
}

// Uses the same block as SetViewport; the type value alone tells the two apart.
void RenderingCommandBuffer::EnableScissorRect(const Rectf& rect)
{
    if (!CheckRect(m_Name.c_str(), rect, "EnableScissorRect"))
        return;
    const RenderCommandRectData block = { rect.x, rect.y, rect.width, rect.height };
    std::memcpy(AppendCommand(kRenderCommandEnableScissor, sizeof(block)), &block, sizeof(block));
}

// Like ClearRandomWriteTargets, a bare type without a block.
void RenderingCommandBuffer::DisableScissorRect()
{
    AppendCommand(kRenderCommandDisableScissor, 0);
}

// ----------------------------------------------------------------------- copies, blits, clears

void RenderingCommandBuffer::AppendCopy(const RenderTargetIdentifier& source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                                        const RenderTargetIdentifier& destination, int destinationElement, int destinationMip, int destinationX,
                                        int destinationY, int mode)
{
    // The one place that writes a copy command; the four CopyTexture forms differ in what they
    // fill in and in mode. Neither elements, mips nor region are checked here, and the region is
    // recorded as given.
    RenderCommandCopyTextureData block = {};
    // False selects the general texture list for both sides, so an ordinary texture is accepted as
    // source or destination.
    WriteTextureID(block.source, source, false);
    block.sourceElement = sourceElement;
    block.sourceMip = sourceMip;
    block.sourceX = sourceX;
    block.sourceY = sourceY;
    block.sourceWidth = width;
    block.sourceHeight = height;
    WriteTextureID(block.destination, destination, false);
    block.destinationElement = destinationElement;
    block.destinationMip = destinationMip;
    block.destinationX = destinationX;
    block.destinationY = destinationY;
    block.mode = mode;
    std::memcpy(AppendCommand(kRenderCommandCopyTexture, sizeof(block)), &block, sizeof(block));
}

void RenderingCommandBuffer::CopyTexture(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination)
{
    // Mode 1 gives just the two textures. The zeros are filler, so the width and height of 0 do
    // not ask for an empty region.
    AppendCopy(source, 0, 0, 0, 0, 0, 0, destination, 0, 0, 0, 0, 1);
}

void RenderingCommandBuffer::CopyTexture(const RenderTargetIdentifier& source, int sourceElement, const RenderTargetIdentifier& destination, int destinationElement)
{
    // Mode 2 adds the element on each side; mip and region stay filler.
    AppendCopy(source, sourceElement, 0, 0, 0, 0, 0, destination, destinationElement, 0, 0, 0, 2);
}

void RenderingCommandBuffer::CopyTexture(const RenderTargetIdentifier& source, int sourceElement, int sourceMip, const RenderTargetIdentifier& destination,
                                         int destinationElement, int destinationMip)
{
    // Mode 3 adds the mip on each side, and the region is still filler.
    AppendCopy(source, sourceElement, sourceMip, 0, 0, 0, 0, destination, destinationElement, destinationMip, 0, 0, 3);
}

void RenderingCommandBuffer::CopyTexture(const RenderTargetIdentifier& source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                                         const RenderTargetIdentifier& destination, int destinationElement, int destinationMip, int destinationX, int destinationY)
{
    // Mode 4 is the full form, the one where position and size come from the caller. A width of 0
    // here is the caller's own.
    AppendCopy(source, sourceElement, sourceMip, sourceX, sourceY, width, height, destination, destinationElement, destinationMip, destinationX, destinationY, 4);
}

void RenderingCommandBuffer::ConvertTexture(Texture* source, int sourceElement, Texture* destination, int destinationElement)
{
    // Real texture objects are needed on both sides, because this block has no built-in type or
    // name to fall back on.
    if (source == nullptr || destination == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': ConvertTexture needs a source and a destination texture", m_Name.c_str());
        return;
    }
    RenderCommandConvertTextureData block = {};
    // Both go into the general list, and the calls are separate statements, so the source's entry
    // comes before the destination's.
    block.sourceIndex = AddTexture(source);
    block.sourceElement = sourceElement;
    block.destinationIndex = AddTexture(destination);
    block.destinationElement = destinationElement;
    std::memcpy(AppendCommand(kRenderCommandConvertTexture, sizeof(block)), &block, sizeof(block));
}

void RenderingCommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination, Material* material, int pass, float scaleX,
                                  float scaleY, float offsetX, float offsetY, int sourceSlice, int destinationSlice)
{
    // The material is not checked, since a blit may go without one. Just the destination has to be
    // a render texture.
    if (!CheckPass(pass, "Blit") || !CheckRenderTexture(m_Name.c_str(), destination, "Blit"))
        return;
    RenderCommandBlitData block = {};
    // The two sides use different lists. If source and destination are one and the same texture,
    // it gets an entry in each, and the two indices need not be equal.
    WriteTextureID(block.source, source, false);
    WriteTextureID(block.destination, destination, true);
    // Gives -1 for a null material.
    block.materialIndex = AddMaterial(material);
    block.pass = int16_t(pass);
    block.scale[0] = scaleX;
    block.scale[1] = scaleY;
    block.offset[0] = offsetX;
    block.offset[1] = offsetY;
    block.sourceSlice = sourceSlice;
    block.destinationSlice = destinationSlice;
    std::memcpy(AppendCommand(kRenderCommandBlit, sizeof(block)), &block, sizeof(block));
}

// Nothing is tested: flags, depth and stencil are recorded as they come, and the colour is split
// into its four floats in r, g, b, a order.
void RenderingCommandBuffer::ClearRenderTarget(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    const RenderCommandClearRenderTargetData block = { { color.r, color.g, color.b, color.a }, flags, depth, stencil };
    std::memcpy(AppendCommand(kRenderCommandClearRenderTarget, sizeof(block)), &block, sizeof(block));
}

// ------------------------------------------------------------------------------ temporaries

void RenderingCommandBuffer::GetTemporaryRT(int32_t nameID, const RenderTextureDesc& desc, int filterMode, bool followStereo)
{
    // -1 is what the target blocks store for an unused name, so it cannot serve to identify a
    // temporary.
    if (nameID == -1)
    {
        TRELM_ERROR("CommandBuffer '%s': GetTemporaryRT needs a property name", m_Name.c_str());
        return;
    }
    // Below 0 a side asks for the camera's divided by it; a 0 (an unset size) would silently
    // take the camera's too, and past the largest side no device makes one.
    if (desc.width == 0 || desc.height == 0 || desc.width > kMaxTemporarySide || desc.height > kMaxTemporarySide)
    {
        TRELM_ERROR("CommandBuffer '%s': GetTemporaryRT of %d x %d (each side 1 to %d, or below 0 for a part of the camera's)", m_Name.c_str(),
            desc.width, desc.height, kMaxTemporarySide);
        return;
    }
    // Either side may be negative on its own: -2 x 512 passes the test above and is recorded
    // unchanged, to be worked out at execution.
    RenderCommandGetTemporaryRTData block = {};
    block.nameID = nameID;
    // The whole description is copied, so later changes to the caller's desc do not reach the
    // command.
    block.desc = desc;
    block.filterMode = uint32_t(filterMode);
    block.followStereo = followStereo ? 1 : 0;
    std::memcpy(AppendCommand(kRenderCommandGetTemporaryRT, sizeof(block)), &block, sizeof(block));
}

// Recording does not test whether a GetTemporaryRT with this name came before; the name alone is
// kept.
void RenderingCommandBuffer::ReleaseTemporaryRT(int32_t nameID)
{
    const RenderCommandNameData block = { nameID };
    std::memcpy(AppendCommand(kRenderCommandReleaseTemporaryRT, sizeof(block)), &block, sizeof(block));
}

// The mode is stored as an unsigned value without a range check.
void RenderingCommandBuffer::SetSinglePassStereo(int mode)
{
    const RenderCommandUIntData block = { uint32_t(mode) };
    std::memcpy(AppendCommand(kRenderCommandSetSinglePassStereo, sizeof(block)), &block, sizeof(block));
}

// ---------------------------------------------------------------------------------- globals

void RenderingCommandBuffer::SetGlobalFloat(int32_t nameID, float value)
{
    const RenderCommandSetGlobalFloatData block = { nameID, value };
    std::memcpy(AppendCommand(kRenderCommandSetGlobalFloat, sizeof(block)), &block, sizeof(block));
}

// The components are written one by one, so the block does not depend on how Vector4f lays out its
// members.
void RenderingCommandBuffer::SetGlobalVector(int32_t nameID, const Vector4f& value)
{
    const RenderCommandSetGlobalVectorData block = { nameID, { value.x, value.y, value.z, value.w } };
    std::memcpy(AppendCommand(kRenderCommandSetGlobalVector, sizeof(block)), &block, sizeof(block));
}

void RenderingCommandBuffer::SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value)
{
    const RenderCommandSetGlobalMatrixData block = { nameID, ToCommandMatrix(value) };
    std::memcpy(AppendCommand(kRenderCommandSetGlobalMatrix, sizeof(block)), &block, sizeof(block));
}

// Takes any kind of texture, and so uses the general list and makes no render-texture check.
void RenderingCommandBuffer::SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture)
{
    RenderCommandSetGlobalTextureData block = {};
    block.nameID = nameID;
    // Also fills in the identifier's built-in type, which is why the override below has to come
    // after it. An identifier without a texture object keeps its own type.
    WriteTextureID(block.texture, texture, false);
    // An object names its list entry directly.
    if (texture.texture != nullptr)
        block.texture.builtinType = -1;
    std::memcpy(AppendCommand(kRenderCommandSetGlobalTexture, sizeof(block)), &block, sizeof(block));
}

// Takes the handle as a plain number, so there is no object to check or to keep.
void RenderingCommandBuffer::SetGlobalBuffer(int32_t nameID, int32_t bufferHandle)
{
    const RenderCommandSetGlobalBufferData block = { nameID, bufferHandle };
    std::memcpy(AppendCommand(kRenderCommandSetGlobalBuffer, sizeof(block)), &block, sizeof(block));
}

// Writes the three array commands. The element size is not stored, so type and elementSize have to
// match, or a reader would step through the values wrongly. For 3 floats the block is 8 + 12 = 20
// bytes. The values are copied, so the caller's array is free afterwards.
void RenderingCommandBuffer::AppendGlobalArray(int type, int32_t nameID, const void* values, int count, size_t elementSize, const char* command)
{
    // A count of 0 is allowed, with or without a pointer, and records a header with no values.
    if (count < 0 || (count > 0 && values == nullptr))
    {
        TRELM_ERROR("CommandBuffer '%s': %s with %d values", m_Name.c_str(), command, count);
        return;
    }
    const RenderCommandSetGlobalArrayData header = { nameID, count };
    // The count is widened before the multiplication, so the product is formed in size_t and not
    // in int.
    const size_t bytes = size_t(count) * elementSize;
    uint8_t* block = static_cast<uint8_t*>(AppendCommand(type, sizeof(header) + bytes));
    std::memcpy(block, &header, sizeof(header));
    // Keeps memcpy from being called with the null pointer that an empty array may bring.
    if (bytes > 0)
        std::memcpy(block + sizeof(header), values, bytes);
}

void RenderingCommandBuffer::SetGlobalFloatArray(int32_t nameID, const float* values, int count)
{
    AppendGlobalArray(kRenderCommandSetGlobalFloatArray, nameID, values, count, sizeof(float), "SetGlobalFloatArray");
}

// Copies whole Vector4f objects, so here the class layout does become the stream's layout.
void RenderingCommandBuffer::SetGlobalVectorArray(int32_t nameID, const Vector4f* values, int count)
{
    AppendGlobalArray(kRenderCommandSetGlobalVectorArray, nameID, values, count, sizeof(Vector4f), "SetGlobalVectorArray");
}

// Copies Matrix4x4f objects as they lie in memory, without going through ToCommandMatrix as
// SetGlobalMatrix does.
void RenderingCommandBuffer::SetGlobalMatrixArray(int32_t nameID, const Matrix4x4f* values, int count)
{
    AppendGlobalArray(kRenderCommandSetGlobalMatrixArray, nameID, values, count, sizeof(Matrix4x4f), "SetGlobalMatrixArray");
}

void RenderingCommandBuffer::SetGlobalConstantBuffer(int32_t bufferHandle, int32_t nameID, int32_t offset, int32_t size)
{
    // Offset 0 and size 0 both pass. The handle is not looked up, so the range is not compared
    // with the buffer's real size.
    if (offset < 0 || size < 0)
    {
        TRELM_ERROR("CommandBuffer '%s': SetGlobalConstantBuffer with offset %d and size %d", m_Name.c_str(), offset, size);
        return;
    }
    const RenderCommandSetConstantBufferData block = { bufferHandle, nameID, offset, size };
    std::memcpy(AppendCommand(kRenderCommandSetGlobalConstantBuffer, sizeof(block)), &block, sizeof(block));
}

// One command serves for both turning on and turning off, and the flag is stored as 0 or 1.
void RenderingCommandBuffer::SetShaderKeyword(int keyword, bool enable)
{
    // The message prints 319 as the upper end, the last valid index.
    if (keyword < 0 || keyword >= kGlobalKeywordCount)
    {
        TRELM_ERROR("CommandBuffer '%s': SetShaderKeyword with keyword index %d (0 to %d)", m_Name.c_str(), keyword, kGlobalKeywordCount - 1);
        return;
    }
    RenderCommandSetShaderKeywordData block = {};
    block.keyword = keyword;
    block.enable = enable ? 1 : 0;
    std::memcpy(AppendCommand(kRenderCommandSetShaderKeyword, sizeof(block)), &block, sizeof(block));
}

// Either pointer may be null to leave that matrix out. The parameters take the view first while
// the block stores the projection first, so the two are assigned by name.
void RenderingCommandBuffer::SetViewProjectionMatrices(const Matrix4x4f* view, const Matrix4x4f* projection)
{
    RenderCommandSetViewProjectionData block = {};
    if (projection != nullptr)
        block.projection = ToCommandMatrix(*projection);
    if (view != nullptr)
        block.view = ToCommandMatrix(*view);
    // Without these a left-out matrix, which stays zero in the block, would read as a matrix of
    // zeros.
    block.hasProjection = projection != nullptr ? 1 : 0;
    block.hasView = view != nullptr ? 1 : 0;
    std::memcpy(AppendCommand(kRenderCommandSetViewProjectionMatrices, sizeof(block)), &block, sizeof(block));
}

void RenderingCommandBuffer::SetGlobalDepthBias(float bias, float slopeBias)
{
    const RenderCommandSetDepthBiasData block = { bias, slopeBias };
    std::memcpy(AppendCommand(kRenderCommandSetGlobalDepthBias, sizeof(block)), &block, sizeof(block));
}

// The shadow map goes into the render-texture list, hence the check before it is recorded.
void RenderingCommandBuffer::SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int mode)
{
    if (!CheckRenderTexture(m_Name.c_str(), shadowMap, "SetShadowSamplingMode"))
        return;
    RenderCommandSetShadowSamplingData block = {};
    WriteTextureID(block.shadowMap, shadowMap, true);
    block.mode = mode;
    std::memcpy(AppendCommand(kRenderCommandSetShadowSamplingMode, sizeof(block)), &block, sizeof(block));
}

// The only operation that writes through the returned pointer as a single byte. With the type at
// 32 the byte goes to 36 and the stream ends at 37; the next AppendCommand moves up to 40.
void RenderingCommandBuffer::SetInvertCulling(bool invert)
{
    *static_cast<uint8_t*>(AppendCommand(kRenderCommandSetInvertCulling, 1)) = invert ? 1 : 0;
}

// ----------------------------------------------------------------------------------- device

void RenderingCommandBuffer::IssuePluginEvent(GfxPluginCallback callback, uint32_t eventID)
{
    // The callback is the one required argument. The event number is passed along as it is.
    if (callback == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': IssuePluginEvent needs a callback", m_Name.c_str());
        return;
    }
    RenderCommandPluginEventData block = {};
    block.callback = callback;
    block.eventID = eventID;
    std::memcpy(AppendCommand(kRenderCommandIssuePluginEvent, sizeof(block)), &block, sizeof(block));
}

// Adds a caller's pointer to the plain plug-in event. What it points to is not copied, so it has
// to stay valid for as long as the recorded command can still run.
void RenderingCommandBuffer::IssuePluginEventAndData(GfxPluginCallback callback, uint32_t eventID, void* data)
{
    if (callback == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': IssuePluginEventAndData needs a callback", m_Name.c_str());
        return;
    }
    RenderCommandPluginEventAndDataData block = {};
    block.callback = callback;
    block.eventID = eventID;
    block.data = data;
    std::memcpy(AppendCommand(kRenderCommandIssuePluginEventAndData, sizeof(block)), &block, sizeof(block));
}

// Names source and destination by instance ID and not through a side list, so neither has to be a
// render texture.
void RenderingCommandBuffer::IssuePluginCustomBlit(GfxPluginCallback callback, uint32_t command, const RenderTargetIdentifier& source,
                                                   const RenderTargetIdentifier& destination, uint32_t firstArgument, uint32_t secondArgument)
{
    if (callback == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': IssuePluginCustomBlit needs a callback", m_Name.c_str());
        return;
    }
    RenderCommandPluginCustomBlitData block = {};
    block.callback = callback;
    block.command = command;
    // The order is that of CommandResourceIDPluginOrder: built-in type, name, then instance ID.
    // The compute commands put the ID first, so the two initialisers cannot be exchanged.
    block.source = { source.builtinType, source.nameID, source.texture != nullptr ? source.texture->GetInstanceID() : 0 };
    block.destination = { destination.builtinType, destination.nameID, destination.texture != nullptr ? destination.texture->GetInstanceID() : 0 };
    block.firstArgument = firstArgument;
    block.secondArgument = secondArgument;
    std::memcpy(AppendCommand(kRenderCommandIssuePluginCustomBlit, sizeof(block)), &block, sizeof(block));
}

// Past the callback test, the three values go into the block unchecked.
void RenderingCommandBuffer::IssuePluginCustomTextureUpdate(GfxPluginCallback callback, uint32_t value, uint32_t userData, uint8_t layoutSelector)
{
    if (callback == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': IssuePluginCustomTextureUpdate needs a callback", m_Name.c_str());
        return;
    }
    RenderCommandPluginTextureUpdateData block = {};
    block.callback = callback;
    block.value = value;
    block.userData = userData;
    block.layoutSelector = layoutSelector;
    std::memcpy(AppendCommand(kRenderCommandIssuePluginTextureUpdate, sizeof(block)), &block, sizeof(block));
}

// Records the marker's address and not its contents, so the marker has to outlive the recorded
// command.
void RenderingCommandBuffer::BeginSample(const ProfilerMarker* marker)
{
    const RenderCommandSampleData block = { marker };
    std::memcpy(AppendCommand(kRenderCommandBeginSample, sizeof(block)), &block, sizeof(block));
}

// Whether the samples are properly nested is not tested while recording; each call simply adds its
// own command.
void RenderingCommandBuffer::EndSample(const ProfilerMarker* marker)
{
    const RenderCommandSampleData block = { marker };
    std::memcpy(AppendCommand(kRenderCommandEndSample, sizeof(block)), &block, sizeof(block));
}

// The two numbers are stored as given; their meaning is left to the side that executes the
// command.
void RenderingCommandBuffer::CreateGPUFence(GPUFence* fence, uint32_t first, uint32_t second)
{
    if (fence == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': CreateGPUFence needs a fence", m_Name.c_str());
        return;
    }
    // Taken before the pointer is stored, once per recorded command, so a fence that is created
    // and waited on in the same buffer is counted twice. Relaxed order is enough for an increment,
    // because the caller's own reference keeps the fence alive meanwhile.
    fence->refCount.fetch_add(1, std::memory_order_relaxed);
    m_Fences.push_back(fence);
    RenderCommandFenceData block = {};
    block.fence = fence;
    block.first = first;
    block.second = second;
    std::memcpy(AppendCommand(kRenderCommandCreateGPUFence, sizeof(block)), &block, sizeof(block));
}

// Uses the same block as CreateGPUFence and takes a reference in the same way.
void RenderingCommandBuffer::WaitOnGPUFence(GPUFence* fence, uint32_t value)
{
    if (fence == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': WaitOnGPUFence needs a fence", m_Name.c_str());
        return;
    }
    fence->refCount.fetch_add(1, std::memory_order_relaxed);
    m_Fences.push_back(fence);
    RenderCommandFenceData block = {};
    block.fence = fence;
    // The value goes into second, and first stays 0 from the initialiser.
    block.second = value;
    std::memcpy(AppendCommand(kRenderCommandWaitOnGPUFence, sizeof(block)), &block, sizeof(block));
}

// Keeps the instance ID alone, so the command does not hold the texture.
void RenderingCommandBuffer::GenerateMips(RenderTexture* texture)
{
    if (texture == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': GenerateMips needs a render texture", m_Name.c_str());
        return;
    }
    const RenderCommandInstanceIDData block = { texture->GetInstanceID() };
    std::memcpy(AppendCommand(kRenderCommandGenerateMips, sizeof(block)), &block, sizeof(block));
}

// Only the source is required. A null target is recorded as ID 0 and is not an error.
void RenderingCommandBuffer::ResolveAntiAliasedSurface(RenderTexture* source, RenderTexture* target)
{
    if (source == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': ResolveAntiAliasedSurface needs a source render texture", m_Name.c_str());
        return;
    }
    const RenderCommandResolveData block = { source->GetInstanceID(), target != nullptr ? target->GetInstanceID() : 0 };
    std::memcpy(AppendCommand(kRenderCommandResolveAntiAliasedSurface, sizeof(block)), &block, sizeof(block));
}

// Keeps two kinds of references: the callback gets a strong handle beside the stream, while the
// buffer goes into the block as a bare pointer.
void RenderingCommandBuffer::RequestAsyncReadback(GfxBuffer* buffer, uint32_t size, uint32_t offset, ScriptingObjectPtr callback)
{
    if (buffer == nullptr)
    {
        TRELM_ERROR("CommandBuffer '%s': RequestAsyncReadback needs a buffer", m_Name.c_str());
        return;
    }
    // The stream is raw bytes, so the pointer stored in it does not keep the object alive. The
    // handle in m_Callbacks does, and has to last as long as the command can still run.
    m_Callbacks.emplace_back().AcquireStrong(callback);
    RenderCommandBufferReadbackData block = {};
    block.buffer = buffer;
    block.size = size;
    block.offset = offset;
    block.callback = callback;
    std::memcpy(AppendCommand(kRenderCommandRequestBufferAsyncReadback, sizeof(block)), &block, sizeof(block));
}

void RenderingCommandBuffer::RequestAsyncReadback(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth,
                                                  uint32_t destinationFormat, ScriptingObjectPtr callback)
{
    // Each value is tested before the casts to uint32_t below, where a -1 would turn into
    // 4294967295. Sizes of 0 pass, and the region is not compared with the texture's real size.
    if (texture == nullptr || mip < 0 || x < 0 || y < 0 || z < 0 || width < 0 || height < 0 || depth < 0)
    {
        TRELM_ERROR("CommandBuffer '%s': RequestAsyncReadback needs a texture and a region of non-negative values", m_Name.c_str());
        return;
    }
    // Comes after the test, so a refused request leaves no handle behind.
    m_Callbacks.emplace_back().AcquireStrong(callback);
    RenderCommandTextureReadbackData block = {};
    block.texture = texture;
    block.mip = uint32_t(mip);
    // The parameters pair each start with its size, as in x, width, y, height, while the block
    // lists the three starts and then the three sizes. Assigning by name keeps the two orders
    // apart.
    block.x = uint32_t(x);
    block.y = uint32_t(y);
    block.z = uint32_t(z);
    block.width = uint32_t(width);
    block.height = uint32_t(height);
    block.depth = uint32_t(depth);
    block.destinationFormat = destinationFormat;
    block.callback = callback;
    std::memcpy(AppendCommand(kRenderCommandRequestTextureAsyncReadback, sizeof(block)), &block, sizeof(block));
}
