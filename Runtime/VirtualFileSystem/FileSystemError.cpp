/*
 * Folds errno values into the few causes an entry can hold. The code comes in as an argument, so
 * errno must be read before another call overwrites it.
 */
#include "Runtime/VirtualFileSystem/FileSystemError.h"

#include <cerrno>

FileSystemError FileSystemErrorFromErrno(int error)
{
    switch (error)
    {
        case 0: return kFileSystemErrorNone;
        case EPERM:
        case EACCES: return kFileSystemErrorAccessDenied;
        case ENOENT: return kFileSystemErrorNotFound;
        case EEXIST: return kFileSystemErrorAlreadyExists;
        case EXDEV: return kFileSystemErrorDifferentDevice;
        default: return kFileSystemErrorFailure;
    }
}
