#pragma once
// Values shared by every file-system handler: open modes, seek origins, lock types, the
// enumeration filter bits, time stamps and the fixed path buffer of entries and listings.

#include <cstddef>
#include <cstdint>

// Path buffers hold at most 1,039 characters and the NUL. Longer paths are refused, never cut.
constexpr size_t kFileSystemPathBufferSize = 1040;
constexpr size_t kFileSystemMaxPathLength = kFileSystemPathBufferSize - 1;

// 100-nanosecond ticks since 0001-01-01 (Runtime/Utilities/DateTime); 0 means no time.
typedef int64_t DateTime;

enum FileOpenMode : int32_t
{
    kFileOpenRead = 0,
    // Creates, truncates.
    kFileOpenWrite = 1,
    // Creates when missing.
    kFileOpenReadWrite = 2,
    // Creates; the position starts at the end.
    kFileOpenAppend = 3
};

enum FileSeekOrigin : int32_t
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3
};

enum FileLockType : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockRelease = 8
};

// Filter bits of Enumerate; 0 filters nothing. Handlers without hidden entries read
// kEnumerateSkipFiles as every file and kEnumerateSkipDirectories as every directory.
enum EnumerationFlags : uint32_t
{
    kEnumerateSkipHiddenFiles = 2,
    kEnumerateSkipHiddenDirectories = 4,
    kEnumerateSkipFiles = 8,            // files that are not hidden
    kEnumerateSkipDirectories = 16,     // directories that are not hidden
    kEnumerateSkipDotCvsAndBackups = 32,  // names starting with ".", "cvs" in any case, names ending in "~"
    kEnumerateSkipTmpFiles = 64,        // files ending in ".tmp" in any case
    kEnumerateSizeOnly = 128            // list nothing; add every file's size to the total
};
