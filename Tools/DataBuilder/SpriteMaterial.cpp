/*
 * Builds the sprite shader's stored form first, so that a failed build returns before the writer
 * or the asset list has been touched, then ties a fresh Shader object to that record and puts a
 * white material over it.
 */
#include "Tools/DataBuilder/SpriteMaterial.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"

Material* AddSpriteMaterial(DataFolderWriter& writer, const char* assetFile, ShaderAssetRecord& record,
    std::vector<Object*>& assets, std::string& error)
{
    if (!BuildShaderAsset(DescribeSpriteShader(), record))
    {
        error = "the sprite shader cannot be built";
        return nullptr;
    }
    // The material refers to the stand-in; the file holds the record in its place.
    Shader* shader = CreateObjectFromCode<Shader>();
    assets.push_back(shader);
    // The shader passed here must be the one the material is given below, or the material's
    // reference would not lead to the record.
    writer.AddShaderRecord(*shader, record, assetFile);
    Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    assets.push_back(material);
    material->SetShader(shader);
    FastPropertyName color;
    color.Init("_Color");
    material->SetColor(color.index, ColorRGBAf(1, 1, 1, 1));
    return material;
}
