#pragma once
// The one file system every engine file goes through. A path is answered by the last mounted
// handler that claims it, else by the default handler: the local file system, or once the
// player data archive is mounted, a chain of the archive's files over the local ones.
//
// Lifetime: CreateFileSystem during early engine start, ReleaseFileSystem at shut-down (which
// also clears the current directory). Mounted handlers are not owned; the memory file system
// ("mem:/", never mounted), the archive file system and the chain are.
// Threads: any thread may find handlers and resolve paths; the reader/writer lock guards only
// the mounted list and the default handler. The current directory is written only during
// start-up and shut-down (and by single-threaded tests).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ArchiveFileSystem;
class DirectoryListing;
class FileSystemHandler;
class HandlerChain;
class LocalFileSystemHandler;
class MemoryFileSystem;

class VirtualFileSystem
{
public:
    explicit VirtualFileSystem(MemLabelId label);
    VirtualFileSystem(const VirtualFileSystem&) = delete;
    VirtualFileSystem& operator=(const VirtualFileSystem&) = delete;
    ~VirtualFileSystem();

    // Never null.
    FileSystemHandler* FindHandler(const char* path);
    // False for null or a handler already mounted.
    bool MountHandler(FileSystemHandler* handler);
    // Removes the first occurrence; false when absent.
    bool UnmountHandler(FileSystemHandler* handler);

    // Mounts the archive's files at dataFolder, ahead of the loose files there; a second call
    // adds one more archive. A missing archive answers false silently; the others print
    // "Loading player data from %s" and, when the archive does not mount, "Failed to install
    // Player data archive: %s!".
    bool MountPlayerDataArchive(const char* dataFolder, const char* archivePath);

    // The first mounted handler (last mounted first) that calls the path absolute keeps it,
    // one that resolves relative paths resolves it; else the local file system's answer.
    core::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);
    // Lists the directory through its handler (the path taken as given, backslashes too).
    bool Enumerate(const char* path, DirectoryListing& listing, bool recursive, uint32_t flags);

    // Stores path and returns the previous one. A path longer than 1,039 characters is refused
    // (logged) and the current directory kept.
    static core::string SetCurrentDirectory(const char* path);
    static core::string GetCurrentDirectory();

    // The local file system's folders.
    core::string AppBundlePath();
    core::string AppBundleFolder();
    core::string LastErrorText();
    LocalFileSystemHandler& LocalFileSystem() { return *m_LocalFileSystem; }
    // Reached only through here: its paths ("mem:/...") are not resolved by FindHandler.
    MemoryFileSystem& MemoryFiles() { return *m_MemoryFileSystem; }
    // Null until MountPlayerDataArchive created it.
    ArchiveFileSystem* ArchiveFiles();

private:
    FileSystemHandler* m_DefaultHandler;
    LocalFileSystemHandler* m_LocalFileSystem;
    ArchiveFileSystem* m_ArchiveFileSystem;
    HandlerChain* m_PlayerDataChain;
    MemoryFileSystem* m_MemoryFileSystem;
    dynamic_array<FileSystemHandler*> m_MountedHandlers;
    ReadWriteLock m_Lock;
    MemLabelId m_Label;
};

// The global instance; created once.
void CreateFileSystem();
void ReleaseFileSystem();
// Null before CreateFileSystem and after ReleaseFileSystem.
VirtualFileSystem* GetFileSystem();
