/*
 * A description becomes an asset record, then bytes in memory, then a scratch file, and the shader
 * is loaded back from that file. A step that fails records a test failure and the result is null,
 * so callers must check it.
 */
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <gtest/gtest.h>

#include <string>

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
    // The shader must become object 1, the id the load below asks for.
    if (AddShaderAsset(writer, asset) != 1 || !writer.Write(bytes))
    {
        ADD_FAILURE() << "the shader file " << file << " was not written";
        return nullptr;
    }
    scratch.Write(file, std::string(bytes.begin(), bytes.end()));
    const std::string path = scratch / file;
    // The cast gives null both when nothing was loaded and when the object is not a shader.
    Shader* shader = dynamic_cast<Shader*>(Object::LoadFromPersistentManager(manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
    EXPECT_NE(nullptr, shader) << path;
    return shader;
}
