/*
 * Holds one file at a time and passes each operation to the file handler of its own entry. Open
 * and TakeOver both close what was held, replace m_Entry and set m_Open. The handle and the last
 * error live in that entry, so Entry() is where a caller finds the cause of a failure.
 */
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"

FileAccessor::FileAccessor() : m_Open(false)
{
}

FileAccessor::~FileAccessor()
{
    if (m_Open && m_Entry.FileHandler() != nullptr)
        m_Entry.FileHandler()->Close(m_Entry);
}

bool FileAccessor::Open(const FileSystemEntry& entry, FileOpenMode mode, uint32_t flags)
{
    // Reopening must not leak the file held so far.
    if (m_Open && m_Entry.FileHandler() != nullptr)
        m_Entry.FileHandler()->Close(m_Entry);
    m_Entry = entry;
    // Assignment already leaves the handle null, except when entry is this accessor's own:
    // self-assignment returns early and changes nothing.
    m_Entry.SetHandle(nullptr);
    m_Open = true;
    if (m_Entry.FileHandler() == nullptr)
    {
        // The copy dropped entry's error, so it is taken from the source; a path refused as too
        // long still reports its own cause here.
        m_Entry.SetError(entry.Error() != kFileSystemErrorNone ? entry.Error() : kFileSystemErrorFailure);
        return false;
    }
    return m_Entry.FileHandler()->Open(m_Entry, mode, flags);
}

bool FileAccessor::Open(const char* path, FileOpenMode mode, uint32_t flags)
{
    const FileSystemEntry entry(path);
    return Open(entry, mode, flags);
}

void FileAccessor::TakeOver(const FileSystemEntry& entry)
{
    if (m_Open && m_Entry.FileHandler() != nullptr)
        m_Entry.FileHandler()->Close(m_Entry);
    m_Entry = entry;
    // Assignment never carries the handle, so it is passed on by hand. The giver must then forget
    // its own, as FileSystemEntry::Lock does, or two entries would own one file.
    m_Entry.SetHandle(entry.Handle());
    m_Open = true;
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.FileHandler() != nullptr && m_Entry.FileHandler()->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Entry.FileHandler() != nullptr && m_Entry.FileHandler()->Write(m_Entry, size, data, bytesWritten);
}

bool FileAccessor::ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.FileHandler() != nullptr && m_Entry.FileHandler()->ReadAt(m_Entry, offset, size, buffer, bytesRead);
}

bool FileAccessor::WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Entry.FileHandler() != nullptr && m_Entry.FileHandler()->WriteAt(m_Entry, offset, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, FileSeekOrigin origin)
{
    return m_Entry.FileHandler() != nullptr && m_Entry.FileHandler()->Seek(m_Entry, offset, origin);
}

int64_t FileAccessor::GetPosition()
{
    return m_Entry.FileHandler() != nullptr ? m_Entry.FileHandler()->GetPosition(m_Entry) : 0;
}

uint64_t FileAccessor::GetSize()
{
    return m_Entry.FileHandler() != nullptr ? m_Entry.FileHandler()->GetSize(m_Entry) : 0;
}

bool FileAccessor::Close()
{
    // m_Open stays set after a Close, so a second Close and the destructor ask the handler again
    // and rely on closing a closed entry being harmless.
    if (!m_Open)
        return true;
    if (m_Entry.FileHandler() == nullptr)
        return false;
    return m_Entry.FileHandler()->Close(m_Entry);
}
