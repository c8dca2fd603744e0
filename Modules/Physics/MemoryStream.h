#pragma once
// MemoryStream: the bytes the kit cooks into and reads meshes from. Made without a buffer it
// owns one and grows as the kit writes; made over caller bytes it only reads them. Reads stop
// at the end of what is there: the bytes written, or the caller's.

#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class MemoryStream final : public PhysicsKit::OutputStream, public PhysicsKit::InputStream
{
public:
    // buffer null: an owned buffer of size bytes (none when size is 0).
    MemoryStream(const void* buffer, size_t size, MemLabelId label);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Appends; 0 for a stream over caller bytes.
    uint32_t Write(const void* data, uint32_t size) override;
    uint32_t Read(void* data, uint32_t size) override;
    uint64_t Remaining() const override;

    const uint8_t* GetData() const { return m_Buffer; }
    size_t GetWrittenLength() const { return m_WrittenLength; }
    size_t GetCapacity() const { return m_Capacity; }

private:
    // The end of the readable bytes.
    size_t ReadEnd() const { return m_OwnsBuffer ? m_WrittenLength : m_Capacity; }

    bool m_OwnsBuffer;
    MemLabelId m_Label;
    size_t m_ReadPosition;
    size_t m_WrittenLength;
    size_t m_Capacity;
    uint8_t* m_Buffer;
};
