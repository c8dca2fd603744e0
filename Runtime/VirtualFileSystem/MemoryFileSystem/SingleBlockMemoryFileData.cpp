/*
 * Keeps a file's bytes in one contiguous array whose size is the file's length, whether the memory
 * is its own or wrapped. Reads and writes copy through that array under one mutex. LockData
 * instead hands out a direct pointer and leaves the mutex held, so each call needs a matching
 * UnlockData before other threads can get in.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelId label, void* memory, uint64_t size, bool takeOwnership)
    : MemoryFileData(label), m_Bytes(label), m_Wrapped(false), m_OwnsWrapped(false)
{
    if (memory != nullptr && size != 0)
    {
        uint8_t* bytes = static_cast<uint8_t*>(memory);
        m_Bytes.assign_external(bytes, bytes + size);
        m_Wrapped = true;
        m_OwnsWrapped = takeOwnership;
    }
    else if (size != 0)
    {
        m_Bytes.reserve(size, true);
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    // The array was only pointed at this memory, so an owned buffer is given back here, under the
    // label passed to the constructor.
    if (m_OwnsWrapped)
        FreeLabelled(m_Bytes.data(), GetMemoryLabel());
}

bool SingleBlockMemoryFileData::LockData(void*& data)
{
    m_Mutex.Lock();
    // An empty file gives a null pointer but still returns true with the mutex held, so UnlockData
    // is due here too.
    data = m_Bytes.empty() ? nullptr : m_Bytes.data();
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::ReadAt(uint64_t offset, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    // An offset equal to the size passes and reads 0 bytes. With 10 bytes held, offset 8 and size
    // 5 give 2.
    if (offset > m_Bytes.size())
        return 0;
    const uint64_t count = std::min<uint64_t>(size, m_Bytes.size() - offset);
    if (count != 0)
        memcpy(destination, m_Bytes.data() + offset, count);
    return count;
}

bool SingleBlockMemoryFileData::Grow(uint64_t end)
{
    if (end <= m_Bytes.size())
        return true;
    if (m_Wrapped || end > SIZE_MAX)
        return false;
    const size_t old = m_Bytes.size();
    m_Bytes.resize_uninitialized(size_t(end));
    // A failed allocation shows only as a size that did not change.
    if (m_Bytes.size() != end)
        return false;
    // Zeroes the gap a write may leave: writing at 10 in a 4-byte file makes bytes 4 to 9 read as
    // zeros.
    memset(m_Bytes.data() + old, 0, size_t(end) - old);
    return true;
}

uint64_t SingleBlockMemoryFileData::WriteAt(uint64_t offset, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size == 0 || offset + size < offset)
        return 0;
    uint64_t count = size;
    if (m_Wrapped)
    {
        if (offset >= m_Bytes.capacity())
            return 0;
        // With capacity 16, a write of 8 bytes at 12 stores 4 and returns 4.
        count = std::min<uint64_t>(size, m_Bytes.capacity() - offset);
        if (offset + count > m_Bytes.size())
            m_Bytes.resize_uninitialized(size_t(offset + count));
    }
    else if (!Grow(offset + count))
    {
        return 0;
    }
    memcpy(m_Bytes.data() + offset, source, count);
    return count;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Wrapped)
    {
        // Wrapped memory is used in place: the array's size marks the valid bytes.
        m_Bytes.resize_uninitialized(size_t(std::min<uint64_t>(size, m_Bytes.capacity())));
        return;
    }
    if (size <= m_Bytes.size())
        m_Bytes.resize_uninitialized(size_t(size));
    else
        Grow(size);
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Bytes.size();
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    SingleBlockMemoryFileData* copy = TRELM_NEW(SingleBlockMemoryFileData, GetMemoryLabel())(GetMemoryLabel(), nullptr, m_Bytes.size(), false);
    if (copy == nullptr)
        return nullptr;
    // WriteAt locks the copy's mutex, not the one held here. The copy has its own memory even when
    // this object wraps a caller's.
    if (!m_Bytes.empty() && copy->WriteAt(0, m_Bytes.size(), m_Bytes.data()) != m_Bytes.size())
    {
        SharedObject::Release(copy);
        return nullptr;
    }
    return copy;
}
