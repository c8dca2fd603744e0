/*
 * Ties a path to the handler that serves it and forwards each question or change to that handler.
 * Set and SetUnconverted both go through CopyPath, which unbinds first, and then let the handler's
 * InitEntry do the binding. Replacing or destroying a bound entry calls ReleaseEntry before its
 * fields change. File handlers are counted through SetFileHandler, the one place that writes
 * m_FileHandler after construction.
 */
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/VirtualFileSystem/FileSystemEntry.cpp"

FileSystemEntry::FileSystemEntry()
    : m_Handler(nullptr), m_FileHandler(nullptr), m_Handle(nullptr), m_Error(kFileSystemErrorNone)
{
    m_Path[0] = 0;
}

FileSystemEntry::FileSystemEntry(const char* path) : FileSystemEntry()
{
    // The delegated constructor must run first: Set calls Clear, which reads both handler
    // pointers.
    Set(path);
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other) : FileSystemEntry()
{
    *this = other;
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    if (this == &other)
        return *this;
    // The old handler is called while path, file handler and handle are still the old ones,
    // because it is given this entry to release.
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
    // Copies up to the terminator only, not the whole inline buffer.
    memcpy(m_Path, other.m_Path, strlen(other.m_Path) + 1);
    m_Handler = other.m_Handler;
    SetFileHandler(other.m_FileHandler);
    m_Handle = nullptr;
    m_Error = kFileSystemErrorNone;
    // Comes last, since InitEntry works on the entry with its new path and pointers. An entry with
    // a file handler but no handler skips this and keeps just the counted reference.
    if (m_Handler != nullptr)
        m_Handler->InitEntry(*this);
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
    // Dropped after ReleaseEntry, so the file handler is still referenced while the handler lets
    // go of the entry.
    SetFileHandler(nullptr);
}

void FileSystemEntry::Clear()
{
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
    m_Path[0] = 0;
    m_Handler = nullptr;
    SetFileHandler(nullptr);
    m_Handle = nullptr;
    m_Error = kFileSystemErrorNone;
}

bool FileSystemEntry::CopyPath(const char* path)
{
    // Empties m_Path before path is read, so path must not point into this entry: Set(Path())
    // would store an empty path.
    Clear();
    // The scan stops at the buffer size, however long the input is.
    const size_t length = strnlen(path, kFileSystemPathBufferSize);
    if (length > kFileSystemMaxPathLength)
    {
        // A shortened path names another file: deleting or writing it would hit the wrong one.
        TRELM_ERROR("File path refused: longer than %zu characters (%.64s...)", kFileSystemMaxPathLength, path);
        m_Error = kFileSystemErrorFailure;
        return false;
    }
    memcpy(m_Path, path, length + 1);
    return true;
}

bool FileSystemEntry::Set(const char* path)
{
    if (!CopyPath(path))
        return false;
    // Done before FindHandler, so a\b is looked up as a/b.
    for (char* c = m_Path; *c != 0; ++c)
        if (*c == '\\')
            *c = '/';
    VirtualFileSystem* fileSystem = GetFileSystem();
    TRELM_ASSERT_MSG(fileSystem != nullptr, "FileSystemEntry built before CreateFileSystem");
    if (fileSystem == nullptr)
    {
        // The converted path stays in place here, but with no handler bound the forwarders answer
        // false.
        m_Error = kFileSystemErrorFailure;
        return false;
    }
    fileSystem->FindHandler(m_Path)->InitEntry(*this);
    return true;
}

bool FileSystemEntry::SetUnconverted(const char* path, FileSystemHandler* handler)
{
    if (!CopyPath(path))
        return false;
    handler->InitEntry(*this);
    return true;
}

void FileSystemEntry::Bind(FileSystemHandler* handler, FileAccessorHandler* fileHandler)
{
    // Calls neither ReleaseEntry nor InitEntry, so a handler can use it from inside InitEntry
    // without recursing.
    m_Handler = handler;
    SetFileHandler(fileHandler);
}

void FileSystemEntry::SetFileHandler(FileAccessorHandler* fileHandler)
{
    // The new reference first: the old one may be the last on the same handler.
    if (fileHandler != nullptr)
        fileHandler->AddEntryReference();
    // The member is switched before the old reference goes, as that drop may end the old handler's
    // life.
    FileAccessorHandler* previous = m_FileHandler;
    m_FileHandler = fileHandler;
    if (previous != nullptr)
        previous->DropEntryReference();
}

bool FileSystemEntry::Exists()
{
    return m_Handler != nullptr && m_Handler->Exists(*this);
}

bool FileSystemEntry::IsDirectory()
{
    return m_Handler != nullptr && m_Handler->IsDirectory(*this);
}

bool FileSystemEntry::IsExistingDirectory()
{
    // Exists is not asked when the handler says the path is no directory.
    return IsDirectory() && Exists();
}

uint64_t FileSystemEntry::GetSize()
{
    // Asks the file handler, unlike the other forwarders, so an entry without a handler can report
    // a size while Exists says false.
    return m_FileHandler != nullptr ? m_FileHandler->GetSize(*this) : 0;
}

bool FileSystemEntry::MakeFile()
{
    return m_Handler != nullptr && m_Handler->MakeFile(*this);
}

bool FileSystemEntry::MakeDirectory()
{
    return m_Handler != nullptr && m_Handler->MakeDirectory(*this);
}

bool FileSystemEntry::Delete(bool recursive)
{
    return m_Handler != nullptr && m_Handler->Delete(*this, recursive);
}

bool FileSystemEntry::ChangeFileFlags(uint32_t mask, uint32_t flags)
{
    return m_Handler != nullptr && m_Handler->ChangeFileFlags(*this, mask, flags);
}

bool FileSystemEntry::IsLocked()
{
    return m_Handler != nullptr && m_Handler->IsLocked(*this);
}

bool FileSystemEntry::GetPhysicalLocation(core::string& path, uint64_t& offset, uint64_t& size)
{
    TRELM_ASSERT_MSG(m_Handler != nullptr, "GetPhysicalLocation of an unbound entry");
    return m_Handler != nullptr && m_Handler->GetPhysicalLocation(*this, path, offset, size);
}

bool FileSystemEntry::Lock(FileLockType type, FileAccessor* accessor)
{
    if (m_Handler == nullptr || !m_Handler->Lock(*this, type))
        return false;
    // A release hands nothing over, even when an accessor is given.
    if (accessor != nullptr && type != kFileLockRelease)
    {
        accessor->TakeOver(*this);
        // The accessor owns the open file now; keeping the handle here would give it a second
        // owner.
        m_Handle = nullptr;
    }
    return true;
}
