#pragma once
// A scratch buffer for PEM text, DER bytes and host names: on the stack up to 1999 bytes, in
// temporary memory ("TempAlloc") above. Not copyable; freed when it goes out of scope.
#include <cstddef>
#include <cstdint>

namespace TLS
{
class ScratchBuffer
{
public:
    explicit ScratchBuffer(size_t size);
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    uint8_t* Data() { return m_Data; }
    size_t Size() const { return m_Size; }
    bool OnStack() const { return m_Data == m_Stack; }

    static constexpr size_t kStackBytes = 1999;

private:
    uint8_t m_Stack[kStackBytes];
    uint8_t* m_Data;
    size_t m_Size;
};
} // namespace TLS
