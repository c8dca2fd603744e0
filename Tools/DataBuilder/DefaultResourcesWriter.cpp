#include "Tools/DataBuilder/DefaultResourcesWriter.h"

#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"

namespace DefaultResources
{
    // The built-in resource table's identifiers of "Internal-ErrorShader.shader" and
    // "Internal-Clear.shader" (written in this order: identifiers only grow).
    constexpr int64_t kErrorShaderLocalIdentifier = 17;
    constexpr int64_t kClearShaderLocalIdentifier = 68;
}

bool BuildDefaultResources(const char* dataFolder, dynamic_array<uint8_t>& bytes)
{
    ShaderAssetRecord errorShader;
    ShaderAssetRecord clearShader;
    if (!BuildShaderAsset(DescribeErrorShader(), errorShader) || !BuildShaderAsset(DescribeClearShader(), clearShader))
        return false;
    SerializedFileWriter writer(dataFolder);
    return writer.SetNextLocalIdentifier(DefaultResources::kErrorShaderLocalIdentifier) &&
           AddShaderAsset(writer, errorShader) == DefaultResources::kErrorShaderLocalIdentifier &&
           writer.SetNextLocalIdentifier(DefaultResources::kClearShaderLocalIdentifier) &&
           AddShaderAsset(writer, clearShader) == DefaultResources::kClearShaderLocalIdentifier && writer.Write(bytes);
}
