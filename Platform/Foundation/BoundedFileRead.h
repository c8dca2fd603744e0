#pragma once
// Reads a whole file of at most a given size. The buffer grows as bytes arrive: the size the file
// reports is never trusted (it changes while the file is written, and is 0 for a pipe), so a
// file costs what it holds, never more than the bound plus one piece. Any thread.

#include <cstddef>
#include <string>

enum class BoundedReadStatus
{
    kRead,     // bytes holds the whole file
    kTooLarge, // the file holds more than the bound; bytes is cleared
    kFailed,   // error holds the errno (ENOENT when missing, EISDIR for a folder); bytes is cleared
};

enum class BoundedReadSource
{
    kAnyFile,     // pipes and devices too (a FIFO waits for its writer at open)
    kRegularFile, // anything else fails with EINVAL, without waiting on a FIFO
};

struct BoundedReadResult
{
    BoundedReadStatus status = BoundedReadStatus::kFailed;
    int error = 0;
};

BoundedReadResult ReadFileWithinBound(const char* path, size_t maxBytes, std::string& bytes,
                                      BoundedReadSource source = BoundedReadSource::kAnyFile);
