/*
 * Checks a readback of a buffer range or texture region, describes it to the graphics device and
 * tracks its status. Init must come first: it provides the destination memory and the device
 * record that a request writes through. RequestBuffer and RequestTexture then validate the
 * arguments, compare the byte count with the capacity, build a description, check that against the
 * source again and submit it. Update polls the record and GetStatus reads its last status. Reset
 * undoes all of it, and Init, the constructor and the destructor run it too.
 */
#include "Runtime/Graphics/AsyncGPUReadback/AsyncGPUReadback.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Graphics/AsyncGPUReadback"

namespace AsyncGPUReadbackDetail
{
    constexpr int kDimension3D = 3;

    void Error(int line, const char* message) { TRELM_ERROR_AT_LINE(line, 0, "%s", message); }

    // Halves once per mip and stops at 1: 256 at mip 3 is 32, 5 at mip 3 is 1. The cap of 31 keeps
    // the shift below the width of int for large mips.
    int LevelSize(int size, int mip) { return std::max(1, size >> std::min(mip, 31)); }

    // Only a 3D texture loses depth with each mip; for other dimensions the slice count is the
    // same at every level.
    int LevelDepth(const Texture& texture, int mip)
    {
        const int slices = texture.GetSliceCount();
        return texture.GetDimension() == kDimension3D ? LevelSize(slices, mip) : slices;
    }

    // Format 0 means no format, as in a buffer's description, and counts as not compressed.
    bool FormatCompressed(int format) { return format != 0 && IsCompressedFormat(uint32_t(format)); }
}

bool IsReadbackTextureFormat(int format)
{
    return (format >= 1 && format <= 9) || (format >= 13 && format <= 23) || format == 62 || format == 63 || format == 1000 || format == 1002;
}

int GetReadbackSourceFormat(const Texture& texture)
{
    // The cast below holds only for Texture2D and classes derived from it, so other textures leave
    // here without a format.
    if (!texture.IsDerivedFrom(Texture2D::GetTypeStatic()))
        return kFormatNone;
    const Texture2D& texture2D = static_cast<const Texture2D&>(texture);
    // A negative texture format is replaced by ARGB8 before the lookup, which also takes the
    // colour space into account.
    const int format = texture2D.GetTextureFormat() < 0 ? kTexFormatARGB8 : texture2D.GetTextureFormat();
    return int(GetGraphicsFormat(format, texture2D.GetActiveTextureColorSpace() != 0));
}

uint32_t ValidateBufferRequest(const GfxBuffer* buffer, uint32_t size, uint32_t offset)
{
    using namespace AsyncGPUReadbackDetail;
    if (buffer == nullptr)
    {
        Error(__LINE__, "AsyncGPUReadback - ComputeBuffer is NULL");
        return 0;
    }
    if (buffer->GetDesc().id == 0)
    {
        Error(__LINE__, "AsyncGPUReadback - ComputeBufferID is invalid");
        return 0;
    }
    const uint64_t sourceSize = buffer->GetSize();
    // The sum is made in 64 bits: size 16 at offset 4294967288 would wrap to 8 in 32 bits and
    // pass. A size of 0 is refused here too, since 0 is the failure result.
    TRELM_ERROR_FAIL_COND_V(size == 0 || uint64_t(size) + offset > sourceSize, 0, "AsyncGPUReadback - Out of bounds arguments - src offset:%u dst size:%u src size:%u",
        offset, size, unsigned(sourceSize));
    return size;
}

uint32_t ValidateTextureRequest(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, int dstFormat)
{
    using namespace AsyncGPUReadbackDetail;
    if (texture == nullptr)
    {
        Error(__LINE__, "AsyncGPUReadback - Texture is NULL");
        return 0;
    }
    if (texture->GetTextureID() == 0)
    {
        Error(__LINE__, "AsyncGPUReadback - TextureID is invalid");
        return 0;
    }
    const int sourceFormat = GetReadbackSourceFormat(*texture);
    struct FormatCheck { int format; const char* role; };
    // Both formats go through this test before either meets the next one, so a compressed
    // destination is reported as compressed even if the source is unsupported for another reason.
    // The source is reported first.
    for (const FormatCheck& check : { FormatCheck{ sourceFormat, "source" }, FormatCheck{ dstFormat, "destination" } })
        TRELM_ERROR_FAIL_COND_V(FormatCompressed(check.format), 0, "AsyncGPUReadback - The %s format %s (%d) is a compressed format which is not supported by async read back", check.role,
            GetFormatString(uint32_t(check.format)).c_str(), check.format);
    for (const FormatCheck& check : { FormatCheck{ sourceFormat, "source" }, FormatCheck{ dstFormat, "destination" } })
        TRELM_ERROR_FAIL_COND_V(!IsValidGraphicsFormat(uint32_t(check.format)) || !IsReadbackTextureFormat(GraphicsFormatToTextureFormat(uint32_t(check.format))), 0, "AsyncGPUReadback - %s (%d) graphics format is not supported as %s for async read back", GetFormatString(uint32_t(check.format)).c_str(),
            check.format, check.role);
    // As unsigned, mip -1 becomes 4294967295 and fails the same comparison as a mip past the end.
    // This must precede the level sizes below, which shift by mip.
    TRELM_ERROR_FAIL_COND_V(uint32_t(mip) >= uint32_t(texture->GetMipmapCount()), 0, "AsyncGPUReadback - Invalid mipIndex: %u", unsigned(mip));
    if (width == 0 || height == 0 || depth == 0)
    {
        Error(__LINE__, "AsyncGPUReadback - width, height and depth cannot be 0");
        return 0;
    }
    const uint32_t w = uint32_t(LevelSize(texture->GetGPUWidth(), mip));
    const uint32_t h = uint32_t(LevelSize(texture->GetGPUHeight(), mip));
    const uint32_t d = uint32_t(LevelDepth(*texture, mip));
    // Negative values turn into huge unsigned ones and fail: width -1 counts as 4294967295. Adding
    // in 64 bits keeps such sums from wrapping back under the limit.
    auto outside = [](int origin, int size, uint32_t limit) { return uint64_t(uint32_t(origin)) + uint64_t(uint32_t(size)) > limit; };
    TRELM_ERROR_FAIL_COND_V(outside(x, width, w) || outside(y, height, h) || outside(z, depth, d), 0, "AsyncGPUReadback - Out of bounds arguments - src offset:(%u,%u,%u) dst dim:(%u,%u,%u) src dim:(%u,%u,%u)", unsigned(x), unsigned(y),
        unsigned(z), unsigned(width), unsigned(height), unsigned(depth), w, h, d);
    // The size follows the destination format, not the source, because the destination receives
    // the converted pixels.
    const uint64_t size = ComputeTextureSizeForSlices(width, height, depth, uint32_t(dstFormat));
    // Sizes are 32-bit from here on; a region too large for that gives 0, which callers take as a
    // refusal.
    return size <= UINT32_MAX ? uint32_t(size) : 0;
}

bool ValidateDesc(const AsyncReadbackDesc& desc, int sourceWidth, int sourceHeight, int sourceDepth, int mipCount)
{
    using namespace AsyncGPUReadbackDetail;
    if (desc.resource == 0 || desc.destination == nullptr)
        return false;
    // Dimension and format are both zero for a buffer and both set for a texture; a mix of the two
    // is refused.
    if ((desc.dimension == 0) != (desc.graphicsFormat == 0) || FormatCompressed(desc.graphicsFormat))
        return false;
    if (desc.mip < 0 || desc.mip >= mipCount)
        return false;
    const uint64_t w = uint64_t(LevelSize(sourceWidth, desc.mip));
    const uint64_t h = uint64_t(LevelSize(sourceHeight, desc.mip));
    // The description stores the texture dimension minus one, so 2 here is a 3D texture (3), the
    // one kind whose depth shrinks with the mip.
    const uint64_t d = uint64_t(desc.dimension == 2 ? LevelSize(sourceDepth, desc.mip) : sourceDepth);
    return uint64_t(uint32_t(desc.x)) + uint32_t(desc.width) <= w && uint64_t(uint32_t(desc.y)) + uint32_t(desc.height) <= h
        && uint64_t(uint32_t(desc.z)) + uint32_t(desc.depth) <= d;
}

void AsyncReadbackRequest::Reset()
{
    if (m_DeviceData != nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        // The wait has to come before the record is deleted and the destination freed, as a copy
        // in flight still has to write there.
        if (m_DeviceData->status == kReadbackStatusInFlight)
            device.UpdateAsyncReadbackData(m_DeviceData, true);
        device.DeleteAsyncReadbackData(m_DeviceData);
        m_DeviceData = nullptr;
    }
    // Capacity tells heap memory from the inline buffer, which must not be freed. It is therefore
    // read before it is cleared below.
    if (m_Capacity > kInlineCapacity && m_Data != nullptr)
        TRELM_FREE(m_MemLabel, m_Data);
    m_Desc = AsyncReadbackDesc();
    m_Data = nullptr;
    m_Capacity = 0;
    m_LayerDataSize = 0;
}

void AsyncReadbackRequest::Init(uint32_t size, bool temporaryBackground)
{
    // Reset frees the old destination under m_MemLabel, so it must run before the label is
    // replaced.
    Reset();
    m_MemLabel = temporaryBackground ? kMemTempBackgroundJobAlloc : kMemDefault;
    // 64 bytes still fit inline, 65 are allocated.
    m_Data = size <= kInlineCapacity ? m_InlineBuffer : TRELM_MALLOC_ALIGNED(m_MemLabel, size, 16);
    // After a failed allocation the capacity is 0, so later requests are refused for lack of space
    // instead of writing through null.
    m_Capacity = m_Data != nullptr ? size : 0;
    m_DeviceData = IsGfxDeviceValid() ? GetGfxDevice().CreateAsyncReadbackData() : nullptr;
}

int32_t AsyncReadbackRequest::GetStatus() const
{
    // Does not poll: the value is what the device record holds now. Without a record the status is
    // invalid.
    return m_DeviceData != nullptr ? m_DeviceData->status : kReadbackStatusInvalid;
}

int32_t AsyncReadbackRequest::Update(bool wait)
{
    if (m_DeviceData == nullptr)
        return kReadbackStatusInvalid;
    GetGfxDevice().UpdateAsyncReadbackData(m_DeviceData, wait);
    return m_DeviceData->status;
}

int32_t AsyncReadbackRequest::RequestBuffer(const GfxBuffer* buffer, uint32_t size, uint32_t offset)
{
    using namespace AsyncGPUReadbackDetail;
    // Cleared first, so that after a refused request GetDesc does not show the previous one.
    m_Desc = AsyncReadbackDesc();
    const uint32_t bytes = ValidateBufferRequest(buffer, size, offset);
    if (bytes == 0)
        return kReadbackStatusInvalid;
    if (m_DeviceData == nullptr)
    {
        Error(__LINE__, "AsyncGPUReadback - Buffer has been disposed");
        return kReadbackStatusInvalid;
    }
    TRELM_ERROR_FAIL_COND_V(m_Capacity < bytes, kReadbackStatusInvalid, "AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", bytes, m_Capacity);
    AsyncReadbackDesc desc;
    desc.resource = buffer->GetDesc().id;
    desc.destination = m_Data;
    // A buffer is described as one row of bytes: x is the byte offset and width the byte count.
    // Offset 16 and size 32 end at 48, so ValidateDesc needs a source of at least 48 bytes.
    desc.x = int32_t(offset);
    desc.width = int32_t(bytes);
    desc.height = 1;
    desc.depth = 1;
    if (!ValidateDesc(desc, int(buffer->GetSize()), 1, 1, 1))
        return kReadbackStatusInvalid;
    m_Desc = desc;
    m_LayerDataSize = bytes;
    GetGfxDevice().RequestAsyncReadbackBuffer(m_DeviceData, m_Desc);
    return m_DeviceData->status;
}

int32_t AsyncReadbackRequest::RequestTexture(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, int graphicsFormat)
{
    using namespace AsyncGPUReadbackDetail;
    m_Desc = AsyncReadbackDesc();
    const uint32_t bytes = ValidateTextureRequest(texture, mip, x, width, y, height, z, depth, graphicsFormat);
    if (bytes == 0)
        return kReadbackStatusInvalid;
    if (m_DeviceData == nullptr)
    {
        Error(__LINE__, "AsyncGPUReadback - Buffer has been disposed");
        return kReadbackStatusInvalid;
    }
    const int dimension = texture->GetDimension();
    TRELM_ERROR_FAIL_COND_V(dimension < 2 || dimension > 6, kReadbackStatusInvalid, "AsyncGPUReadback - Invalid texture dimension: %d", dimension);
    TRELM_ERROR_FAIL_COND_V(m_Capacity < bytes, kReadbackStatusInvalid, "AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", bytes, m_Capacity);
    AsyncReadbackDesc desc;
    desc.resource = int32_t(texture->GetTextureID());
    desc.destination = m_Data;
    desc.graphicsFormat = graphicsFormat;
    // Stored one lower than the texture's own value, so the accepted 2 to 6 become 1 to 5 and 0 is
    // left for buffers.
    desc.dimension = dimension - 1;
    desc.x = x;
    desc.y = y;
    desc.z = z;
    desc.width = width;
    desc.height = height;
    desc.depth = depth;
    desc.mip = mip;
    if (!ValidateDesc(desc, texture->GetGPUWidth(), texture->GetGPUHeight(), texture->GetSliceCount(), texture->GetMipmapCount()))
        return kReadbackStatusInvalid;
    // Bytes of one slice: 4096 bytes over a depth of 4 give 1024.
    m_LayerDataSize = depth != 0 ? bytes / uint32_t(depth) : 0;
    m_Desc = desc;
    GetGfxDevice().RequestAsyncReadbackBuffer(m_DeviceData, m_Desc);
    return m_DeviceData->status;
}

int32_t AsyncReadbackRequest::RequestTextureWhole(const Texture* texture, int mip)
{
    using namespace AsyncGPUReadbackDetail;
    // A null texture has no sizes to ask for; passing it on lets the validation there log it and
    // return the invalid status.
    if (texture == nullptr)
        return RequestTexture(texture, mip, 0, 0, 0, 0, 0, 0, 0);
    return RequestTexture(texture, mip, 0, LevelSize(texture->GetGPUWidth(), mip), 0, LevelSize(texture->GetGPUHeight(), mip), 0,
        LevelDepth(*texture, mip), GetReadbackSourceFormat(*texture));
}
