/*
 * Reads, writes, tests and deletes whole host files through C stdio and POSIX calls, and registers
 * these operations as a script class. The operations that raise first turn the script string into
 * a checked std::string, act on it, then map a failing errno to a script exception. No state is
 * kept between calls.
 */
#include "Platform/Tarnix/File.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Tarnix
{
namespace
{
std::string CheckedPath(String* path)
{
    if (!path)
        Raise(ArgumentNullException::New("path"));
    std::string text = Utf8Of(path);
    if (text.empty())
        RaiseNew(ArgumentException::StaticClass(), "Empty path name is not legal.");
    // The C calls stop at the first NUL, so without this test "a\0b" would reach the file "a".
    if (text.find('\0') != std::string::npos)
        RaiseNew(ArgumentException::StaticClass(), "Illegal characters in path.");
    return text;
}

// Raises the exception that stands for `error` on `path`.
[[noreturn]] void RaiseFor(int error, const std::string& path)
{
    if (error == ENOENT || error == ENOTDIR)
        RaiseNew(FileNotFoundException::StaticClass(), ("Could not find file '" + path + "'.").c_str());
    if (error == EACCES || error == EPERM || error == EISDIR || error == EROFS)
        RaiseNew(UnauthorizedAccessException::StaticClass(), ("Access to the path '" + path + "' is denied.").c_str());
    RaiseNew(IOException::StaticClass(), (std::string(std::strerror(error)) + " : '" + path + "'").c_str());
}

// Closes the file when the scope is left, a raise included.
struct FileCloser
{
    std::FILE* file;
    ~FileCloser()
    {
        if (file)
            std::fclose(file);
    }
};
} // namespace

bool File::Exists(String* path)
{
    if (!path || path->GetLength() == 0)
        return false;
    const std::string text = Utf8Of(path);
    struct stat info;
    // An embedded NUL answers false here, where the other operations raise.
    return text.find('\0') == std::string::npos && ::stat(text.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

ArrayOf<uint8_t>* File::ReadAllBytes(String* path)
{
    const std::string text = CheckedPath(path);
    FileCloser closer{std::fopen(text.c_str(), "rb")};
    if (!closer.file)
        RaiseFor(errno, text);
    struct stat info;
    if (::fstat(::fileno(closer.file), &info) != 0)
        RaiseFor(errno, text);
    // Opening a folder for reading can succeed on Linux and fail only at the first read, so it is
    // refused here.
    if (S_ISDIR(info.st_mode))
        RaiseFor(EISDIR, text);
    // Array lengths are int32_t: 2147483647 bytes is the largest size let through, and the cast
    // below relies on it.
    if (info.st_size < 0 || info.st_size > INT32_MAX)
        RaiseNew(IOException::StaticClass(), ("The file '" + text + "' is too long to read into one array.").c_str());
    const int32_t length = static_cast<int32_t>(info.st_size);
    ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::New(length);
    if (!bytes)
        Raise(GetOutOfMemoryException());
    const size_t read = length > 0 ? std::fread(bytes->Data(), 1, static_cast<size_t>(length), closer.file) : 0;
    if (std::ferror(closer.file))
        RaiseFor(errno != 0 ? errno : EIO, text);
    // A short count without a stream error means the file ended before the size fstat gave.
    if (read != static_cast<size_t>(length))
        RaiseNew(IOException::StaticClass(), ("The file '" + text + "' changed while it was read.").c_str());
    return bytes;
}

void File::WriteAllBytes(String* path, ArrayOf<uint8_t>* bytes)
{
    const std::string text = CheckedPath(path);
    // Must come before fopen, since "wb" empties an existing file at once.
    if (!bytes)
        Raise(ArgumentNullException::New("bytes"));
    FileCloser closer{std::fopen(text.c_str(), "wb")};
    if (!closer.file)
        RaiseFor(errno, text);
    const size_t length = static_cast<size_t>(bytes->GetLength());
    if (length > 0 && std::fwrite(bytes->Data(), 1, length, closer.file) != length)
        RaiseFor(errno != 0 ? errno : EIO, text);
    std::FILE* file = closer.file;
    // Takes the stream from the guard so that it is not closed twice. The close is done by hand
    // because buffered bytes may be written only then, and a full disk may first show in its
    // result.
    closer.file = nullptr;
    if (std::fclose(file) != 0)
        RaiseFor(errno != 0 ? errno : EIO, text);
}

void File::Delete(String* path)
{
    const std::string text = CheckedPath(path);
    struct stat info;
    // A failed stat is not reported here: unlink then meets the same path, and its errno decides.
    if (::stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        RaiseFor(EISDIR, text);
    if (::unlink(text.c_str()) != 0 && errno != ENOENT)
        RaiseFor(errno, text);
}

void RegisterFile(Image* corlib)
{
    // Abstract together with Sealed is how .NET metadata marks a static class.
    ClassBuilder<File>(corlib, "System.IO", "File", TypeAttributes::Public | TypeAttributes::Abstract | TypeAttributes::Sealed)
        .Method("Exists", &File::Exists)
        .Method("ReadAllBytes", &File::ReadAllBytes)
        .Method("WriteAllBytes", &File::WriteAllBytes)
        .Method("Delete", &File::Delete);
}
} // namespace Tarnix
