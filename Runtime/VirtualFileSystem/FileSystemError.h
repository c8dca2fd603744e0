#pragma once
// The error word of a file-system entry: what the last failing operation on it reported.
// Operations answer with a bool; the cause is left here. Nothing throws.

#include <cstdint>

enum FileSystemError : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,
    kFileSystemErrorAlreadyExists = 7,
    kFileSystemErrorAccessDenied = 9,
    kFileSystemErrorDifferentDevice = 10,
    // Any other failure; also a path too long for an entry.
    kFileSystemErrorFailure = 14,
    // The handler does not implement the operation.
    kFileSystemErrorNotSupported = 15
};

// 0 -> none; EPERM, EACCES -> access denied; ENOENT -> not found; EEXIST -> already exists;
// EXDEV -> different device; anything else -> failure.
FileSystemError FileSystemErrorFromErrno(int error);
