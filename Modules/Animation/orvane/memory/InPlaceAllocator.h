#pragma once
// Carves pieces out of one caller-owned buffer whose total size was computed in advance. Lives
// only during the creation routine that fills the buffer; frees nothing (the caller frees the
// buffer as a whole).

#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <cstdint>

namespace orvane::memory
{
class InPlaceAllocator final : public RuntimeBaseAllocator
{
public:
    InPlaceAllocator(void* buffer, size_t size)
        : m_Cursor(static_cast<uint8_t*>(buffer)), m_Buffer(static_cast<uint8_t*>(buffer)), m_Size(size) {}
    ~InPlaceAllocator() = default;

    // Null (cursor unchanged) when the aligned piece does not fit in the rest of the buffer.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

    const uint8_t* GetCursor() const { return m_Cursor; }

private:
    uint8_t* m_Cursor;
    uint8_t* m_Buffer;
    uint64_t m_Size;
};
} // namespace orvane::memory
