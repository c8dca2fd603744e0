#pragma once
// Lets an IFile be opened and read through a FileAccessor: the file handler of entries made
// with MakeFileEntryFromIFile. Such entries have no path and no handler.
//
// One adapter serves one open-close cycle. Close closes the file (and destroys it when owned)
// but the adapter itself lives until the last entry naming it lets go, so copies of the entry
// (the caller's, the accessor's) never hold a dangling file handler; after Close they only fail.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFileForwarding.h"

#include <atomic>

class IFile;

class IFileAdapter : public IFileForwarding<FileAccessorHandler>
{
public:
    IFileAdapter(MemLabelId label, IFile* file, bool ownsFile);
    ~IFileAdapter() override;

    // The entry's handle becomes the file when the file is usable; mode and flags are not used.
    bool Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t flags) override;
    // The file's Close result when owned (the file is destroyed), else true; the handle is null after.
    bool Close(FileSystemEntry& entry) override;
    uint64_t GetSize(FileSystemEntry& entry) override;

    void AddEntryReference() override;
    // The last reference destroys the adapter (and an owned file never closed).
    void DropEntryReference() override;

protected:
    // The file while the entry has it open, else null.
    IFile* EntryFile(FileSystemEntry& entry) override;

private:
    void DestroyFile();

    IFile* m_File;
    MemLabelId m_Label;
    bool m_OwnsFile;
    std::atomic<int32_t> m_EntryReferences;
};

// An entry whose file handler is a new adapter over file (destroyed with the adapter when owns).
FileSystemEntry MakeFileEntryFromIFile(MemLabelId label, IFile* file, bool owns);
// An entry over size bytes of the caller's memory, opened with mode through a FileAccessor; the
// memory is freed under label at the end when ownsMemory. With null memory: an empty file.
FileSystemEntry MakeMemoryFileEntry(MemLabelId label, FileOpenMode mode, void* memory, uint64_t size, bool ownsMemory);
