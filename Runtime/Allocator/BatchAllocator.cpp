/*
 * Collects member descriptions first and touches memory only at commit. Each added member is given
 * an offset behind the earlier ones, while the running total and the largest alignment describe
 * the block needed. Commit allocates that block and hands it to CommitInto, which copies contents
 * and writes the pointers. A refusal is remembered in a flag that the later calls check, and it
 * lasts until Init.
 */
#include "Runtime/Allocator/BatchAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Allocator/BatchAllocator"

// Old entries in m_Members may stay, because only the first m_MemberCount are read. The block
// alignment starts at 4 and can only grow.
void BatchAllocator::Init()
{
    m_TotalSize = 0;
    m_MemberCount = 0;
    m_Alignment = 4;
    m_Refused = false;
}

void BatchAllocator::Add(void** slot, int32_t parentIndex, size_t elementSize, size_t count, size_t alignment)
{
    AddMember(reinterpret_cast<uintptr_t>(slot), parentIndex, elementSize, count, alignment);
}

void BatchAllocator::Add(size_t offsetInParent, int32_t parentIndex, size_t elementSize, size_t count, size_t alignment)
{
    AddMember(offsetInParent, parentIndex, elementSize, count, alignment);
}

void BatchAllocator::AddMember(uintptr_t slot, int32_t parentIndex, size_t elementSize, size_t count, size_t alignment)
{
    // Checked in every build: a member past the table or placed at a wrong offset would write
    // outside the record or the block. One refused member refuses the whole batch.
    if (m_Refused)
        return;
    const char* problem = nullptr;
    if (m_MemberCount >= kMaxMembers)
        problem = "BatchAllocator: too many members (at most 64); the batch is refused.";
    else if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        problem = "BatchAllocator: alignment must be a power of two; the batch is refused.";
    else if (parentIndex < -1 || parentIndex >= int32_t(m_MemberCount))
        problem = "BatchAllocator: a parent must be added before its members; the batch is refused.";
    // Refusing before anything is stored leaves the size, count and alignment as they were.
    if (problem != nullptr)
    {
        Refuse(problem, __LINE__);
        return;
    }

    // Sums that overflow saturate: Commit then asks for SIZE_MAX, which the memory manager
    // refuses with its overflow report.
    uint64_t offset = UINT64_MAX, total = UINT64_MAX, bytes = UINT64_MAX, sum;
    // Rounds the end of the previous member up to the alignment: a total of 35 with alignment 8
    // gives 42, masked to 40.
    if (!__builtin_add_overflow(m_TotalSize, uint64_t(alignment - 1), &sum))
        offset = sum & ~uint64_t(alignment - 1);
    // On overflow the builtin has stored the wrapped product, so it is replaced by the saturated
    // value.
    if (__builtin_mul_overflow(uint64_t(elementSize), uint64_t(count), &bytes))
        bytes = UINT64_MAX;
    if (offset != UINT64_MAX && bytes != UINT64_MAX && !__builtin_add_overflow(offset, bytes, &sum))
        total = sum;
    m_Members[m_MemberCount] = Member{ slot, parentIndex, offset, 0, bytes };
    // Saturation sticks: a total of UINT64_MAX yields a saturated offset for any later member,
    // whatever its alignment.
    m_TotalSize = total;
    if (alignment > m_Alignment)
        m_Alignment = alignment;
    ++m_MemberCount;
}

void BatchAllocator::SetCopyLength(size_t bytes)
{
    if (m_Refused)
        return;
    if (m_MemberCount == 0)
        Refuse("BatchAllocator: a copy length needs a member; the batch is refused.", __LINE__);
    else if (uint64_t(bytes) > m_Members[m_MemberCount - 1].bytes)
        Refuse("BatchAllocator: a copy length exceeds its member; the batch is refused.", __LINE__);
    else
        m_Members[m_MemberCount - 1].copyLength = bytes;
}

void BatchAllocator::Refuse(const char* problem, int line)
{
    TRELM_LOG_MODE(LogMode::kAssert, line, 0, "%s", problem);
    m_Refused = true;
}

void* BatchAllocator::Commit(MemLabelId label)
{
    if (m_Refused)
        return nullptr;
    void* block = AllocateLabelled(size_t(m_TotalSize), size_t(m_Alignment), label, kAllocateOptionNone, TRELM_LOG_SOURCE, 63);
    return block != nullptr ? CommitInto(block) : nullptr;
}

void* BatchAllocator::CommitInto(void* memory)
{
    if (m_Refused)
        return nullptr;
    char* block = static_cast<char*>(memory);
    // Members are handled in the order they were added, so a parent is copied before its members'
    // slots are used. In the reverse order the parent's copy would overwrite the new pointers with
    // old ones.
    for (uint64_t i = 0; i < m_MemberCount; ++i)
    {
        const Member& member = m_Members[i];
        // For a nested member, slot is a byte offset into the parent's new place in the block, not
        // into the copied original.
        char* slotAddress = member.parentIndex == -1
            ? reinterpret_cast<char*>(member.slot)
            : block + m_Members[member.parentIndex].offset + member.slot;
        char* address = block + member.offset;
        // The source address is read from the slot before the slot is overwritten below. Without a
        // copy length the old pointer is not read, so it may be null or uninitialised.
        if (member.copyLength != 0)
        {
            const char* source;
            memcpy(&source, slotAddress, sizeof(source));
            memcpy(address, source, size_t(member.copyLength));
        }
        // Slots inside the block are not yet typed objects: copy bytes instead of storing.
        memcpy(slotAddress, &address, sizeof(address));
    }
    return block;
}
