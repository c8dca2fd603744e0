#include "Tools/DataBuilder/DataBuilderTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <gtest/gtest.h>

#include <string>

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
    if (m_File != nullptr)
        m_File->Release();
    m_File = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (m_File->InitializeRead(TRELM_NEW(MemoryCacheReader, kMemSerialization)(bytes), nullptr, 0) == SerializedFile::kInitSucceeded)
        return true;
    m_File->Release();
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

Shader* WriteAndLoadShader(const ShaderDescription& description, ScratchFolder& scratch, PathNamePersistentManager& manager, const char* file)
{
    ShaderAssetRecord asset;
    if (!BuildShaderAsset(description, asset))
    {
        ADD_FAILURE() << "the shader " << description.name.c_str() << " was not built";
        return nullptr;
    }
    SerializedFileWriter writer(scratch.Path().c_str());
    dynamic_array<uint8_t> bytes(kMemSerialization);
    if (AddShaderAsset(writer, asset) != 1 || !writer.Write(bytes))
    {
        ADD_FAILURE() << "the shader file " << file << " was not written";
        return nullptr;
    }
    scratch.Write(file, std::string(bytes.begin(), bytes.end()));
    const std::string path = scratch / file;
    Shader* shader = dynamic_cast<Shader*>(Object::LoadFromPersistentManager(manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
    EXPECT_NE(nullptr, shader) << path;
    return shader;
}
