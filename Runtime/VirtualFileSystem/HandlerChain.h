/*
 * Presents a list of borrowed handlers through the one FileSystemHandler interface, so an entry
 * can be bound to the chain before it is known which handler has its file. Calls that need an open
 * file are constant stubs, because Open hands the entry over to the handler that accepted it.
 * Lookups by path or entry go through the list, and priority depends on the order of the
 * AddHandler calls.
 */
#pragma once
// Several handlers answering as one (the local files, then the player data archive). Every
// operation asks the handlers from the last added to the first. File operations never reach
// the chain: a successful Open rebinds the entry to the handler that opened it.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    explicit HandlerChain(MemLabelId label);

    // Not owned.
    void AddHandler(FileSystemHandler* handler);

    bool Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t flags) override;
    // Fails without writing the byte count, so a caller must test the result before using that
    // count.
    bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    // The chain itself holds no open file, so there is nothing to release and closing succeeds.
    bool Close(FileSystemEntry&) override { return true; }
    bool Seek(FileSystemEntry&, int64_t, FileSeekOrigin) override { return false; }
    int64_t GetPosition(FileSystemEntry&) override { return 0; }
    bool SetLength(FileSystemEntry&, uint64_t) override { return false; }
    // 0 when no handler has the file; Exists tells that apart from an empty file.
    uint64_t GetSize(FileSystemEntry& entry) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry&) override {}
    const char* GetName() const override { return "Chain"; }
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool IsFlag4Set(FileSystemEntry& entry) override;
    bool IsSymLink(FileSystemEntry& entry) override;
    DateTime GetLastModified(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override;
    bool ChangeFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags) override;
    bool MakeFile(FileSystemEntry& entry) override;
    bool MakeDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override { return Delete(entry, true); }
    bool ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& resolved) override;
    bool Lock(FileSystemEntry& entry, FileLockType type) override;
    bool Copy(FileSystemEntry& from, FileSystemEntry& to) override;
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    bool GetPhysicalLocation(FileSystemEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    // Does not stop at the first handler with an answer: with l1, l2 in the first handler and a1
    // in the one added after it, the listing starts with a1 and ends with l2.
    bool Enumerate(FileSystemEntry& entry, DirectoryListing& listing, bool recursive, uint64_t& totalSize, uint32_t flags) override;
    // Not forwarded: it fails even when a handler has the file.
    bool Touch(FileSystemEntry&) override { return false; }
    bool Exists(FileSystemEntry& entry) override;

private:
    // The handler, last added first, that has the entry's file; null when none has.
    FileSystemHandler* FirstWhereExists(FileSystemEntry& entry);

    // Borrowed pointers: a handler must outlive its use through the chain.
    dynamic_array<FileSystemHandler*> m_Handlers;
};
