/*
 * Implements a graphics device that drives no GPU: its calls are written as text lines to m_Calls
 * through Record, and only while m_Recording is on. State such as the viewport, the active targets
 * and the live and frame counters is updated whether or not recording is on. Buffers are plain CPU
 * memory, and UploadTexture2D keeps level 0 of uncompressed textures, so data written earlier can
 * be read again. Asynchronous read-backs draw on those two stores: a request sets a number of
 * polls, UpdateAsyncReadbackData counts them down, and CompleteReadback then copies the bytes or
 * reports failure.
 */
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

#include "Runtime/GfxDevice/ComputeKernel.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/AsyncReadbackDesc.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Math/Color.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

namespace
{
    // A buffer in CPU memory.
    class RecordingBuffer : public GfxBuffer
    {
    public:
        explicit RecordingBuffer(const GfxBufferDesc& desc) : GfxBuffer(desc), bytes(desc.size, 0) {}
        // Sized once from the description and zero-filled, so a buffer that was never written
        // reads as zeros. Pointers given out by BeginBufferWrite and GetBufferData point into this
        // vector and end with the buffer.
        std::vector<uint8_t> bytes;
    };

    // Each overload puts a space before what it adds, so a log line is the operation name followed
    // by values parted by spaces. Count relies on that first space to find the end of the name.
    void Append(std::string& call, const char* text) { call += ' '; call += text != nullptr ? text : "null"; }
    void Append(std::string& call, bool value) { call += value ? " true" : " false"; }
    void Append(std::string& call, int value) { call += ' '; call += std::to_string(value); }
    void Append(std::string& call, unsigned value) { call += ' '; call += std::to_string(value); }
    void Append(std::string& call, unsigned long value) { call += ' '; call += std::to_string(value); }
    // %g drops trailing zeros: 0.5 is logged as " 0.5" and 1.0 as " 1", which looks the same as
    // the integer 1.
    void Append(std::string& call, float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), " %g", value);
        call += text;
    }
    // A rectangle takes four fields of the line, in the order x, y, width, height.
    void Append(std::string& call, const RectInt& rect)
    {
        Append(call, rect.x);
        Append(call, rect.y);
        Append(call, rect.width);
        Append(call, rect.height);
    }
    // Addresses differ from run to run, so only the "null" text is stable enough to compare
    // between logs.
    void Append(std::string& call, const void* pointer)
    {
        char text[32];
        std::snprintf(text, sizeof(text), " %p", pointer);
        call += pointer != nullptr ? text : " null";
    }

    // The cast is unchecked: the buffer must have come from this device's CreateBuffer. Null
    // passes through as null.
    RecordingBuffer* AsRecording(GfxBuffer* buffer) { return static_cast<RecordingBuffer*>(buffer); }

    // A read-back in flight: its description and the polls left.
    struct RecordingReadback : GfxAsyncReadbackData
    {
        // A copy of the request, read only when the read-back completes. The destination pointer
        // inside it must therefore stay valid until then.
        AsyncReadbackDesc desc;
        // Polls that still answer "in progress"; at zero the next poll completes the read-back.
        int pollsLeft = 0;
    };
}

// The device is allocated under kMemGfxDevice, so it has to be freed under the same label.
GfxDevice* CreateNullGfxDevice()
{
    return TRELM_NEW(NullGfxDevice, kMemGfxDevice)();
}

// Builds one log line by appending the arguments from left to right: Record("SetStencilReference",
// 3) gives "SetStencilReference 3". With recording off it returns before any text is built, but
// the caller's arguments have been evaluated by then.
template<typename... Args>
void NullGfxDevice::Record(const char* operation, const Args&... args)
{
    if (!m_Recording)
        return;
    std::string call(operation);
    (Append(call, args), ...);
    m_Calls.push_back(std::move(call));
}

// The device brings its own pair of back buffer surfaces, so there are targets to point at before
// any surface has been created by a caller.
NullGfxDevice::NullGfxDevice(GfxDeviceRenderer renderer)
{
    SetRenderer(renderer);
    SetThreadable(true);
    m_OwnBackBuffer[0] = AllocRenderSurface(true);
    m_OwnBackBuffer[1] = AllocRenderSurface(false);
    // Marked as back buffers so a release of the current targets leaves them to the destructor.
    m_OwnBackBuffer[0]->backBuffer = true;
    m_OwnBackBuffer[1]->backBuffer = true;
    SetBackBufferSurfacePointers(m_OwnBackBuffer[0], m_OwnBackBuffer[1]);
}

// The shared buffers are released first, while this object is still whole: virtual calls made from
// here still reach this class's overrides, which they would no longer do from a base destructor.
NullGfxDevice::~NullGfxDevice()
{
    ReleaseSharedBuffers();
    DeallocRenderSurface(m_OwnBackBuffer[0]);
    DeallocRenderSurface(m_OwnBackBuffer[1]);
}

int NullGfxDevice::Count(const std::string& operation) const
{
    // Only the text before the first space is compared, so the whole name must match:
    // "SetStereoEye 1" counts for "SetStereoEye" but not for "SetStereo". A line without arguments
    // has no space; find then returns npos and the whole line is compared.
    int count = 0;
    for (const std::string& call : m_Calls)
        if (call.compare(0, call.find(' '), operation) == 0)
            ++count;
    return count;
}

// Puts the device into the lost state and fixes in advance what HandleInvalidState will return.
void NullGfxDevice::Lose(bool recoveryReportsSuccess)
{
    m_Valid = false;
    m_RecoveryReportsSuccess = recoveryReportsSuccess;
}

// Gives the buffer's own memory, not a copy, so the pointer ends with DeleteBuffer and shows later
// writes.
const uint8_t* NullGfxDevice::GetBufferData(const GfxBuffer* buffer) const
{
    return buffer != nullptr ? static_cast<const RecordingBuffer*>(buffer)->bytes.data() : nullptr;
}

// ---------------------------------------------------------------- state
void NullGfxDevice::Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    Record("Clear", flags, color.r, color.g, color.b, color.a, depth, stencil);
}

// State objects are not kept: the device answers none and records the request.
const DeviceBlendState* NullGfxDevice::CreateBlendState(const GfxBlendState& desc) { Record("CreateBlendState", static_cast<const void*>(&desc)); return nullptr; }
const DeviceDepthState* NullGfxDevice::CreateDepthState(const GfxDepthState& desc) { Record("CreateDepthState", static_cast<const void*>(&desc)); return nullptr; }
const DeviceStencilState* NullGfxDevice::CreateStencilState(const GfxStencilState& desc) { Record("CreateStencilState", static_cast<const void*>(&desc)); return nullptr; }
const DeviceRasterState* NullGfxDevice::CreateRasterState(const GfxRasterState& desc) { Record("CreateRasterState", static_cast<const void*>(&desc)); return nullptr; }
void NullGfxDevice::SetBlendState(const DeviceBlendState* state) { Record("SetBlendState", static_cast<const void*>(state)); }
void NullGfxDevice::SetRasterState(const DeviceRasterState* state) { Record("SetRasterState", static_cast<const void*>(state)); }
void NullGfxDevice::SetDepthState(const DeviceDepthState* state) { Record("SetDepthState", static_cast<const void*>(state)); }
void NullGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef) { Record("SetStencilState", static_cast<const void*>(state), stencilRef); }
void NullGfxDevice::SetStencilReference(int stencilRef) { Record("SetStencilReference", stencilRef); }
// A non-null preparedData must have six entries, and non-null programs and parameterBlocks at
// least three, since slots 1 and 2 are read.
void NullGfxDevice::SetShadersThreadable(GpuProgram* const* programs, const void* const* parameterBlocks, const void* const* preparedData)
{
    for (int stage = 0; stage < 6; ++stage)
    {
        // The values are copied, so they outlive the caller's arrays. A stage that comes without
        // values is emptied, or it would keep those of the previous call.
        const dynamic_array<uint8_t>* values = preparedData != nullptr ? static_cast<const dynamic_array<uint8_t>*>(preparedData[stage]) : nullptr;
        if (values != nullptr)
            m_PreparedValues[stage].assign(values->begin(), values->end());
        else
            m_PreparedValues[stage].clear();
    }
    // The programs of the vertex and fragment slots, and whether each came with its parameters.
    const void* vertex = programs != nullptr ? programs[1] : nullptr;
    const void* fragment = programs != nullptr ? programs[2] : nullptr;
    Record("SetShadersThreadable", vertex, fragment, parameterBlocks != nullptr && parameterBlocks[1] != nullptr, parameterBlocks != nullptr && parameterBlocks[2] != nullptr);
    // Remembered even with recording off, because IsShaderActive answers from it.
    m_VertexProgramActive = vertex != nullptr;
}

void NullGfxDevice::SetSRGBWrite(bool enable)
{
    Record("SetSRGBWrite", enable);
    m_SRGBWrite = enable;
}

void NullGfxDevice::SetUserBackfaceMode(bool enable)
{
    Record("SetUserBackfaceMode", enable);
    StoreUserBackface(enable);
}
void NullGfxDevice::SetForceCullMode(CullMode mode) { Record("SetForceCullMode", static_cast<int>(mode)); }

void NullGfxDevice::SetWireframe(bool wireframe)
{
    Record("SetWireframe", wireframe);
    m_Wireframe = wireframe;
}

void NullGfxDevice::SetInvertCulling(bool invert) { Record("SetInvertCulling", invert); }

// The rectangle goes both to this class's own field and to the base class through SetCurrentRect;
// the two must be changed together.
void NullGfxDevice::SetViewport(const RectInt& rect)
{
    Record("SetViewport", rect);
    m_Viewport = rect;
    SetCurrentRect(rect);
}

void NullGfxDevice::SetScissorRect(const RectInt& rect)
{
    Record("SetScissorRect", rect);
    m_Scissor = rect;
    m_ScissorEnabled = true;
}

// Only the flag is cleared; m_Scissor keeps the last rectangle.
void NullGfxDevice::DisableScissor()
{
    Record("DisableScissor");
    m_ScissorEnabled = false;
}

// ---------------------------------------------------------------- shaders
void NullGfxDevice::SetTextures(ShaderType stage, int count, const void* bindings) { Record("SetTextures", stage, count, bindings); }
void NullGfxDevice::SetTextureParams(TextureID texture, const void* settings) { Record("SetTextureParams", texture, settings); }
void NullGfxDevice::SetShaderProperties(const ShaderPropertySheet& sheet) { Record("SetShaderProperties", static_cast<const void*>(&sheet)); }
void NullGfxDevice::SetShadersMainThread(const void* stages, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    Record("SetShadersMainThread", stages, static_cast<const void*>(local), static_cast<const void*>(global));
}
// Both answers hang on the vertex slot alone: with programs[1] set, stages 0 and 1 are active and
// stage 2 is not; with only programs[2] set, no stage is.
bool NullGfxDevice::IsShaderActive(ShaderType stage)
{
    Record("IsShaderActive", stage);
    // As the OpenGL ES device answers: one program for both stages, no other stage.
    return m_VertexProgramActive && (stage == 0 || stage == 1);
}
void NullGfxDevice::DestroySubProgram(void* subProgram) { Record("DestroySubProgram", static_cast<const void*>(subProgram)); }

// ---------------------------------------------------------------- buffers
GfxBuffer* NullGfxDevice::CreateBuffer(const GfxBufferDesc& desc)
{
    // Recorded before the allocation, so a request that fails still shows in the log.
    Record("CreateBuffer", desc.size, desc.target, desc.usage, desc.stride);
    RecordingBuffer* buffer = TRELM_NEW(RecordingBuffer, GetMemoryLabel())(desc);
    if (buffer == nullptr)
        return nullptr;
    LinkBuffer(buffer);
    // CompleteReadback searches this list by buffer id, so a buffer must be on it for as long as
    // it exists.
    m_LiveBufferList.push_back(buffer);
    ++m_LiveBuffers;
    return buffer;
}

void NullGfxDevice::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Record("UpdateBuffer", static_cast<const void*>(buffer), flags);
    // The whole buffer is replaced: data must hold at least GetSize() bytes. With null data the
    // contents stay as they are.
    if (buffer != nullptr && data != nullptr)
        std::memcpy(AsRecording(buffer)->bytes.data(), data, buffer->GetSize());
    LinkBuffer(buffer);
}

// Copies as UpdateBuffer does, but does not link the buffer again.
void NullGfxDevice::UpdateBufferContents(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Record("UpdateBufferContents", static_cast<const void*>(buffer), flags);
    if (buffer != nullptr && data != nullptr)
        std::memcpy(AsRecording(buffer)->bytes.data(), data, buffer->GetSize());
}

void* NullGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Record("BeginBufferWrite", static_cast<const void*>(buffer), static_cast<unsigned long>(offset), static_cast<unsigned long>(size));
    // The offset is tested first so that the subtraction cannot wrap. For a buffer of 100 bytes,
    // offset 40 allows up to 60 bytes, while offset 120 is refused before 100 - 120 is ever
    // computed.
    if (buffer == nullptr || offset > buffer->GetSize() || size > buffer->GetSize() - offset)
        return nullptr;
    return AsRecording(buffer)->bytes.data() + offset;
}

// There is nothing to flush: the caller wrote straight into the buffer's memory, so the call is
// only recorded.
void NullGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    Record("EndBufferWrite", static_cast<const void*>(buffer), static_cast<unsigned long>(bytesWritten));
}

void NullGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    Record("DeleteBuffer", static_cast<const void*>(buffer));
    if (buffer == nullptr)
        return;
    // The buffer leaves the base class's links and the live list before its memory is freed, so
    // neither is left with a dangling pointer. A read-back still waiting on it finds no matching
    // id and fails.
    UnlinkBuffer(buffer);
    m_LiveBufferList.erase(std::remove(m_LiveBufferList.begin(), m_LiveBufferList.end(), buffer), m_LiveBufferList.end());
    TRELM_DELETE(AsRecording(buffer), GetMemoryLabel());
    --m_LiveBuffers;
}

void NullGfxDevice::DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration)
{
    Record("DrawBuffers", static_cast<const void*>(indices), indexSize, static_cast<const void*>(streams), streamCount, static_cast<const void*>(ranges), rangeCount, static_cast<const void*>(declaration));
    // Streams and ranges are copied, so the caller may reuse its arrays after the call. The index
    // buffer is kept only as a pointer: its contents are not captured, and it may be deleted while
    // the recorded draw lives on.
    RecordedDraw draw;
    draw.indices = indices;
    draw.indexSize = indexSize;
    // A null array or a count of zero or less leaves the list empty, and the draw is still
    // recorded.
    if (streams != nullptr && streamCount > 0)
        draw.streams.assign(streams, streams + streamCount);
    if (ranges != nullptr && rangeCount > 0)
        draw.ranges.assign(ranges, ranges + rangeCount);
    if (m_Recording)
        m_Draws.push_back(std::move(draw));
}

// ---------------------------------------------------------------- surfaces
void NullGfxDevice::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    Record("ResolveColorSurface", static_cast<const void*>(source), static_cast<const void*>(destination));
}

// Takes the address of the caller's pointer so that it can be set to null after the surface is
// freed. A null address or a null surface is recorded and otherwise ignored.
void NullGfxDevice::DestroyRenderSurface(RenderSurfaceBase** surface)
{
    Record("DestroyRenderSurface", static_cast<const void*>(surface != nullptr ? *surface : nullptr));
    if (surface == nullptr || *surface == nullptr)
        return;
    // The surface is taken out of the active targets before it is freed, or
    // GetActiveRenderColorSurface would hand out a freed pointer.
    for (RenderSurfaceBase*& active : m_ActiveColor)
        if (active == *surface)
            active = nullptr;
    if (m_ActiveDepth == *surface)
        m_ActiveDepth = nullptr;
    --m_LiveSurfaces;
    DeallocRenderSurface(*surface);
    *surface = nullptr;
}

// An index outside the target slots gives null, as an unused slot does.
RenderSurfaceBase* NullGfxDevice::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < kMaxColorRenderTargets ? m_ActiveColor[index] : nullptr;
}

int NullGfxDevice::GetRenderSurfaceRecordSize(bool) { return static_cast<int>(sizeof(RenderSurfaceBase)); }

// No storage is made for the pixels: creation always succeeds and only raises the live count,
// which DestroyRenderSurface lowers again.
bool NullGfxDevice::CreateColorSurface(RenderSurfaceBase* surface, int format, uint32_t flags)
{
    Record("CreateColorSurface", static_cast<const void*>(surface), format, flags);
    ++m_LiveSurfaces;
    return true;
}

bool NullGfxDevice::CreateDepthSurface(RenderSurfaceBase* surface, int depthFormat, uint32_t flags)
{
    Record("CreateDepthSurface", static_cast<const void*>(surface), depthFormat, flags);
    ++m_LiveSurfaces;
    return true;
}

void NullGfxDevice::SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    Record("SetSurfaceScale", static_cast<const void*>(surface), widthScale, heightScale);
}

void NullGfxDevice::SetFrameTimingParameters(const void* entry)
{
    Record("SetFrameTimingParameters", entry);
}

// A surface made from a template is live until destroyed, as one the device created.
void NullGfxDevice::AttachRenderSurfaceTexture(RenderSurfaceBase*, TextureID)
{
    ++m_LiveSurfaces;
}

// Lowers the live count but does not free the surface record, unlike DestroyRenderSurface.
void NullGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    Record("DestroyRenderSurfacePlatform", static_cast<const void*>(surface));
    --m_LiveSurfaces;
}

void NullGfxDevice::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    Record("SetRenderTargetsImpl", setup.colorCount, static_cast<const void*>(setup.color[0]), static_cast<const void*>(setup.depth),
           setup.mipLevel, setup.cubeFace, setup.slice);
    // Every slot is written, so targets of an earlier setup do not linger: with a colorCount of 2,
    // slots 0 and 1 take the new surfaces and the rest become null. The loop bound also keeps
    // writes inside m_ActiveColor if colorCount is larger.
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        m_ActiveColor[i] = static_cast<uint32_t>(i) < setup.colorCount ? setup.color[i] : nullptr;
    m_ActiveColorCount = setup.colorCount;
    m_ActiveDepth = setup.depth;
}

// With m_DirectMappingFromAnyThread on, this has the same range checks and the same log line as
// BeginBufferWrite. With it off, the caller gets null and nothing is recorded.
void* NullGfxDevice::BeginBufferWriteThreaded(GfxBuffer* buffer, size_t offset, size_t size)
{
    return m_DirectMappingFromAnyThread ? BeginBufferWrite(buffer, offset, size) : nullptr;
}

// ---------------------------------------------------------------- textures
const std::vector<uint8_t>* NullGfxDevice::GetUploadedLevelBytes(TextureID texture) const
{
    const auto found = m_UploadedLevels.find(uint32_t(texture));
    return found != m_UploadedLevels.end() ? &found->second.bytes : nullptr;
}

void NullGfxDevice::UploadTexture2D(TextureID texture, int dimension, const void* data, size_t size, int width, int height, int format, int mipCount, uint32_t flags, int colorSpace)
{
    Record("UploadTexture2D", texture, dimension, static_cast<unsigned long>(size), width, height, format, mipCount, flags, colorSpace);
    // format is a graphics format: uncompressed ones keep their level 0 for read-backs.
    const int bytesPerPixel = IsValidGraphicsFormat(uint32_t(format)) && !IsCompressedFormat(uint32_t(format)) ? GetBlockSize(uint32_t(format)) : 0;
    // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
    // numbers. At 4 bytes a pixel, a 4 by 2 level takes 32 bytes; of a 44-byte upload with three
    // mips, only those first 32 are kept.
    const size_t levelSize = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * size_t(bytesPerPixel);
    // An upload that cannot be kept drops the level stored before it, so a read-back fails rather
    // than returning the bytes of an older upload.
    if (data == nullptr || bytesPerPixel == 0 || levelSize > size)
    {
        m_UploadedLevels.erase(uint32_t(texture));
        return;
    }
    UploadedLevel& level = m_UploadedLevels[uint32_t(texture)];
    level.width = width;
    level.height = height;
    level.format = format;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    level.bytes.assign(bytes, bytes + levelSize);
}

// ---------------------------------------------------------------- asynchronous read-back
GfxAsyncReadbackData* NullGfxDevice::CreateAsyncReadbackData()
{
    if (m_ReadbackLatency < 0)
        return GfxThreadableDevice::CreateAsyncReadbackData();
    return TRELM_NEW(RecordingReadback, GetMemoryLabel())();
}

void NullGfxDevice::RequestAsyncReadbackBuffer(GfxAsyncReadbackData* data, const AsyncReadbackDesc& desc)
{
    Record("RequestAsyncReadbackBuffer", desc.resource, desc.graphicsFormat, desc.dimension, desc.x, desc.y, desc.z, desc.width, desc.height, desc.depth, desc.mip);
    if (m_ReadbackLatency < 0 || data == nullptr)
    {
        GfxThreadableDevice::RequestAsyncReadbackBuffer(data, desc);
        return;
    }
    // Nothing is copied yet. The source is read at completion, so writes made to it between the
    // request and the last poll show up in the result.
    RecordingReadback* readback = static_cast<RecordingReadback*>(data);
    readback->desc = desc;
    readback->pollsLeft = m_ReadbackLatency;
    readback->status = GfxAsyncReadbackData::kStatusInProgress;
}

// With a latency of 2, the first two polls count 2 down to 1 and then 0, and the third completes.
// A latency of 0 completes on the first poll, and wait completes at once whatever is left. A
// read-back that is already ready or failed is left alone.
void NullGfxDevice::UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait)
{
    if (m_ReadbackLatency < 0 || data == nullptr || data->status != GfxAsyncReadbackData::kStatusInProgress)
        return;
    RecordingReadback* readback = static_cast<RecordingReadback*>(data);
    if (wait || readback->pollsLeft <= 0)
        CompleteReadback(data);
    else
        --readback->pollsLeft;
}

void NullGfxDevice::CompleteReadback(GfxAsyncReadbackData* data)
{
    RecordingReadback* readback = static_cast<RecordingReadback*>(data);
    const AsyncReadbackDesc& desc = readback->desc;
    // Failure is set first, so each early return below reports it; only a finished copy changes
    // the status to ready.
    readback->status = GfxAsyncReadbackData::kStatusFailed;
    uint8_t* destination = static_cast<uint8_t*>(desc.destination);
    // Ruling out negative values here lets the later casts to size_t keep their meaning.
    if (destination == nullptr || desc.x < 0 || desc.y < 0 || desc.width < 0 || desc.height < 0)
        return;
    // Dimension 0 means a buffer, where x is a byte offset and width a byte count; the other
    // coordinates play no part in the copy. For a buffer of 64 bytes, x 16 with width 48 just fits
    // and width 49 fails.
    if (desc.dimension == 0)
    {
        for (GfxBuffer* buffer : m_LiveBufferList)
            if (buffer->GetDesc().id == desc.resource && size_t(desc.x) + size_t(desc.width) <= AsRecording(buffer)->bytes.size())
            {
                std::memcpy(destination, AsRecording(buffer)->bytes.data() + desc.x, size_t(desc.width));
                readback->status = GfxAsyncReadbackData::kStatusReady;
                return;
            }
        return;
    }
    const auto found = m_UploadedLevels.find(uint32_t(desc.resource));
    // Only level 0 of a flat texture is stored, so a request for another mip, a slice other than 0
    // or a depth other than 1 fails.
    if (found == m_UploadedLevels.end() || desc.mip != 0 || desc.z != 0 || desc.depth != 1)
        return;
    const UploadedLevel& level = found->second;
    const size_t pixel = size_t(GetBlockSize(uint32_t(level.format)));
    // Formats need only agree in bytes per pixel: the bytes are copied without conversion, so the
    // caller gets them in the layout of the upload.
    if (int(pixel) != GetBlockSize(uint32_t(desc.graphicsFormat)) || desc.x + desc.width > level.width || desc.y + desc.height > level.height)
        return;
    // Rows are packed without padding in the destination, which must hold height * rowBytes. With
    // a level 8 pixels wide, 4 bytes a pixel and a region at x 2, y 1 of width 3, row 0 copies 12
    // bytes from offset (1 * 8 + 2) * 4 = 40 and row 1 copies 12 from offset 72 to destination
    // offset 12.
    const size_t rowBytes = size_t(desc.width) * pixel;
    for (int row = 0; row < desc.height; ++row)
        std::memcpy(destination + size_t(row) * rowBytes, level.bytes.data() + (size_t(desc.y + row) * level.width + desc.x) * pixel, rowBytes);
    readback->status = GfxAsyncReadbackData::kStatusReady;
}

// The data is not stored: the level kept by UploadTexture2D is unchanged, and read-backs go on
// returning it.
void NullGfxDevice::UploadTextureSubData2D(TextureID texture, const void*, size_t size, int mip, int x, int y, int width, int height, int format, uint32_t flags)
{
    Record("UploadTextureSubData2D", texture, static_cast<unsigned long>(size), mip, x, y, width, height, format, flags);
}

void NullGfxDevice::UploadTextureCube(TextureID texture, const void*, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount, uint32_t flags)
{
    Record("UploadTextureCube", texture, static_cast<unsigned long>(size), static_cast<unsigned long>(faceDataSize), faceSize, format, mipCount, flags);
}

void NullGfxDevice::UploadTexture2DArray(TextureID texture, const void*, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags)
{
    Record("UploadTexture2DArray", texture, static_cast<unsigned long>(size), width, height, depth, format, mipCount, flags);
}

void NullGfxDevice::UploadTextureCubeArray(TextureID texture, const void*, size_t size, int faceSize, int count, int format, int mipCount, uint32_t flags)
{
    Record("UploadTextureCubeArray", texture, static_cast<unsigned long>(size), faceSize, count, format, mipCount, flags);
}

void NullGfxDevice::CopyTexture(TextureID source, TextureID destination) { Record("CopyTexture", source, destination); }

void NullGfxDevice::CopyTextureElement(const int32_t (&a)[8])
{
    Record("CopyTextureElement", a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

void NullGfxDevice::CopyTextureRegion(const int32_t (&a)[17])
{
    Record("CopyTextureRegion", a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15], a[16]);
}

void NullGfxDevice::UploadTexture3D(TextureID texture, const void*, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags)
{
    Record("UploadTexture3D", texture, static_cast<unsigned long>(size), width, height, depth, format, mipCount, flags);
}

void NullGfxDevice::DeleteTexture(TextureID texture) { Record("DeleteTexture", texture); }
// Recorded here and then passed on, because the base class does its own work for this call.
void NullGfxDevice::UnregisterNativeTexture(TextureID textureID)
{
    Record("UnregisterNativeTexture", textureID);
    GfxThreadableDevice::UnregisterNativeTexture(textureID);
}

// ---------------------------------------------------------------- frame
void NullGfxDevice::BeginFrame()
{
    SetInsideFrame(true);
    // The three frame counters run even with recording off, so they can be larger than what Count
    // finds for the same operations.
    ++m_FramesBegun;
    Record("BeginFrame");
}

void NullGfxDevice::EndFrame()
{
    SetInsideFrame(false);
    ++m_FramesEnded;
    Record("EndFrame");
}

void NullGfxDevice::PresentFrame()
{
    ++m_FramesPresented;
    Record("PresentFrame");
}

void NullGfxDevice::FinishGPU() { Record("FinishGPU"); }

void NullGfxDevice::CaptureScreenshot(int x, int y, int width, int height, uint8_t* out)
{
    Record("CaptureScreenshot", x, y, width, height);
    // The picture is black with zero alpha, at 4 bytes a pixel: a 2 by 3 capture clears 24 bytes,
    // which out must be able to hold. Empty or negative sizes write nothing.
    if (out != nullptr && width > 0 && height > 0)
        std::memset(out, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

// The answer is always false, and the image is not touched.
bool NullGfxDevice::ReadPixels(ImageReference*, int x, int y, int width, int height, int destinationX, int destinationY)
{
    Record("ReadPixels", x, y, width, height, destinationX, destinationY);
    return false;
}

void NullGfxDevice::GrabIntoRenderTexture(RenderSurfaceBase* surface, int x, int y, int width, int height)
{
    Record("GrabIntoRenderTexture", static_cast<const void*>(surface), x, y, width, height);
}

void NullGfxDevice::BeforeDrawCall() { Record("BeforeDrawCall"); }

// This and the two ownership calls below are recorded and then handed to the base class, whose own
// handling still has to run.
void NullGfxDevice::ResetFrameStats()
{
    Record("ResetFrameStats");
    GfxThreadableDevice::ResetFrameStats();
}

void NullGfxDevice::AcquireThreadOwnership()
{
    Record("AcquireThreadOwnership");
    GfxThreadableDevice::AcquireThreadOwnership();
}

void NullGfxDevice::ReleaseThreadOwnership()
{
    Record("ReleaseThreadOwnership");
    GfxThreadableDevice::ReleaseThreadOwnership();
}

void NullGfxDevice::OnDeviceCreated(bool calledFromRenderThread) { Record("OnDeviceCreated", calledFromRenderThread); }

// ---------------------------------------------------------------- player
void NullGfxDevice::UpdateConstantBuffer(const ConstantBufferDesc& buffer, const void* data, size_t size)
{
    if (!m_Recording)
        return;
    std::string call = "UpdateConstantBuffer " + std::string(buffer.name) + " " + std::to_string(buffer.size) + ":";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        call += " " + std::to_string(bytes[i]);
    m_Calls.push_back(std::move(call));
}

void NullGfxDevice::PairStereoConstantBuffers(const char* left, const char* right, const char* target, int size)
{
    Record("PairStereoConstantBuffers", left, right, target, size);
}

// Attempts no recovery: it returns the answer given to Lose and leaves m_Valid as it is.
bool NullGfxDevice::HandleInvalidState()
{
    Record("HandleInvalidState");
    return m_RecoveryReportsSuccess;
}

// Only the display index is logged; the rectangle is dropped.
void NullGfxDevice::SetBackBufferDisplay(int displayIndex, const RectInt&) { Record("SetBackBufferDisplay", displayIndex); }
void NullGfxDevice::SetStereoEye(int eye) { Record("SetStereoEye", eye); }
void NullGfxDevice::SignalFrameEnd() { Record("SignalFrameEnd"); }
void NullGfxDevice::FinishFrameBookkeeping() { Record("FinishFrameBookkeeping"); }
void NullGfxDevice::BeginProfileEvent(const char* name) { Record("BeginProfileEvent", name); }
void NullGfxDevice::EndProfileEvent() { Record("EndProfileEvent"); }

// ---------------------------------------------------------------- compute
ComputeProgramHandle NullGfxDevice::CreateComputeProgram(const uint8_t* code, size_t size, const char* name)
{
    Record("CreateComputeProgram", name);
    ComputeProgramHandle handle;
    // The code itself is never read. The allocated integer serves only as a non-null token, so a
    // handle is live exactly when object is set; null or empty code gives a handle without one.
    if (code != nullptr && size > 0)
        handle.object = TRELM_NEW(int32_t, kMemGfxDevice)(0);
    return handle;
}

void NullGfxDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    // Tested before recording, so destroying the same handle twice is logged once.
    if (program.object == nullptr)
        return;
    Record("DestroyComputeProgram");
    // The type and label must match the allocation in CreateComputeProgram.
    TRELM_DELETE(static_cast<int32_t*>(program.object), kMemGfxDevice);
    program.object = nullptr;
}

void NullGfxDevice::BindComputeProgramResources(ComputeProgramHandle program, const void*, bool resolved)
{
    Record("BindComputeProgramResources", program.object != nullptr, resolved);
}

void NullGfxDevice::CreateComputeConstBuffers(int count, const uint32_t* sizes, ConstantBufferID* handles)
{
    Record("CreateComputeConstBuffers", count);
    // Ids come from a counter that only rises, so they are not handed out again after a destroy.
    // With the counter at 5, a count of 3 gives 5, 6 and 7. The sizes are only checked for null.
    for (int i = 0; i < count && sizes != nullptr && handles != nullptr; ++i)
        handles[i] = m_NextComputeConstantBuffer++;
}

// Frees nothing, since an id has no storage behind it; the caller's handles are set to 0.
void NullGfxDevice::DestroyComputeConstBuffers(int count, ConstantBufferID* handles)
{
    Record("DestroyComputeConstBuffers", count);
    for (int i = 0; i < count && handles != nullptr; ++i)
        handles[i] = 0;
}

void NullGfxDevice::SetComputeUniform(ComputeProgramHandle, const void* uniform, size_t size, const void*)
{
    // Logs the parameter's nameID, or -1 without a parameter, and the size; the value itself is
    // not logged.
    Record("SetComputeUniform", uniform != nullptr ? static_cast<const GpuValueParameter*>(uniform)->nameID : -1, static_cast<unsigned long>(size));
}

void NullGfxDevice::UpdateComputeConstantBuffers(int count, const ConstantBufferID*, uint32_t dirtyMask, size_t size, const uint8_t*, const uint32_t*, const uint32_t*, const int*)
{
    Record("UpdateComputeConstantBuffers", count, dirtyMask, static_cast<unsigned long>(size));
}

void NullGfxDevice::UpdateComputeResources(const void* resources)
{
    const ComputeResourceList* list = static_cast<const ComputeResourceList*>(resources);
    if (list == nullptr)
        return;
    // The line names its three groups, as in "UpdateComputeResources textures 5 buffers 2 outputs
    // 9", so an empty group is still visible.
    std::string call = "UpdateComputeResources textures";
    for (int i = 0; i < list->textureCount; ++i)
        Append(call, unsigned(list->textures[i]));
    call += " buffers";
    for (int i = 0; i < list->inBufferCount; ++i)
        Append(call, int(list->inBuffers[i]));
    call += " outputs";
    // The sign of the bind point tells which array holds the output: negative means a texture,
    // zero or more a buffer.
    for (int i = 0; i < list->outCount; ++i)
        Append(call, list->outBindPoints[i] < 0 ? int(list->outTextures[i]) : int(list->outBuffers[i]));
    // The finished line is passed as the operation without arguments. Its first word is still the
    // operation name, so Count finds it.
    Record(call.c_str());
}

void NullGfxDevice::DispatchComputeProgram(ComputeProgramHandle& program, int x, int y, int z)
{
    // A dispatch without a live program leaves no trace in the log, so the count of dispatches
    // covers only those with one.
    if (program.object != nullptr)
        Record("DispatchComputeProgram", x, y, z);
}

void NullGfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle& program, GfxBuffer* buffer, uint32_t offset)
{
    // The argument buffer is logged by id, or 0 when null; its contents are not read.
    if (program.object != nullptr)
        Record("DispatchComputeProgramIndirect", buffer != nullptr ? buffer->GetDesc().id : 0, offset);
}

void NullGfxDevice::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    Record("SetComputeBufferData", static_cast<unsigned long>(size), static_cast<unsigned long>(offset));
    if (buffer == nullptr || data == nullptr)
        return;
    std::vector<uint8_t>& bytes = AsRecording(buffer)->bytes;
    // A range that does not fit is dropped whole, never cut short, though the call has been
    // logged. Comparing size with what remains after offset avoids the overflow that offset + size
    // could have.
    if (offset <= bytes.size() && size <= bytes.size() - offset)
        std::memcpy(bytes.data() + offset, data, size);
}

// The bytes are there at once, as no GPU work has to finish first. If the range does not fit, data
// is left untouched, so the caller cannot tell this from the log line alone.
void NullGfxDevice::GetComputeBufferData(GfxBuffer* buffer, void* data, size_t size, size_t offset)
{
    Record("GetComputeBufferData", static_cast<unsigned long>(size), static_cast<unsigned long>(offset));
    if (buffer == nullptr || data == nullptr)
        return;
    const std::vector<uint8_t>& bytes = AsRecording(buffer)->bytes;
    if (offset <= bytes.size() && size <= bytes.size() - offset)
        std::memcpy(data, bytes.data() + offset, size);
}

// The counter value is logged but not kept, and CopyComputeBufferCount likewise writes nothing
// into its destination buffer.
void NullGfxDevice::SetComputeBufferCounterValue(GfxBuffer*, int value) { Record("SetComputeBufferCounterValue", value); }
void NullGfxDevice::CopyComputeBufferCount(GfxBuffer*, GfxBuffer*, uint32_t offset) { Record("CopyComputeBufferCount", offset); }
void NullGfxDevice::SwitchToQueue(int queueType) { Record("SwitchToQueue", queueType); }
void NullGfxDevice::ReleaseGPUFence(uint64_t fence) { Record("ReleaseGPUFence", fence); }
