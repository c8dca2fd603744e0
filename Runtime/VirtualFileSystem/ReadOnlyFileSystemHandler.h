#pragma once
// A handler whose namespace takes no writes (the asset catalog, mounted archives): writing,
// resizing, flag changes, making and deleting all fail, its absolute paths are the ones it
// handles, and its entries hold nothing to release.

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class ReadOnlyFileSystemHandler : public FileSystemHandler
{
public:
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool SetLength(FileSystemEntry&, uint64_t) override { return false; }

    bool IsAbsolutePath(const char* path) override { return HandlesPath(path); }
    void ReleaseEntry(FileSystemEntry&) override {}
    bool ChangeFileFlags(FileSystemEntry&, uint32_t, uint32_t) override { return false; }
    bool MakeFile(FileSystemEntry&) override { return false; }
    bool MakeDirectory(FileSystemEntry&) override { return false; }
    bool Delete(FileSystemEntry&, bool) override { return false; }
};
