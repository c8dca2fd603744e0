#pragma once
// What the data builder's tests share: a written file read back from memory as the player
// reads it, the check that reading logged nothing, and a fixture whose persistent manager loads
// files the test writes into its scratch folder.
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SerializedFile;
class TestLogCapture;

// A writer writes into bytes; Open reads them as the player opens a file. The bytes stay as long
// as the file, which is released with this (also when an assertion ends the test early).
class WrittenFile
{
public:
    WrittenFile();
    ~WrittenFile();
    WrittenFile(const WrittenFile&) = delete;
    WrittenFile& operator=(const WrittenFile&) = delete;

    // False when the reader refuses the bytes (it logs why).
    bool Open();
    SerializedFile* operator->() const { return m_File; }
    SerializedFile& operator*() const { return *m_File; }

    dynamic_array<uint8_t> bytes;

private:
    SerializedFile* m_File = nullptr;
};

// Fails the test with each message the capture holds.
void ExpectNothingLogged(const TestLogCapture& log);

// The file system over the scratch folder, the asynchronous read manager and a persistent
// manager that loads by path.
class PersistentFileTest : public FileSystemTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    PathNamePersistentManager m_Manager;
};

// Loads the scratch folder's "level0" as the player's preload does (read on a loader thread, then
// integrated); the loaded objects still alive at tear-down are destroyed.
class LoadedLevelTest : public PersistentFileTest
{
protected:
    void TearDown() override;
    // The file's first count objects into m_Loaded.
    void LoadLevel0(size_t count);

    std::vector<int32_t> m_Loaded;
};
