/*
 * Fills and syncs a uniquely named temporary, then renames it over the target. A failed step
 * removes the temporary and is worded by Fail from errno.
 */
#include "Platform/Foundation/AtomicFileWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    bool WriteAll(int descriptor, const char* bytes, size_t length)
    {
        size_t done = 0;
        while (done < length)
        {
            const ssize_t written = write(descriptor, bytes + done, length - done);
            // A signal arrived before anything was written, so the same range is tried again.
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            // write may take fewer bytes than asked; the loop goes on from there.
            done += size_t(written);
        }
        return true;
    }

    std::string FolderOf(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        // "a/b" gives "a", "/b" gives "/" and "b" gives ".".
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    }

    bool Fail(std::string* error, const char* what, const char* path)
    {
        if (error != nullptr)
            *error = std::string(what) + " " + path + ": " + std::strerror(errno);
        return false;
    }
}

bool WriteFileAtomically(const char* path, const void* bytes, size_t length, std::string* error)
{
    // Kept in the target's folder because rename cannot cross file systems.
    std::string temporary = std::string(path) + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return Fail(error, "could not create a file beside", path);
    const bool written = WriteAll(descriptor, static_cast<const char*>(bytes), length) && fsync(descriptor) == 0;
    // Saved because close and unlink may overwrite the reason a write or fsync failed.
    const int writeError = errno;
    if (close(descriptor) != 0 || !written)
    {
        unlink(temporary.c_str());
        errno = written ? errno : writeError;
        return Fail(error, "could not write", path);
    }
    if (rename(temporary.c_str(), path) != 0)
    {
        const int renameError = errno;
        unlink(temporary.c_str());
        errno = renameError;
        return Fail(error, "could not replace", path);
    }
    // The new file is already in place, so failing to open its folder does not change the answer.
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0)
    {
        fsync(folder);
        close(folder);
    }
    return true;
}
