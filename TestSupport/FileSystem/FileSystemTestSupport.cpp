/*
 * The fixture wraps each test in the creation and release of the global file system. The scripted
 * handler works from memory: a successful open binds the entry to the handler, and later reads and
 * size queries look the entry's path up in the table again, so a test can change the table between
 * calls.
 */
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>
#include <sys/stat.h>

void FileSystemTest::SetUp()
{
    CreateFileSystem();
}

void FileSystemTest::TearDown()
{
    ReleaseFileSystem();
}

ScriptedHandler::ScriptedHandler(const char* name, const char* prefix) : HandlerChain(kMemFile), m_Name(name), m_Prefix(prefix)
{
}

bool ScriptedHandler::Open(FileSystemEntry& entry, FileOpenMode, uint32_t)
{
    // Refused opens are counted too. With failingOpens at 2 and a known path, the third open is
    // the first to succeed, and opens is then 3.
    ++opens;
    if (failingOpens > 0)
    {
        --failingOpens;
        return false;
    }
    if (files.count(entry.Path()) == 0)
        return false;
    entry.Bind(this, this);
    // The handle only marks the entry as open; reads go by the path.
    entry.SetHandle(this);
    return true;
}

bool ScriptedHandler::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    const auto found = files.find(entry.Path());
    if (found == files.end() || offset > found->second.size())
        return false;
    // A read past the end is cut short: 4 bytes asked at offset 8 of a 10-byte file give 2 and
    // true. At offset 10 the count is 0 and the answer false.
    const uint64_t count = std::min<uint64_t>(size, found->second.size() - offset);
    memcpy(buffer, found->second.data() + offset, count);
    if (bytesRead != nullptr)
        *bytesRead = count;
    return count > 0;
}

bool ScriptedHandler::Close(FileSystemEntry& entry)
{
    // The handle is cleared even when the close is told to report failure.
    entry.SetHandle(nullptr);
    return !failClose;
}

uint64_t ScriptedHandler::GetSize(FileSystemEntry& entry)
{
    const auto found = files.find(entry.Path());
    return found != files.end() ? found->second.size() : 0;
}

bool ScriptedHandler::HandlesPath(const char* path)
{
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

core::string ScriptedHandler::ToAbsolutePath(const char* path)
{
    return core::string(path);
}

void ScriptedHandler::InitEntry(FileSystemEntry& entry)
{
    entry.Bind(this, this);
}

DateTime ScriptedHandler::GetLastModified(FileSystemEntry& entry)
{
    // The length of the name serves as the time, so handlers whose names differ in length can be
    // told apart by it.
    return Exists(entry) ? DateTime(m_Name.size()) : 0;
}

bool ScriptedHandler::Enumerate(FileSystemEntry&, DirectoryListing& out, bool, uint64_t&, uint32_t)
{
    for (const std::string& path : listing)
        memcpy(out.Append()->path, path.c_str(), path.size() + 1);
    return !listing.empty();
}

bool ScriptedHandler::Exists(FileSystemEntry& entry)
{
    return files.count(entry.Path()) != 0;
}

std::string MakeDeepPath(const ScratchFolder& scratch, size_t length)
{
    std::string path = scratch.Path();
    // Folders of up to 200 characters until one last name brings the path to length.
    while (length - path.size() > 204)
    {
        // From a 50-character scratch path to length 500, the folders get 200 and 45 characters,
        // which makes 297, and the last name gets 202. The length must exceed the scratch path's
        // by at least 2, for the subtraction is unsigned.
        path += "/" + std::string(std::min<size_t>(200, length - path.size() - 204), 'd');
        mkdir(path.c_str(), 0755);
    }
    // This last name is not created, only its folders are.
    path += "/" + std::string(length - path.size() - 1, 'f');
    return path;
}
