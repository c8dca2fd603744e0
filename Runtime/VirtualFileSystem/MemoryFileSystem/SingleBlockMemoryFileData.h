#pragma once
// Memory file bytes in one piece, either its own or a caller's memory that it wraps (then
// writes stop at the wrapped capacity, so the caller's buffer is never overrun).

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With memory and a non-zero size: wraps size bytes at memory, freeing them under label at
    // the end only when takeOwnership. With only a size: reserves that many bytes, empty.
    SingleBlockMemoryFileData(MemLabelId label, void* memory, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    uint64_t ReadAt(uint64_t offset, uint64_t size, void* destination) override;
    uint64_t WriteAt(uint64_t offset, uint64_t size, const void* source) override;
    // Over wrapped memory the size stops at the wrapped capacity.
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

private:
    // Makes room for end bytes; false when it cannot (wrapped memory, or no memory).
    bool Grow(uint64_t end);

    dynamic_array<uint8_t> m_Bytes;
    bool m_Wrapped;
    bool m_OwnsWrapped;
    Mutex m_Mutex;
};
