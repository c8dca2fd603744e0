/*
 * Gives tests a way to read back what they wrote, from memory or from a scratch folder.
 * WrittenFile opens its own bytes and owns the resulting file; the fixtures set up file system,
 * read manager and persistent manager in that order and take them down in reverse.
 */
#include "Tools/DataBuilder/DataBuilderTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

WrittenFile::WrittenFile()
    : bytes(kMemSerialization)
{
}

WrittenFile::~WrittenFile()
{
    if (m_File != nullptr)
        m_File->Release();
}

bool WrittenFile::Open()
{
    // A second Open replaces the file of the first.
    if (m_File != nullptr)
        m_File->Release();
    m_File = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (m_File->InitializeRead(TRELM_NEW(MemoryCacheReader, kMemSerialization)(bytes), nullptr, 0) == SerializedFile::kInitSucceeded)
        return true;
    m_File->Release();
    // Cleared so that the destructor does not release the refused file again.
    m_File = nullptr;
    return false;
}

void ExpectNothingLogged(const TestLogCapture& log)
{
    for (const std::string& message : log.Messages())
        ADD_FAILURE() << message;
}

void PersistentFileTest::SetUp()
{
    FileSystemTest::SetUp();
    CreateAsyncReadManager();
    SetPersistentManager(&m_Manager);
}

void PersistentFileTest::TearDown()
{
    SetPersistentManager(nullptr);
    DestroyAsyncReadManager();
    FileSystemTest::TearDown();
}

void LoadedLevelTest::TearDown()
{
    // Runs before the base tear-down, while the persistent manager is still set. Identifiers that
    // are 0 or whose object is gone are skipped.
    for (int32_t id : m_Loaded)
        if (Object* object = Object::IDToPointer(id))
            Object::DestroyObject(object);
    PersistentFileTest::TearDown();
}

void LoadedLevelTest::LoadLevel0(size_t count)
{
    m_Loaded.assign(count, 0);
    const std::string level = (m_Scratch / "level0").c_str();
    std::thread loader([&] { m_Manager.LoadFileCompletely(level.c_str(), nullptr, m_Loaded.data(), -1, 0, 0); });
    // Integration starts only once the loader has finished queueing objects and filling m_Loaded.
    loader.join();
    m_Manager.IntegrateAllQueuedObjects();
}
