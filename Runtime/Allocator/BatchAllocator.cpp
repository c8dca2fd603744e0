#include "Runtime/Allocator/BatchAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cassert>
#include <cstring>

void BatchAllocator::Init()
{
    m_TotalSize = 0;
    m_MemberCount = 0;
    m_Alignment = 4;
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
    assert(m_MemberCount < kMaxMembers && "BatchAllocator: too many members");
    assert(alignment != 0 && (alignment & (alignment - 1)) == 0 && "BatchAllocator: alignment must be a power of two");
    assert(parentIndex < int32_t(m_MemberCount) && "BatchAllocator: a parent must be added before its members");
    uint64_t offset = (m_TotalSize + alignment - 1) & ~uint64_t(alignment - 1);
    m_Members[m_MemberCount] = Member{ slot, parentIndex, offset };
    m_TotalSize = offset + uint64_t(elementSize) * count;
    if (alignment > m_Alignment)
        m_Alignment = alignment;
    ++m_MemberCount;
}

void* BatchAllocator::Commit(MemLabelId label)
{
    char* block = static_cast<char*>(AllocateLabelled(size_t(m_TotalSize), size_t(m_Alignment), label, kAllocateOptionNone, "Runtime/Allocator/BatchAllocator", 63));
    if (block == nullptr)
        return nullptr;
    for (uint64_t i = 0; i < m_MemberCount; ++i)
    {
        const Member& member = m_Members[i];
        char* slotAddress = member.parentIndex == -1
            ? reinterpret_cast<char*>(member.slot)
            : block + m_Members[member.parentIndex].offset + member.slot;
        char* address = block + member.offset;
        // Slots inside the block are not yet typed objects: copy bytes instead of storing.
        memcpy(slotAddress, &address, sizeof(address));
    }
    return block;
}
