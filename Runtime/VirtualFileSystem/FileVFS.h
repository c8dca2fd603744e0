#pragma once
// The file functions of engine code. Every path is first made absolute through the virtual
// file system, so the same calls serve local files, the "res:" asset catalog and mounted
// archives. Missing files give false or 0; only CreateDirectory (console) and File::Close
// (error log) report anything. Any thread, relying on the file system's own locking.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstddef>
#include <cstdint>
#include <set>

class FileAccessor;
class FileSystemEntry;

struct PathLess
{
    bool operator()(const core::string& a, const core::string& b) const { return core::string::Compare(a, b, false) < 0; }
};
typedef std::set<core::string, PathLess, stl_allocator<core::string, kMemFileId>> PathSet;

core::string PathToAbsolutePath(const char* path);
bool IsAbsoluteFilePath(const char* path);
bool IsFileCreated(const char* path);
bool IsDirectoryCreated(const char* path);
// False for "".
bool IsFileOrDirectoryCreated(const char* path);
// A file that cannot be opened for reading or cannot take an exclusive lock; a directory with
// such a file below it.
bool IsFileOrDirectoryInUse(const char* path);
uint64_t GetFileLength(const char* path);
// The whole file. A file that cannot be opened leaves bytes unchanged; a short read empties it.
bool ReadFromFile(const char* path, dynamic_array<uint8_t>& bytes);
// Up to size bytes at offset; the count read, 0 when the file cannot be opened.
uint64_t ReadFromFile(const char* path, void* buffer, uint64_t offset, uint64_t size);
// True when the path is (now) a file.
bool CreateFile(const char* path);
// One level: true when the path is (now) a directory; a failure prints
// "CreateDirectory '%s' failed: %s (current dir: %s)".
bool CreateDirectory(const char* path);
// With recursive, the missing parents first. An existing path answers whether it is a directory.
bool CreateDirectory(const char* path, bool recursive);
bool CreateDirectoryRecursive(const char* path);
// False when nothing is there.
bool DeleteFileOrDirectory(const char* path, bool recursive);
bool SetFileFlags(const char* path, uint32_t mask, uint32_t flags);

enum DirectoryContentsMode : int32_t
{
    kDirectoryContentsRelativeToCurrent = 0,
    kDirectoryContentsRelativeToBase = 1,
    kDirectoryContentsFullPath = 2
};
// Adds the directory's entries (not recursive) to contents, with the current directory or base
// and the '/' after it stripped from paths that begin with it. Always true.
bool GetDirectoryContents(const char* directory, PathSet& contents, DirectoryContentsMode mode, const char* base);

core::string GetCurrentDirectory();
// Longer than 1,039 characters: refused, the current directory kept.
void SetCurrentDirectory(const char* path);
core::string GetApplicationPath();
// The folder holding the application's data (the bundle itself here).
core::string GetApplicationFolder();
core::string GetDataFolder();
// The platform's documents and caches folders, created when missing; "" when neither found nor made.
core::string GetPersistentDataPath();
core::string GetTemporaryCachePath();

// File::Open flag: retry a failing open 5 times in all, 0.2 seconds apart (a file another
// process is still writing).
constexpr uint32_t kFileFlagRetryOpen = 2;

// A file opened for positioned reads. One thread at a time.
class File
{
public:
    File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Closes what was open, then opens (the path made absolute first).
    bool Open(const FileSystemEntry& entry, FileOpenMode mode, uint32_t flags);
    bool Open(const char* path, FileOpenMode mode, uint32_t flags);
    // At the file's own position, which then moves past the bytes read. Returns the count.
    uint64_t Read(void* buffer, uint64_t size);
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    uint64_t GetFileLength();
    // Where the next Read starts: just past the last read (0 when opened).
    uint64_t GetPosition() const { return m_Position; }
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    // Logs "Closing file <path>" when closing fails, and answers false then.
    bool Close();

private:
    void Release();

    FileSystemEntry* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
};
