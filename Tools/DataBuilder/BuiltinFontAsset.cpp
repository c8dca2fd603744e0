/*
 * Reads the embedded font file, builds a dynamic font with its material and texture over a
 * temporary shader object, and writes the four objects into the caller's file under fixed
 * identifiers. AddBuiltinFont prepares the shader record before any object is created, and AddAll
 * then places and writes everything. A step that fails skips the later ones and makes the result
 * false, but objects already added to the writer are not taken back.
 */
#include "Tools/DataBuilder/BuiltinFontAsset.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/FontWriter.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <string>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/BuiltinFontAsset"

namespace BuiltinFontAsset
{
namespace
{
    void LogError(const std::string& message)
    {
        TRELM_ERROR("%s", message.c_str());
    }

    bool AddAll(SerializedFileWriter& writer, const char* referencePath, const FontObjects& objects, Shader& shader,
        ShaderAssetRecord& record)
    {
        // All four places are registered before the first object is written, so a reference to an
        // object that comes later in the file can already be resolved.
        WriteRemapper places;
        if (!places.PlaceOutside(objects.material->GetInstanceID(), referencePath, kMaterialLocalIdentifier) ||
            !places.PlaceOutside(shader.GetInstanceID(), referencePath, kShaderLocalIdentifier) ||
            !places.PlaceOutside(objects.font->GetInstanceID(), referencePath, kFontLocalIdentifier) ||
            !places.PlaceOutside(objects.texture->GetInstanceID(), referencePath, kTextureLocalIdentifier))
            return false;
        WriteReferenceScope scope(places, 0, writer);
        // The identifier is set before each add and compared with the one returned; the first
        // mismatch ends the chain. The shader's identifier receives the prepared record, not the
        // Shader object that was placed under it.
        return writer.SetNextLocalIdentifier(kMaterialLocalIdentifier) && writer.AddObject(*objects.material) == kMaterialLocalIdentifier &&
               writer.SetNextLocalIdentifier(kShaderLocalIdentifier) && AddShaderAsset(writer, record) == kShaderLocalIdentifier &&
               writer.SetNextLocalIdentifier(kFontLocalIdentifier) && writer.AddObject(*objects.font) == kFontLocalIdentifier &&
               writer.SetNextLocalIdentifier(kTextureLocalIdentifier) && writer.AddObject(*objects.texture) == kTextureLocalIdentifier;
    }
}

const char* FontFilePath()
{
    return TRELM_BUILTIN_FONT_FILE;
}

bool AddBuiltinFont(SerializedFileWriter& writer, const char* referencePath)
{
    DynamicFontDef def;
    def.name = "Arial";
    def.fontNames = {"Arial"};
    if (!ReadFontFile(FontFilePath(), def.fontData) || def.fontData.empty())
    {
        LogError(std::string("the built-in font cannot be read from ") + FontFilePath());
        return false;
    }
    ShaderAssetRecord record;
    if (!BuildShaderAsset(DescribeFontShader(), record))
        return false;
    // The material refers to the stand-in; the file holds the record in its place.
    Shader* shader = CreateObjectFromCode<Shader>();
    FontObjects objects;
    std::string error;
    bool added = MakeDynamicFont(def, shader, objects, &error);
    if (!added)
        LogError(error);
    added = added && AddAll(writer, referencePath, objects, *shader, record);
    // Reached on success and failure alike. The shader goes last because the material still refers
    // to it.
    objects.Destroy();
    Object::DestroyObject(shader);
    return added;
}
}
