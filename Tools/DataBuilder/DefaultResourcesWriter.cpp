#include "Tools/DataBuilder/DefaultResourcesWriter.h"

#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"

namespace DefaultResources
{
    // The built-in resource table's identifier of "Internal-ErrorShader.shader".
    constexpr int64_t kErrorShaderLocalIdentifier = 17;
}

bool BuildDefaultResources(const char* dataFolder, dynamic_array<uint8_t>& bytes)
{
    ShaderAssetRecord errorShader;
    if (!BuildShaderAsset(DescribeErrorShader(), errorShader))
        return false;
    SerializedFileWriter writer(dataFolder);
    return writer.SetNextLocalIdentifier(DefaultResources::kErrorShaderLocalIdentifier) &&
           AddShaderAsset(writer, errorShader) == DefaultResources::kErrorShaderLocalIdentifier && writer.Write(bytes);
}
