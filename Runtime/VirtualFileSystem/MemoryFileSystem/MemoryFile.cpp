/*
 * Adds a position and an open mode to shared MemoryFileData, which does the copying. Read and
 * Write are ReadAt and WriteAt at the current position, and those two move the position to the end
 * of what they transferred, so positioned and sequential calls share one cursor.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

MemoryFile::MemoryFile(MemLabelId label, MemoryFileData* data, FileOpenMode mode)
    : m_Data(data), m_Mode(mode), m_Label(label), m_Position(0)
{
    // Given data gains a reference; new data already comes with the one this file releases.
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = TRELM_NEW(MultiBlocksMemoryFileData, label)(label);
}

MemoryFile::~MemoryFile()
{
    SharedObject::Release(m_Data);
}

bool MemoryFile::Close()
{
    // The destructor releases again and Open tests the pointer, so both rely on Release leaving it
    // null.
    SharedObject::Release(m_Data);
    return true;
}

bool MemoryFile::ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (m_Data == nullptr || (m_Mode != kFileOpenRead && m_Mode != kFileOpenReadWrite))
        return false;
    const uint64_t copied = m_Data->ReadAt(offset, size, buffer);
    if (bytesRead != nullptr)
        *bytesRead = copied;
    // A short read counts as success: 50 bytes asked at 90 of 100 copies 10 and leaves the
    // position at 100.
    if (copied != 0)
    {
        m_Position = offset + copied;
        return true;
    }
    // With nothing copied the position stays. A read exactly at the size succeeds with zero bytes;
    // one past it fails.
    return offset <= m_Data->GetSize();
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    const uint64_t written = m_Data->WriteAt(offset, size, data);
    if (bytesWritten != nullptr)
        *bytesWritten = written;
    // A short write also returns true, so bytesWritten tells how much went in.
    m_Position = offset + written;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, FileSeekOrigin origin)
{
    if (m_Data == nullptr)
        return false;
    const uint64_t size = m_Data->GetSize();
    uint64_t target;
    switch (origin)
    {
        case kFileSeekBegin: target = uint64_t(offset); break;
        case kFileSeekCurrent: target = m_Position + uint64_t(offset); break;
        // From the end the offset counts backwards: with size 100, offset 10 gives 90, while -10
        // gives 110 and fails.
        case kFileSeekEnd: target = size - uint64_t(offset); break;
        default: return false;
    }
    // Unsigned: a negative target wraps above the size and fails too.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(uint64_t size)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    // The position is not moved, so after shrinking it may lie past the end, where Read fails.
    m_Data->SetSize(size);
    return true;
}

uint64_t MemoryFile::GetSize()
{
    return m_Data != nullptr ? m_Data->GetSize() : 0;
}
