// The directory walks of the local file system: Enumerate, Delete and IsLocked.

#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#define TRELM_LOG_SOURCE "Runtime/VirtualFileSystem/LocalFileSystemPosixEnumerate.cpp"

namespace
{
    // Closes the directory stream on whichever return Enumerate takes. Copying is disabled because
    // two copies would close the same stream twice.
    class DirectoryHandle
    {
    public:
        explicit DirectoryHandle(const char* path) : m_Directory(opendir(path)) {}
        ~DirectoryHandle() { if (m_Directory != nullptr) closedir(m_Directory); }
        DirectoryHandle(const DirectoryHandle&) = delete;
        DirectoryHandle& operator=(const DirectoryHandle&) = delete;
        DIR* Get() const { return m_Directory; }

    private:
        DIR* m_Directory;
    };
}

// Adds to listing and totalSize without resetting them, which the recursion relies on; the caller
// provides the starting values. A directory's record comes before those of its contents. After a
// false result, records gathered so far remain.
bool LocalFileSystemPosix::Enumerate(FileSystemEntry& entry, DirectoryListing& listing, bool recursive, uint64_t& totalSize, uint32_t flags)
{
    DirectoryHandle directory(entry.Path());
    if (directory.Get() == nullptr)
        return false;

    // Room for the directory, one '/' and a name; a full path that does not fit an entry's
    // buffer is refused below instead of being cut.
    char path[kFileSystemPathBufferSize + 1];
    // Length of the fixed prefix, up to and including the '/'. For "/data" it goes from 5 to 6,
    // and names are then written over one another from path + 6.
    size_t base = strlen(entry.Path());
    memcpy(path, entry.Path(), base);
    if (base == 0 || path[base - 1] != '/')
        path[base++] = '/';

    while (const dirent* item = readdir(directory.Get()))
    {
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        const size_t nameLength = strlen(name);
        if (base + nameLength > kFileSystemMaxPathLength)
        {
            TRELM_ERROR(
                "Enumerate skipped '%s' in '%s': its path is longer than %zu characters", name, entry.Path(), kFileSystemMaxPathLength);
            continue;
        }
        // Copies the terminator too, which cuts off the rest of a longer previous name.
        memcpy(path + base, name, nameLength + 1);

        struct stat status;
        struct stat linkStatus;
        // stat describes what a link leads to and decides directory and size; lstat is what
        // reveals the link itself.
        const bool hasStatus = stat(path, &status) == 0;
        const bool hasLinkStatus = lstat(path, &linkStatus) == 0;
        const bool isDirectory = hasStatus && S_ISDIR(status.st_mode);
        const bool isLink = hasLinkStatus && S_ISLNK(linkStatus.st_mode);
        const bool isHidden = name[0] == '.';
        // A filtered directory is not entered either, as this skips the recursion below.
        if (IsEnumerationFiltered(name, isDirectory, isHidden, flags))
            continue;

        if ((flags & kEnumerateSizeOnly) != 0)
        {
            // No records are made in this mode. A link to a file counts with its target's size,
            // and subdirectories are still walked.
            if (!isDirectory && hasStatus)
                totalSize += uint64_t(status.st_size);
        }
        else
        {
            DirectoryListingEntry* record = listing.Append();
            if (record == nullptr)
                return false;
            memcpy(record->path, path, base + nameLength + 1);
            record->isDirectory = isDirectory;
            record->isSymbolicLink = isLink;
            record->isHidden = isHidden;
            // A dangling link has no target status: its own time is listed.
            const struct stat& timeSource = hasStatus ? status : linkStatus;
            if (hasStatus || hasLinkStatus)
                UnixSecondsToTicks(int64_t(timeSource.st_mtime), record->lastModified);
        }

        // Links are listed, never entered: a link to a parent would recurse without end.
        if (isDirectory && recursive && !isLink)
        {
            FileSystemEntry child;
            // A subdirectory that cannot be read ends the whole walk, whereas an overlong name is
            // only skipped.
            if (!child.SetUnconverted(path, this) || !Enumerate(child, listing, true, totalSize, flags))
                return false;
        }
    }
    return true;
}

bool LocalFileSystemPosix::Delete(FileSystemEntry& entry, bool recursive)
{
    if (IsDirectory(entry) && !IsSymLink(entry))
    {
        if (recursive)
        {
            // The names are collected first and the directory is closed again before anything is
            // removed, so the walk does not run over a changing directory. Only one level is
            // listed; the nested Delete calls handle the deeper ones.
            DirectoryListing children(kMemTempAlloc);
            uint64_t ignoredSize = 0;
            Enumerate(entry, children, false, ignoredSize, 0);
            for (size_t i = 0; i < children.size(); ++i)
            {
                FileSystemEntry child;
                if (child.SetUnconverted(children[i].path, this))
                    Delete(child, true);
            }
        }
        // rmdir refuses a directory that is not empty, so a child that could not be removed shows
        // up as failure here.
        return rmdir(entry.Path()) == 0;
    }
    // A file, or a link (also one to a directory: the link goes, the target stays).
    return unlink(entry.Path()) == 0;
}

bool LocalFileSystemPosix::IsLocked(FileSystemEntry& entry)
{
    struct stat linkStatus;
    if (lstat(entry.Path(), &linkStatus) != 0)
        return false;
    if (IsDirectory(entry))
    {
        // A link to a directory is not entered, so a link cycle cannot recurse without end.
        if (S_ISLNK(linkStatus.st_mode))
            return false;
        DirectoryListing children(kMemTempAlloc);
        uint64_t ignoredSize = 0;
        Enumerate(entry, children, false, ignoredSize, 0);
        for (size_t i = 0; i < children.size(); ++i)
        {
            FileSystemEntry child;
            if (child.SetUnconverted(children[i].path, this) && IsLocked(child))
                return true;
        }
        return false;
    }
    // lstat above succeeds for a dangling link; with no target to probe, it is not locked.
    if (!Exists(entry))
        return false;

    // A separate entry leaves the caller's handle alone. flock treats files opened separately as
    // different holders, so a lock held through the caller's own entry is reported too.
    FileSystemEntry probe;
    probe.SetUnconverted(entry.Path(), this);
    if (!Open(probe, kFileOpenRead, 0))
    {
        Close(probe);
        // A file that exists but cannot be opened for reading counts as locked.
        return true;
    }
    // An exclusive attempt conflicts with shared locks as well, so either kind is found. The
    // answer holds only for the moment of the test.
    int* cell = static_cast<int*>(probe.Handle());
    int result;
    do
        result = flock(*cell, LOCK_EX | LOCK_NB);
    while (result == -1 && errno == EINTR);
    if (result == 0)
        flock(*cell, LOCK_UN);
    Close(probe);
    return result != 0;
}
