/*
 * Serves path-based file calls by making the path absolute, building an entry from it and putting
 * the question to that entry. The free functions keep no state between calls, while File holds an
 * entry, an accessor and a read position from Open until Close. The file system has to exist
 * before a function that builds an entry is called, since PathToAbsolutePath asserts on it.
 */
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include "Platform/Foundation/FoundationPaths.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/VirtualFileSystem/FileVFS.cpp"

namespace
{
    // The entry of the path's absolute form.
    struct AbsoluteEntry : FileSystemEntry
    {
        // The temporary string lives only until the base constructor returns, so the entry must
        // hold its own copy of the path.
        explicit AbsoluteEntry(const char* path) : FileSystemEntry(PathToAbsolutePath(path).c_str()) {}
    };

    // Past prefix and the '/' after it when text begins with prefix; else all of text.
    const char* StripPrefix(const char* text, const char* prefix)
    {
        const size_t length = strlen(prefix);
        // The length test matters: strncmp over zero characters reports a match, and the loop
        // below would then eat the leading '/' of full paths.
        if (length == 0 || strncmp(text, prefix, length) != 0)
            return text;
        text += length;
        // Skips a run of slashes, so "/d//y" without "/d" is "y". The result points into text and
        // is valid only as long as text is.
        while (*text == '/')
            ++text;
        return text;
    }

    // Looks for the folder anew on each call and makes it with its parents when missing. A null or
    // empty name and a failed creation both give "".
    core::string PlatformFolder(const char* folder)
    {
        if (folder == nullptr || folder[0] == 0)
            return core::string();
        if (IsDirectoryCreated(folder) || CreateDirectoryRecursive(folder))
            return core::string(folder);
        return core::string();
    }
}

core::string PathToAbsolutePath(const char* path)
{
    VirtualFileSystem* fileSystem = GetFileSystem();
    TRELM_ASSERT_MSG(fileSystem != nullptr, "file function called before CreateFileSystem");
    // Where execution goes on past the assert, the path comes back as it was given.
    return fileSystem != nullptr ? fileSystem->ToAbsolutePath(path) : core::string(path);
}

bool IsAbsoluteFilePath(const char* path)
{
    VirtualFileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->IsAbsolutePath(path);
}

bool IsFileCreated(const char* path)
{
    AbsoluteEntry entry(path);
    return entry.Exists() && !entry.IsDirectory();
}

bool IsDirectoryCreated(const char* path)
{
    AbsoluteEntry entry(path);
    return entry.IsDirectory() && entry.Exists();
}

bool IsFileOrDirectoryCreated(const char* path)
{
    if (path[0] == 0)
        return false;
    AbsoluteEntry entry(path);
    return entry.Exists();
}

bool IsFileOrDirectoryInUse(const char* path)
{
    AbsoluteEntry entry(path);
    return entry.IsLocked();
}

uint64_t GetFileLength(const char* path)
{
    AbsoluteEntry entry(path);
    return entry.GetSize();
}

bool ReadFromFile(const char* path, dynamic_array<uint8_t>& bytes)
{
    AbsoluteEntry entry(path);
    const uint64_t size = entry.GetSize();
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileOpenRead))
        return false;
    // Room is made before the resize, so a failing reserve ends the call with the old contents
    // still in place.
    if (size > bytes.capacity() && !bytes.reserve(size_t(size), true))
        return false;
    bytes.resize_uninitialized(size_t(size));
    uint64_t bytesRead = 0;
    // An empty file needs no Read: bytesRead stays 0, equals size, and the call succeeds with an
    // empty array.
    const bool read = size == 0 || accessor.Read(size, bytes.data(), &bytesRead);
    accessor.Close();
    // The size was taken before opening, so a file that shrank since then reads short and counts
    // as a failure.
    if (!read || bytesRead != size)
    {
        bytes.clear();
        return false;
    }
    return true;
}

uint64_t ReadFromFile(const char* path, void* buffer, uint64_t offset, uint64_t size)
{
    AbsoluteEntry entry(path);
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileOpenRead))
        return 0;
    uint64_t bytesRead = 0;
    // The count alone is the answer: 8 bytes asked for at offset 6 of a 10-byte file give 4.
    accessor.ReadAt(offset, size, buffer, &bytesRead);
    return bytesRead;
}

bool CreateFile(const char* path)
{
    AbsoluteEntry entry(path);
    // An existing file is left untouched and counts as success; an existing directory is a
    // failure.
    if (entry.Exists())
        return !entry.IsDirectory();
    return entry.MakeFile();
}

bool CreateDirectory(const char* path)
{
    AbsoluteEntry entry(path);
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.MakeDirectory())
        return true;
    // Another thread or process can make the directory after the Exists check. MakeDirectory then
    // fails with "already exists", which is still the result the caller wanted.
    if (entry.Error() == kFileSystemErrorAlreadyExists && entry.IsDirectory())
        return true;
    VirtualFileSystem* fileSystem = GetFileSystem();
    const core::string lastError = fileSystem != nullptr ? fileSystem->LastErrorText() : core::string();
    printf_console("CreateDirectory '%s' failed: %s (current dir: %s)\n", path, lastError.c_str(), GetCurrentDirectory().c_str());
    return false;
}

bool CreateDirectory(const char* path, bool recursive)
{
    AbsoluteEntry entry(path);
    if (entry.Exists())
        return entry.IsDirectory();
    return recursive ? CreateDirectoryRecursive(path) : CreateDirectory(path);
}

bool CreateDirectoryRecursive(const char* path)
{
    if (path[0] == 0)
        return false;
    const core::string absolute = PathToAbsolutePath(path);
    const core::string parent = DeleteLastPathNameComponent(absolute);
    // Climbs until a parent exists, then creates on the way back. With only "/r" present, "/r/a/b"
    // first recurses for "/r/a", makes it, and then makes "/r/a/b". A parent that is a file makes
    // the innermost call answer false, which ends all the outer ones.
    if (!parent.empty() && !IsDirectoryCreated(parent.c_str()) && !CreateDirectoryRecursive(parent.c_str()))
        return false;
    return CreateDirectory(absolute.c_str());
}

bool DeleteFileOrDirectory(const char* path, bool recursive)
{
    AbsoluteEntry entry(path);
    return entry.Exists() && entry.Delete(recursive);
}

bool SetFileFlags(const char* path, uint32_t mask, uint32_t flags)
{
    AbsoluteEntry entry(path);
    return entry.ChangeFileFlags(mask, flags);
}

bool GetDirectoryContents(const char* directory, PathSet& contents, DirectoryContentsMode mode, const char* base)
{
    VirtualFileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return true;
    DirectoryListing listing(kMemTempAlloc);
    fileSystem->Enumerate(PathToAbsolutePath(directory).c_str(), listing, false, 0);
    const core::string current = GetCurrentDirectory();
    // The prefix may point into current, which therefore has to outlive the loop. A null base
    // becomes "" and strips nothing.
    const char* prefix = mode == kDirectoryContentsRelativeToCurrent ? current.c_str()
                       : mode == kDirectoryContentsRelativeToBase ? (base != nullptr ? base : "")
                       : "";
    // Contents is added to, not cleared. Paths that become equal once stripped, such as "/d/x" and
    // "/d//x" without "/d", are kept once.
    for (size_t i = 0; i < listing.size(); ++i)
        contents.insert(core::string(StripPrefix(listing[i].path, prefix), kMemFile));
    return true;
}

core::string GetCurrentDirectory()
{
    return VirtualFileSystem::GetCurrentDirectory();
}

void SetCurrentDirectory(const char* path)
{
    VirtualFileSystem::SetCurrentDirectory(path);
}

core::string GetApplicationPath()
{
    VirtualFileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->AppBundlePath() : core::string();
}

core::string GetApplicationFolder()
{
    // The local file system knows whether the bundle is a file (its folder holds the data) or
    // the folder itself.
    VirtualFileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->AppBundleFolder() : core::string();
}

core::string GetDataFolder()
{
    return AppendPathName(GetApplicationFolder(), "Data");
}

core::string GetPersistentDataPath()
{
    return PlatformFolder(TrelmDocumentsPath());
}

core::string GetTemporaryCachePath()
{
    return PlatformFolder(TrelmCachesPath());
}

// ---------------------------------------------------------------------------------------------
// File

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0)
{
}

File::~File()
{
    Close();
}

// Frees both objects without closing the accessor, so an opened one has to be closed first.
// Clearing the pointers is what makes IsOpen answer false and lets Close be called again.
void File::Release()
{
    TRELM_DELETE(m_Accessor, kMemResource);
    TRELM_DELETE(m_Entry, kMemResource);
    m_Accessor = nullptr;
    m_Entry = nullptr;
}

bool File::Open(const FileSystemEntry& entry, FileOpenMode mode, uint32_t flags)
{
    if (m_Accessor != nullptr)
        m_Accessor->Close();
    Release();
    m_Position = 0;
    m_Entry = TRELM_NEW(FileSystemEntry, kMemResource)(entry);
    m_Accessor = TRELM_NEW(FileAccessor, kMemResource)();
    if (m_Entry == nullptr || m_Accessor == nullptr)
    {
        Release();
        return false;
    }

    const int attempts = (flags & kFileFlagRetryOpen) != 0 ? 5 : 1;
    // Sleeps only between attempts, so five failing opens block the calling thread for four
    // pauses, 0.8 seconds, besides the opens themselves.
    for (int attempt = 1; attempt <= attempts; ++attempt)
    {
        if (m_Accessor->Open(*m_Entry, mode, flags))
            return true;
        if (attempt < attempts)
            Thread::Sleep(0.2);
    }
    // IsOpen looks only at the two pointers, so a failed open has to drop both objects.
    Close();
    return false;
}

bool File::Open(const char* path, FileOpenMode mode, uint32_t flags)
{
    const FileSystemEntry entry(PathToAbsolutePath(path).c_str());
    return Open(entry, mode, flags);
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    return ReadAt(m_Position, buffer, size);
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    if (!IsOpen())
        return 0;
    uint64_t bytesRead = 0;
    m_Accessor->ReadAt(position, size, buffer, &bytesRead);
    // Read and ReadAt share one position. ReadAt of 2 bytes at 1 leaves it at 3, wherever earlier
    // reads had stopped, and the next Read goes on from there.
    m_Position = position + bytesRead;
    return bytesRead;
}

uint64_t File::GetFileLength()
{
    return m_Entry != nullptr ? m_Entry->GetSize() : 0;
}

// Closing a File that is not open succeeds. After a failed close the objects are released all the
// same, so the close cannot be tried again.
bool File::Close()
{
    bool closed = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        closed = false;
        // Built before Release, because the path belongs to the entry that Release deletes.
        core::string message("Closing file ");
        message.append(m_Entry != nullptr ? m_Entry->Path() : "");
        TRELM_ERROR("%s", message.c_str());
    }
    Release();
    return closed;
}
