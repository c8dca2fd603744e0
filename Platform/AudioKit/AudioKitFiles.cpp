/*
 * Opens, reads, seeks and closes files through C stdio, behind a table of hooks that a system can
 * swap. The four stdio functions share one opaque handle, the FILE pointer made on opening, so
 * they work only as a set. SetFileSystem replaces the table under the system's lock.
 */
#include "Platform/AudioKit/AudioKitInternal.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"

#include <cerrno>
#include <cstdio>

// The file hooks a system starts with: plain stdio. The engine installs its own.
namespace AudioKit
{
namespace
{
Result StdioOpen(const char* name, uint32_t* fileSize, void** handle, void*)
{
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return errno == ENOENT || errno == ENOTDIR ? ResultFileNotFound : ResultFileBad;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    // Sizes are reported in 32 bits, so a larger file is refused; the seek back makes the first
    // read start at byte 0.
    if (size < 0 || uint64_t(size) > UINT32_MAX || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return ResultFileBad;
    }
    *fileSize = uint32_t(size);
    *handle = file;
    return ResultOk;
}

Result StdioClose(void* handle, void*)
{
    std::fclose(static_cast<std::FILE*>(handle));
    return ResultOk;
}

Result StdioRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*)
{
    std::FILE* file = static_cast<std::FILE*>(handle);
    *bytesRead = uint32_t(std::fread(buffer, 1, size, file));
    if (*bytesRead == size)
        return ResultOk;
    // A short read still reports its count: asking for 4096 bytes with 1000 left gives 1000 and
    // end of data.
    return std::ferror(file) ? ResultFileBad : ResultFileEndOfData;
}

Result StdioSeek(void* handle, uint32_t position, void*)
{
    return std::fseek(static_cast<std::FILE*>(handle), long(position), SEEK_SET) == 0 ? ResultOk : ResultFileBad;
}
} // namespace

FileHooks StdioFileHooks() { return {StdioOpen, StdioClose, StdioRead, StdioSeek, nullptr}; }

Result System::SetFileSystem(FileOpenHook open, FileCloseHook close, FileReadHook read, FileSeekHook seek, int)
{
    TestHooks::LogCall("SetFileSystem");
    const bool none = open == nullptr && close == nullptr && read == nullptr && seek == nullptr;
    // Four nulls restore stdio; a partial set is refused, since one set's handles mean nothing to
    // another's hooks.
    if (!none && (open == nullptr || close == nullptr || read == nullptr || seek == nullptr))
        return ResultInvalidParam;
    std::lock_guard<std::mutex> held(m_State->lock);
    m_State->fileHooks = none ? StdioFileHooks() : FileHooks{open, close, read, seek, nullptr};
    return ResultOk;
}
} // namespace AudioKit
