#pragma once
// Shared by the file-system tests: a fixture that owns the global file system (with a scratch
// folder), and a scriptable handler for precedence tests.

#include "TestSupport/Core/ScratchFolder.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Creates the global file system for each test and releases it after.
class FileSystemTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    ScratchFolder m_Scratch;
};

// A handler claiming the paths that start with its prefix. Every query is answered from its
// table of files (path -> bytes); it counts opens, and can be told to fail the first opens or
// every close. Built on the chain so the operations it does not script answer false.
class ScriptedHandler : public HandlerChain
{
public:
    ScriptedHandler(const char* name, const char* prefix);

    std::map<std::string, std::string> files;
    std::vector<std::string> listing;
    int failingOpens = 0;
    bool failClose = false;
    int opens = 0;

    bool Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Close(FileSystemEntry& entry) override;
    uint64_t GetSize(FileSystemEntry& entry) override;
    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return HandlesPath(path); }
    void InitEntry(FileSystemEntry& entry) override;
    const char* GetName() const override { return m_Name.c_str(); }
    DateTime GetLastModified(FileSystemEntry& entry) override;
    bool Enumerate(FileSystemEntry& entry, DirectoryListing& listing, bool recursive, uint64_t& totalSize, uint32_t flags) override;
    bool Exists(FileSystemEntry& entry) override;

private:
    std::string m_Name;
    std::string m_Prefix;
};

// A path of exactly length characters below the scratch folder, its folders made.
std::string MakeDeepPath(const ScratchFolder& scratch, size_t length);
