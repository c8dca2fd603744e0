#pragma once
// AsyncReadbackRequest: one asynchronous copy of a texture level region or a buffer byte range
// from the GPU into CPU memory the request owns. The request validates its arguments (logging
// why it refuses; source "Runtime/Graphics/AsyncGPUReadback"), hands a description to the
// device and is polled until the device reports completion; the bytes are then readable in
// GetData(). Main thread; Reset waits for a copy in flight.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/AsyncReadbackDesc.h"

#include <cstdint>

class GfxBuffer;
class Texture;
struct GfxAsyncReadbackData;

// Statuses: the device record's (GfxAsyncReadbackData).
constexpr int32_t kReadbackStatusComplete = 0;
constexpr int32_t kReadbackStatusInFlight = 1;
constexpr int32_t kReadbackStatusInvalid = 2147483647;

// Byte size to read, or 0 after logging why not. Bounds compare in unsigned 64-bit arithmetic,
// as the messages print them: a negative origin is out of bounds.
uint32_t ValidateBufferRequest(const GfxBuffer* buffer, uint32_t size, uint32_t offset);
uint32_t ValidateTextureRequest(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, int graphicsFormat);
// The description against a source of that size and mip count (no log).
bool ValidateDesc(const AsyncReadbackDesc& desc, int sourceWidth, int sourceHeight, int sourceDepth, int mipCount);
// Texture formats 1-9, 13-23, 62, 63 and the image codes 1000, 1002.
bool IsReadbackTextureFormat(int textureFormat);
// The graphics format a texture's pixels have on the device; None for classes without one here.
int GetReadbackSourceFormat(const Texture& texture);

class AsyncReadbackRequest
{
public:
    static constexpr uint32_t kInlineCapacity = 64;

    AsyncReadbackRequest() { Reset(); }
    ~AsyncReadbackRequest() { Reset(); }
    AsyncReadbackRequest(const AsyncReadbackRequest&) = delete;
    AsyncReadbackRequest& operator=(const AsyncReadbackRequest&) = delete;

    // Waits for a copy in flight, destroys the device record and frees the destination.
    void Reset();
    // A destination of size bytes (inline up to 64; under label 7 with temporaryBackground, else
    // 10) and a device record.
    void Init(uint32_t size, bool temporaryBackground);

    int32_t GetStatus() const;
    // Polls the device (with wait: until the copy is no longer in flight).
    int32_t Update(bool wait);

    int32_t RequestBuffer(const GfxBuffer* buffer, uint32_t size, uint32_t offset);
    int32_t RequestTexture(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, int graphicsFormat);
    // The whole level in the texture's own format.
    int32_t RequestTextureWhole(const Texture* texture, int mip);

    const void* GetData() const { return m_Data; }
    uint32_t GetLayerDataSize() const { return m_LayerDataSize; }
    uint32_t GetCapacity() const { return m_Capacity; }
    const AsyncReadbackDesc& GetDesc() const { return m_Desc; }
    bool UsesInlineBuffer() const { return m_Data == m_InlineBuffer; }

private:
    GfxAsyncReadbackData* m_DeviceData = nullptr;
    AsyncReadbackDesc m_Desc;
    void* m_Data = nullptr;
    MemLabelId m_MemLabel = kMemDefault;
    uint32_t m_LayerDataSize = 0;
    uint32_t m_Capacity = 0;
    alignas(16) uint8_t m_InlineBuffer[kInlineCapacity] = {};
};
