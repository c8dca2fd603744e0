#pragma once
// Lays out several arrays of different element types in one labelled allocation, so a
// composite object (a header record and the arrays it points to) is one block, freed as one
// under the same label. Built on the stack by its user, single-threaded, gone after Commit.
//
//   BatchAllocator batch;
//   batch.Add(&header, -1, sizeof(Header), 1, alignof(Header));              // member 0
//   batch.Add(offsetof(Header, values), 0, sizeof(float), count, 16);        // inside member 0
//   batch.Commit(kMemDefault);
//
// A member's slot is the address of a pointer (parent index -1) or the byte offset of a
// pointer field inside an earlier member; Commit stores the member's address there.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class BatchAllocator
{
public:
    static constexpr int kMaxMembers = 64;

    BatchAllocator() { Init(); }

    void Init();
    // alignment: a power of two; parentIndex: -1 or an earlier member. Breaking either, or
    // adding more than kMaxMembers, is a programmer error: it is logged as an assert and the
    // batch refused (Commit gives null).
    void Add(void** slot, int32_t parentIndex, size_t elementSize, size_t count, size_t alignment);
    void Add(size_t offsetInParent, int32_t parentIndex, size_t elementSize, size_t count, size_t alignment);
    // Commit first copies this many bytes into the last added member from the address its
    // slot holds before the commit (members start with none). A parent copied this way still
    // points at the old arrays, so its members can copy from them in turn. More bytes than the
    // member holds is a programmer error: the batch is refused.
    void SetCopyLength(size_t bytes);
    // One allocation for all members; every slot receives its member's address. Null (and no
    // slot written) when the batch was refused or the allocation fails (a total size that
    // overflows is reported by the memory manager).
    void* Commit(MemLabelId label);
    // The same in memory the caller has (GetTotalSize() bytes at GetAlignment()): block, or
    // null (block untouched) when the batch was refused.
    void* CommitInto(void* block);

    uint64_t GetTotalSize() const { return m_TotalSize; }
    uint64_t GetMemberCount() const { return m_MemberCount; }
    uint64_t GetAlignment() const { return m_Alignment; }

private:
    struct Member
    {
        uintptr_t slot; // address, or an offset inside member parentIndex
        int32_t parentIndex;
        uint64_t offset;
        uint64_t copyLength;
        uint64_t bytes; // element size x count, saturated
    };

    void AddMember(uintptr_t slot, int32_t parentIndex, size_t elementSize, size_t count, size_t alignment);

    uint64_t m_TotalSize;
    uint64_t m_MemberCount;
    uint64_t m_Alignment;
    Member m_Members[kMaxMembers];
    bool m_Refused;

    void Refuse(const char* problem, int line);
};
