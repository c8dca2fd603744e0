/*
 * Routes each path to the handler that answers for it and owns the built-in handlers behind that
 * choice. Lookups walk the mounted list from its end under the read lock and fall back to the
 * default handler or the local file system. Mounting, unmounting and the first player data archive
 * change that state under the write lock. The single global instance is made and destroyed by the
 * free functions at the end, while the current directory is a static buffer that exists without
 * it.
 */
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/VirtualFileSystem/VirtualFileSystem.cpp"

namespace
{
    VirtualFileSystem* s_FileSystem = nullptr;
    // Shared by the whole process rather than kept per instance, and not covered by m_Lock.
    char s_CurrentDirectory[kFileSystemPathBufferSize] = "";
}

VirtualFileSystem::VirtualFileSystem(MemLabelId label)
    : m_DefaultHandler(nullptr), m_LocalFileSystem(nullptr), m_ArchiveFileSystem(nullptr), m_PlayerDataChain(nullptr),
      m_MemoryFileSystem(nullptr), m_MountedHandlers(label), m_Label(label)
{
    m_LocalFileSystem = TRELM_NEW(LocalFileSystemiPhone, label)();
    m_DefaultHandler = m_LocalFileSystem;
    m_MemoryFileSystem = TRELM_NEW(MemoryFileSystem, label)(label, "mem:/");
}

VirtualFileSystem::~VirtualFileSystem()
{
    TRELM_DELETE(m_MemoryFileSystem, m_Label);
    // The archives' own entries are bound to the chain and the local files: those go last.
    if (m_ArchiveFileSystem != nullptr)
        TRELM_DELETE(m_ArchiveFileSystem, m_Label);
    if (m_PlayerDataChain != nullptr)
        TRELM_DELETE(m_PlayerDataChain, m_Label);
    TRELM_DELETE(m_LocalFileSystem, m_Label);
}

ArchiveFileSystem* VirtualFileSystem::ArchiveFiles()
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return m_ArchiveFileSystem;
}

bool VirtualFileSystem::MountPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    {
        // Checked before anything is created, so a missing archive leaves the default handler as
        // it was. The block ends the entry before the mount starts.
        FileSystemEntry archive(archivePath);
        if (archive.Handler() == nullptr || !archive.Exists())
            return false;
    }
    printf_console("Loading player data from %s\n", archivePath);
    ArchiveFileSystem* archives = nullptr;
    {
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        // Only the first call builds the archive file system and the chain, and only its
        // dataFolder is used. The write lock keeps two callers from both building them, and keeps
        // FindHandler from seeing a chain that is half filled.
        if (m_ArchiveFileSystem == nullptr)
        {
            m_ArchiveFileSystem = TRELM_NEW(ArchiveFileSystem, m_Label)(m_Label, dataFolder);
            m_PlayerDataChain = TRELM_NEW(HandlerChain, m_Label)(m_Label);
            m_PlayerDataChain->AddHandler(m_LocalFileSystem);
            m_PlayerDataChain->AddHandler(m_ArchiveFileSystem);
            m_DefaultHandler = m_PlayerDataChain;
        }
        archives = m_ArchiveFileSystem;
    }
    // Runs after the lock is released, so a handler lookup made during the mount can take the read
    // lock without deadlocking. When it fails, the chain stays the default handler and a later
    // call can try another archive.
    if (!archives->MountArchive(archivePath, nullptr))
    {
        printf_console("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    return true;
}

FileSystemHandler* VirtualFileSystem::FindHandler(const char* path)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    // Testing before decrementing lets the unsigned index reach 0 and stop: with 2 handlers it
    // visits 1, then 0, and with none it visits nothing. The returned handler is used after the
    // lock is gone, so its owner must keep it alive for as long as callers may hold it.
    for (size_t i = m_MountedHandlers.size(); i-- > 0;)
        if (m_MountedHandlers[i]->HandlesPath(path))
            return m_MountedHandlers[i];
    return m_DefaultHandler;
}

bool VirtualFileSystem::MountHandler(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    // Keeping each handler at most once means a single UnmountHandler removes it completely.
    if (std::find(m_MountedHandlers.begin(), m_MountedHandlers.end(), handler) != m_MountedHandlers.end())
        return false;
    m_MountedHandlers.push_back(handler);
    return true;
}

bool VirtualFileSystem::UnmountHandler(FileSystemHandler* handler)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    FileSystemHandler** found = std::find(m_MountedHandlers.begin(), m_MountedHandlers.end(), handler);
    if (found == m_MountedHandlers.end())
        return false;
    m_MountedHandlers.erase(found);
    return true;
}

core::string VirtualFileSystem::ToAbsolutePath(const char* path)
{
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
        {
            FileSystemHandler* handler = m_MountedHandlers[i];
            // Both questions go to one handler before the next is tried. A handler that resolves
            // relative paths therefore ends the search, and those mounted before it are not asked.
            if (handler->IsAbsolutePath(path))
                return core::string(path);
            if (handler->ResolvesRelativePaths())
                return handler->ToAbsolutePath(path);
        }
    }
    // Asks the local file system directly, even when the chain has become the default handler.
    return m_LocalFileSystem->ToAbsolutePath(path);
}

bool VirtualFileSystem::IsAbsolutePath(const char* path)
{
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
            if (m_MountedHandlers[i]->IsAbsolutePath(path))
                return true;
    }
    return m_LocalFileSystem->IsAbsolutePath(path);
}

bool VirtualFileSystem::Enumerate(const char* path, DirectoryListing& listing, bool recursive, uint32_t flags)
{
    FileSystemHandler* handler = FindHandler(path);
    FileSystemEntry entry;
    // Binds the entry to the handler already found, without converting the path, so both steps
    // work on the same text.
    if (!entry.SetUnconverted(path, handler))
        return false;
    // The handler's interface needs somewhere to put the total, which is dropped here.
    uint64_t totalSize = 0;
    return handler->Enumerate(entry, listing, recursive, totalSize, flags);
}

core::string VirtualFileSystem::SetCurrentDirectory(const char* path)
{
    // Copied before the buffer is overwritten, since the caller gets the old value back.
    core::string previous(s_CurrentDirectory);
    // The scan stops at the buffer's size, so an overlong path is refused without being walked to
    // its end.
    const size_t length = strnlen(path, kFileSystemPathBufferSize);
    if (length > kFileSystemMaxPathLength)
    {
        // Relative paths would resolve under a shortened, other folder.
        TRELM_ERROR("Current directory refused: longer than %zu characters (%.64s...)", kFileSystemMaxPathLength, path);
        return previous;
    }
    // The extra byte is the terminator.
    memcpy(s_CurrentDirectory, path, length + 1);
    return previous;
}

core::string VirtualFileSystem::GetCurrentDirectory()
{
    return core::string(s_CurrentDirectory);
}

core::string VirtualFileSystem::AppBundlePath()
{
    return m_LocalFileSystem->AppBundlePath();
}

core::string VirtualFileSystem::AppBundleFolder()
{
    return m_LocalFileSystem->AppBundleFolder();
}

core::string VirtualFileSystem::LastErrorText()
{
    return m_LocalFileSystem->LastErrorText();
}

void CreateFileSystem()
{
    TRELM_ASSERT_MSG(s_FileSystem == nullptr, "CreateFileSystem called twice");
    // A second call keeps the existing instance, so pointers already handed out stay valid.
    if (s_FileSystem == nullptr)
        s_FileSystem = TRELM_NEW(VirtualFileSystem, kMemFile)(kMemFile);
}

void ReleaseFileSystem()
{
    TRELM_DELETE(s_FileSystem, kMemFile);
    // Cleared so that GetFileSystem answers null instead of a destroyed object, and so that
    // CreateFileSystem can run again.
    s_FileSystem = nullptr;
    VirtualFileSystem::SetCurrentDirectory("");
}

VirtualFileSystem* GetFileSystem()
{
    return s_FileSystem;
}
