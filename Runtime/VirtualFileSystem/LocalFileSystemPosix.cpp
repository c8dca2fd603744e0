/*
 * Carries out the file, path and status operations of the device's handler with POSIX calls. Open
 * hangs a small heap cell with the descriptor on the entry; reading, writing, seeking and locking
 * fetch it from there, and Close frees it. ReadAt and WriteAt seek and then use the sequential
 * calls, so they move the same file position. Size, type, time and permission queries go by the
 * entry's path instead and need no open file.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
    // An entry that was not opened and one whose open failed both give -1, so callers need a
    // single test.
    int Descriptor(const FileSystemEntry& entry)
    {
        const int* cell = static_cast<const int*>(entry.Handle());
        return cell != nullptr ? *cell : -1;
    }

    // The mode 0666 matters only with O_CREAT and is reduced by the process's umask. O_CLOEXEC
    // keeps the descriptor from programs started with exec. On failure errno is still that of the
    // last attempt, for the caller to read.
    int OpenRetrying(const char* path, int flags)
    {
        int fd;
        do
            fd = open(path, flags | O_CLOEXEC, 0666);
        while (fd == -1 && errno == EINTR);
        return fd;
    }

    // One call moves at most this much on Linux; larger requests loop.
    constexpr uint64_t kMaxTransfer = 0x7ffff000;
}

LocalFileSystemPosix::LocalFileSystemPosix() : m_HomeFolder(kMemFile)
{
}

// ---------------------------------------------------------------------------------------------
// File operations

bool LocalFileSystemPosix::Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t)
{
    // An entry opened again must not leak the descriptor it holds.
    if (entry.Handle() != nullptr)
        Close(entry);
    const char* path = entry.Path();
    int fd = -1;
    // Kept for a mode outside the switch: no system call ran then, so errno would be stale.
    int error = EINVAL;
    switch (mode)
    {
        case kFileOpenRead:
            fd = OpenRetrying(path, O_RDONLY);
            break;
        case kFileOpenWrite:
            fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC);
            break;
        case kFileOpenReadWrite:
            // Tried without O_CREAT and O_TRUNC first, so an existing file keeps its contents.
            // When both attempts fail, the error reported is that of the second.
            fd = OpenRetrying(path, O_RDWR);
            if (fd == -1)
                fd = OpenRetrying(path, O_RDWR | O_CREAT | O_TRUNC);
            break;
        case kFileOpenAppend:
            fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_APPEND);
            // O_APPEND already sends writes to the end; the seek makes GetPosition start there
            // too, instead of at 0.
            if (fd != -1)
                lseek(fd, 0, SEEK_END);
            break;
    }
    // errno is saved before the allocation below, which may change it.
    if (fd == -1 && mode >= kFileOpenRead && mode <= kFileOpenAppend)
        error = errno;
    // Allocated after a failed open as well, so a failed entry still owns memory until Close; Lock
    // and IsLocked close theirs for this reason.
    int* cell = static_cast<int*>(TRELM_MALLOC(kMemFile, sizeof(int)));
    *cell = fd;
    entry.Bind(this, this);
    entry.SetHandle(cell);
    entry.SetError(fd == -1 ? FileSystemErrorFromErrno(error) : kFileSystemErrorNone);
    return fd != -1;
}

bool LocalFileSystemPosix::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    // An offset of 2^63 or more would turn negative in the cast. The count is cleared here because
    // Read, which otherwise does it, is not reached. Seek and read are two steps, so threads
    // sharing one entry could move each other's position between them.
    if (offset > uint64_t(INT64_MAX) || !Seek(entry, int64_t(offset), kFileSeekBegin))
    {
        if (bytesRead != nullptr)
            *bytesRead = 0;
        return false;
    }
    return Read(entry, size, buffer, bytesRead);
}

// A short read at the end of the file is a success. Asking for 16 bytes of a 10-byte file reads
// 10, then gets 0 and returns true with a count of 10; the next call returns false with
// kFileSystemErrorNone, which tells the end of the file from a real error. A request for 0 bytes
// succeeds on an open file.
bool LocalFileSystemPosix::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    const int fd = Descriptor(entry);
    if (fd == -1)
        return false;
    uint64_t total = 0;
    while (total < size)
    {
        const ssize_t count = read(fd, static_cast<char*>(buffer) + total, std::min(size - total, kMaxTransfer));
        if (count > 0)
        {
            total += uint64_t(count);
            continue;
        }
        if (count == -1 && errno == EINTR)
            continue;
        // Reached at the end of the file or on an error. Bytes already read take precedence: the
        // partial count is returned as success and the entry's error is left alone.
        if (total == 0)
        {
            entry.SetError(count == 0 ? kFileSystemErrorNone : FileSystemErrorFromErrno(errno));
            return false;
        }
        break;
    }
    if (bytesRead != nullptr)
        *bytesRead = total;
    return total > 0 || size == 0;
}

bool LocalFileSystemPosix::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (offset > uint64_t(INT64_MAX) || !Seek(entry, int64_t(offset), kFileSeekBegin))
    {
        if (bytesWritten != nullptr)
            *bytesWritten = 0;
        return false;
    }
    return Write(entry, size, data, bytesWritten);
}

// Unlike Read, succeeds only when the whole size was written. After an error the count still tells
// how many bytes went out before it.
bool LocalFileSystemPosix::Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    const int fd = Descriptor(entry);
    if (fd == -1)
        return false;
    uint64_t total = 0;
    while (total < size)
    {
        const ssize_t count = write(fd, static_cast<const char*>(data) + total, std::min(size - total, kMaxTransfer));
        if (count >= 0)
        {
            total += uint64_t(count);
            continue;
        }
        if (errno == EINTR)
            continue;
        // A short write is a failure: the caller's bytes did not all arrive.
        entry.SetError(FileSystemErrorFromErrno(errno));
        if (bytesWritten != nullptr)
            *bytesWritten = total;
        return false;
    }
    if (bytesWritten != nullptr)
        *bytesWritten = total;
    return true;
}

bool LocalFileSystemPosix::Close(FileSystemEntry& entry)
{
    int* cell = static_cast<int*>(entry.Handle());
    if (cell == nullptr)
        return true;
    // Copied out before the cell is freed. With the handle cleared, a second Close finds nothing
    // and returns true.
    const int fd = *cell;
    TRELM_FREE(kMemFile, cell);
    entry.SetHandle(nullptr);
    // The error set by the failed Open is kept, so callers can close first and read the reason
    // afterwards.
    if (fd == -1)
        return true;
    // Not retried on EINTR: Linux has released the descriptor already, and a second close could
    // close one another thread has just opened.
    if (close(fd) == 0 || errno == EINTR)
    {
        entry.SetError(kFileSystemErrorNone);
        return true;
    }
    entry.SetError(FileSystemErrorFromErrno(errno));
    return false;
}

bool LocalFileSystemPosix::Seek(FileSystemEntry& entry, int64_t offset, FileSeekOrigin origin)
{
    const int fd = Descriptor(entry);
    if (fd == -1)
        return false;
    // From the end the offset counts backwards, as in every other file kind (memory, archive and
    // asset files): end - offset, not the system's end + offset.
    int whence = origin == kFileSeekCurrent ? SEEK_CUR : SEEK_SET;
    // In a 100-byte file, offset 10 from the end means position 90, and -10 means 110, past the
    // end, which lseek permits.
    if (origin == kFileSeekEnd)
    {
        struct stat info;
        if (fstat(fd, &info) != 0 || offset == INT64_MIN)
            return false;
        // Both in range of int64: the difference cannot overflow once offset is not its minimum.
        const int64_t size = int64_t(info.st_size);
        // The first test catches a negative offset that would push the result past INT64_MAX,
        // written so that the test itself cannot overflow. The second refuses positions before the
        // start: offset 150 in a 100-byte file gives -50.
        if ((offset < 0 && size > INT64_MAX + offset) || size - offset < 0)
            return false;
        offset = size - offset;
        whence = SEEK_SET;
    }
    off_t position;
    do
        position = lseek(fd, off_t(offset), whence);
    while (position == -1 && errno == EINTR);
    return position >= 0;
}

int64_t LocalFileSystemPosix::GetPosition(FileSystemEntry& entry)
{
    const int fd = Descriptor(entry);
    if (fd == -1)
        return 0;
    // -1 when the descriptor cannot seek, as with a pipe; an entry that is not open gives 0, the
    // same as the start of a file.
    return int64_t(lseek(fd, 0, SEEK_CUR));
}

// Goes by path, so the entry need not be open, and an open descriptor keeps its position. Growing
// a file fills the new part with zeros.
bool LocalFileSystemPosix::SetLength(FileSystemEntry& entry, uint64_t size)
{
    if (size > uint64_t(INT64_MAX))
        return false;
    int result;
    do
        result = truncate(entry.Path(), off_t(size));
    while (result == -1 && errno == EINTR);
    return result == 0;
}

uint64_t LocalFileSystemPosix::GetSize(FileSystemEntry& entry)
{
    struct stat status;
    // Follows links, so a link gives its target's size. 0 stands for a missing file as well as an
    // empty one.
    return stat(entry.Path(), &status) == 0 ? uint64_t(status.st_size) : 0;
}

// ---------------------------------------------------------------------------------------------
// Path operations

core::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (path[0] == '/')
        return core::string(path);
    // Only the tilde is replaced: with the home folder "/home/u", "~/saves" becomes
    // "/home/u/saves".
    if (path[0] == '~')
    {
        core::string absolute = HomeFolder();
        absolute.append(path + 1);
        return absolute;
    }
    return AppendPathName(VirtualFileSystem::GetCurrentDirectory(), path);
}

void LocalFileSystemPosix::InitEntry(FileSystemEntry& entry)
{
    entry.Bind(this, this);
}

// Trailing separators are dropped before the split: "a/b//" is cut to "a/b" and gives "a". "/b"
// gives an empty parent and true, while a lone "b" gives false and leaves parent untouched.
// Working on a copy also allows path to point into parent's own text.
bool LocalFileSystemPosix::GetParentDirectory(const char* path, core::string& parent)
{
    core::string copy(path);
    ConvertBackslashesToSlashes(copy.data());
    size_t length = copy.size();
    while (length > 0 && (copy[length - 1] == '/' || copy[length - 1] == '\\'))
        --length;
    const std::string_view trimmed(copy.c_str(), length);
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string_view::npos)
        return false;
    parent.assign(copy.c_str(), slash);
    return true;
}

// Returns a pointer into path, valid only as long as path is. Nothing is trimmed, so "a/b/" gives
// an empty string. A backslash counts only when there is no '/': "a/b\c" gives "b\c".
const char* LocalFileSystemPosix::GetLastPathComponent(const char* path)
{
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool LocalFileSystemPosix::IsDirectory(FileSystemEntry& entry)
{
    struct stat status;
    // stat follows links, so a link to a directory is a directory here; Delete and Enumerate test
    // for links separately.
    return stat(entry.Path(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileSystemEntry& entry)
{
    struct stat status;
    return lstat(entry.Path(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool LocalFileSystemPosix::IsReadOnly(FileSystemEntry& entry)
{
    struct stat status;
    // Looks only at the owner's write bit, which is not the same as whether this process may
    // write. A missing file is not read-only.
    return lstat(entry.Path(), &status) == 0 && (status.st_mode & S_IWUSR) == 0;
}

DateTime LocalFileSystemPosix::GetLastModified(FileSystemEntry& entry)
{
    struct stat status;
    if (stat(entry.Path(), &status) != 0)
        return 0;
    DateTime ticks;
    // Whole seconds only; the finer part of the file's time is dropped.
    UnixSecondsToTicks(int64_t(status.st_mtime), ticks);
    return ticks;
}

bool LocalFileSystemPosix::MakeFile(FileSystemEntry& entry)
{
    // O_EXCL: an existing path is refused, also one that appears meanwhile.
    const int fd = OpenRetrying(entry.Path(), O_WRONLY | O_CREAT | O_EXCL);
    if (fd == -1)
        return false;
    close(fd);
    return true;
}

bool LocalFileSystemPosix::MakeDirectory(FileSystemEntry& entry)
{
    // Makes one level: the parent must exist, and a directory that is already there counts as a
    // failure.
    const bool made = mkdir(entry.Path(), 0755) == 0;
    entry.SetError(made ? kFileSystemErrorNone : FileSystemErrorFromErrno(errno));
    return made;
}

bool LocalFileSystemPosix::DeleteRecursive(FileSystemEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool LocalFileSystemPosix::ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& resolved)
{
    char buffer[PATH_MAX];
    // realpath needs an existing path and a buffer of PATH_MAX bytes. A result that the entry
    // refuses is a failure too.
    if (realpath(entry.Path(), buffer) == nullptr)
        return false;
    return resolved.Set(buffer);
}

bool LocalFileSystemPosix::Lock(FileSystemEntry& entry, FileLockType type)
{
    if (type == kFileLockShared || type == kFileLockExclusive)
    {
        // An entry that is already open keeps its descriptor. Opening read-write leaves the
        // contents of an existing file as they are.
        if (Descriptor(entry) == -1 && !Open(entry, kFileOpenReadWrite, 1))
        {
            Close(entry);
            return false;
        }
        // LOCK_NB makes a conflicting lock fail at once instead of waiting. On a descriptor that
        // already holds a lock, flock converts it to the new type.
        const int operation = (type == kFileLockShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
        int result;
        do
            result = flock(Descriptor(entry), operation);
        while (result == -1 && errno == EINTR);
        if (result == 0)
            return true;
        // Closes the entry even if the caller had opened it before this call.
        Close(entry);
        return false;
    }
    if (type == kFileLockRelease)
    {
        if (Descriptor(entry) == -1)
            return false;
        int result;
        do
            result = flock(Descriptor(entry), LOCK_UN);
        while (result == -1 && errno == EINTR);
        // The entry is closed only after a successful unlock; otherwise it stays open.
        return result == 0 && Close(entry);
    }
    return false;
}

bool LocalFileSystemPosix::SetReadOnly(FileSystemEntry& entry, bool readOnly)
{
    struct stat status;
    if (lstat(entry.Path(), &status) != 0)
        return false;
    // Taking write access away clears it for everyone, giving it back restores only the owner's:
    // 0664 becomes 0444, then 0644. The mask in the next line removes the file type bits that
    // st_mode also carries.
    const mode_t mode = readOnly ? (status.st_mode & ~mode_t(0222)) : (status.st_mode | S_IWUSR);
    return chmod(entry.Path(), mode & 07777) == 0;
}

bool LocalFileSystemPosix::Copy(FileSystemEntry& from, FileSystemEntry& to)
{
    // Opening the destination truncates it: a copy onto the source itself would empty it.
    struct stat fromStatus;
    struct stat toStatus;
    if (stat(from.Path(), &fromStatus) == 0 && stat(to.Path(), &toStatus) == 0
        && fromStatus.st_dev == toStatus.st_dev && fromStatus.st_ino == toStatus.st_ino)
    {
        // Device and inode are compared, not names, so two paths that lead to one file through a
        // hard or symbolic link end here too.
        to.SetError(kFileSystemErrorFailure);
        return false;
    }

    FileAccessor source;
    FileAccessor destination;
    // The source is opened first, so a missing one fails before the destination is created or
    // truncated.
    if (!source.Open(from, kFileOpenRead))
        return false;
    if (!destination.Open(to, kFileOpenWrite))
        return false;

    // Taken once, as the target for the loop. For 0 the loop is skipped, since opening the
    // destination has already left it empty.
    const uint64_t size = source.GetSize();
    if (size != 0)
    {
        // No larger than the file, and at most 64 KiB. A file of 100,000 bytes takes two rounds,
        // 65,536 and then 34,464; the short second read still counts as success.
        const uint64_t bufferSize = std::min<uint64_t>(size, 65536);
        void* buffer = TRELM_MALLOC(kMemTempAlloc, bufferSize);
        uint64_t total = 0;
        bool ok = buffer != nullptr;
        while (ok && total < size)
        {
            uint64_t bytesRead = 0;
            uint64_t bytesWritten = 0;
            ok = source.Read(bufferSize, buffer, &bytesRead) && destination.Write(bytesRead, buffer, &bytesWritten)
                && bytesWritten == bytesRead;
            total += bytesWritten;
        }
        TRELM_FREE(kMemTempAlloc, buffer);
        if (!ok)
            return false;
    }

    struct stat status;
    if (stat(from.Path(), &status) != 0)
    {
        from.SetError(FileSystemErrorFromErrno(errno));
        return false;
    }
    // Needed because a new file got 0666 less the umask and an existing one kept its old mode.
    if (chmod(to.Path(), status.st_mode & 07777) != 0)
    {
        to.SetError(FileSystemErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    // An entry whose path was refused is empty; its absolute form would be the current directory.
    if (from.Path()[0] == 0 || to.Path()[0] == 0)
    {
        from.SetError(kFileSystemErrorFailure);
        return false;
    }
    // Both paths are resolved against the virtual file system's current directory, which need not
    // be the process's own. rename replaces an existing destination file and fails between
    // different file systems.
    const core::string source = ToAbsolutePath(from.Path());
    const core::string destination = ToAbsolutePath(to.Path());
    const bool moved = rename(source.c_str(), destination.c_str()) == 0;
    from.SetError(moved ? kFileSystemErrorNone : FileSystemErrorFromErrno(errno));
    return moved;
}

bool LocalFileSystemPosix::GetPhysicalLocation(FileSystemEntry& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    // The outputs are written only for an existing path. A file on the device is its own
    // container, so its offset is 0.
    if (!Exists(entry))
        return false;
    path.assign(entry.Path());
    offset = 0;
    size = GetSize(entry);
    return true;
}

bool LocalFileSystemPosix::Touch(FileSystemEntry& entry)
{
    // Null means the current time for both access and modification. A missing file is not created.
    return utimes(entry.Path(), nullptr) == 0;
}

bool LocalFileSystemPosix::Exists(FileSystemEntry& entry)
{
    // Follows links, so a dangling link does not exist here although IsSymLink is true for it.
    return access(entry.Path(), F_OK) == 0;
}
