#include "Tools/DataBuilder/DefaultResourcesWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Tools/DataBuilder/DefaultSkinTextures.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <string>
#include <vector>

namespace DefaultResources
{
    // The built-in resource table's identifiers of "Internal-ErrorShader.shader" and
    // "Internal-Clear.shader" (written in this order: identifiers only grow).
    constexpr int64_t kErrorShaderLocalIdentifier = 17;
    constexpr int64_t kClearShaderLocalIdentifier = 68;

    // By kBuiltinGUIShaders.
    ShaderDescription (*const kGUIShaderDescriptions[kBuiltinGUIShaderCount])() = {
        &DescribeGUITextureBlitShader, &DescribeGUITextureClipShader, &DescribeGUITextureClipTextShader, &DescribeGUIRoundedRectShader};
    // By kBuiltinScriptShaders.
    ShaderDescription (*const kScriptShaderDescriptions[kBuiltinScriptShaderCount])() = {&DescribeUnlitTextureShader};

    bool AddShaderAt(SerializedFileWriter& writer, const ShaderDescription& description, int64_t localIdentifier)
    {
        ShaderAssetRecord record;
        return BuildShaderAsset(description, record) && writer.SetNextLocalIdentifier(localIdentifier) &&
               AddShaderAsset(writer, record) == localIdentifier;
    }

    bool AddSkinTexture(SerializedFileWriter& writer, const DefaultSkinTextures::SkinTexture& skin)
    {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < skin.size; ++y)
            for (int x = 0; x < skin.size; ++x)
            {
                const DefaultSkinTextures::Texel texel = DefaultSkinTextures::TexelOf(skin, x, y);
                pixels.insert(pixels.end(), {texel.r, texel.g, texel.b, texel.a});
            }
        Texture2DDef def;
        def.name = skin.name;
        def.width = def.height = skin.size;
        def.filterMode = 0;
        def.wrapMode = 1;
        // Inline pixels: no resource file beside the built-in resources.
        Texture2DWriter textures("");
        std::string error;
        Texture2D* texture = textures.AddTexture(def, pixels, &error);
        if (texture == nullptr)
        {
            DebugStringToFile(error.c_str(), "Tools/DataBuilder/DefaultResourcesWriter", __LINE__, LogMode::kError);
            return false;
        }
        const bool added = writer.SetNextLocalIdentifier(skin.localIdentifier) && writer.AddObject(*texture) == skin.localIdentifier;
        Object::DestroyObject(texture);
        return added;
    }
}

// Above the table's shader identifiers and below its first texture's (10001).
const BuiltinNamedShader kBuiltinGUIShaders[kBuiltinGUIShaderCount] = {
    {"Hidden/Internal-GUITextureBlit", 9000},
    {"Hidden/Internal-GUITextureClip", 9001},
    {"Hidden/Internal-GUITextureClipText", 9002},
    {"Hidden/Internal-GUIRoundedRect", 9003},
};

// Above the table's shader identifiers and below the GUI's shaders.
const BuiltinNamedShader kBuiltinScriptShaders[kBuiltinScriptShaderCount] = {
    {"Unlit/Texture", 8000},
};

bool BuildDefaultResources(const char* dataFolder, dynamic_array<uint8_t>& bytes)
{
    using namespace DefaultResources;
    SerializedFileWriter writer(dataFolder);
    if (!AddShaderAt(writer, DescribeErrorShader(), kErrorShaderLocalIdentifier) ||
        !AddShaderAt(writer, DescribeClearShader(), kClearShaderLocalIdentifier))
        return false;
    for (int i = 0; i < kBuiltinScriptShaderCount; ++i)
        if (!AddShaderAt(writer, kScriptShaderDescriptions[i](), kBuiltinScriptShaders[i].localIdentifier))
            return false;
    for (int i = 0; i < kBuiltinGUIShaderCount; ++i)
        if (!AddShaderAt(writer, kGUIShaderDescriptions[i](), kBuiltinGUIShaders[i].localIdentifier))
            return false;
    for (const DefaultSkinTextures::SkinTexture* skin : DefaultSkinTextures::kTextures)
        if (!AddSkinTexture(writer, *skin))
            return false;
    return writer.Write(bytes);
}
