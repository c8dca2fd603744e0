/*
 * Turns a definition and raw pixels into a Texture2D ready to be serialized, with its pixels
 * either in the object or gathered in one buffer for a resource file. AddTexture checks format,
 * size and byte count before it creates an object; for a streamed texture it then has
 * AppendToResource extend the shared buffer and record path, offset and size in the texture.
 * Nothing reaches the disk until WriteResourceFile, which therefore has to follow the last
 * streamed texture.
 */
#include "Tools/DataBuilder/Texture2DWriter.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureUpload.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/Texture2DWriter"

namespace
{
    constexpr size_t kTextureAlignment = 16;

    // Decodable on the player where the device cannot sample them: uncompressed, ETC (34),
    // EAC and ETC2 (41-47) and ASTC (48-59, HDR 66-71).
    bool IsWrittenFormat(int format)
    {
        if (IsCrunchTextureFormat(format))
            return false;
        // A size per pixel marks an uncompressed format. Those are written except for numbers 15
        // to 22; format 4 passes here.
        if (GetBytesPerPixelForTextureFormat(format) != 0)
            return !(format >= 15 && format <= 22);
        // Block formats are let in by number, and the gaps count: 45 and 48 pass, while 10, 30 and
        // 64 do not.
        return format == 34 || (format >= 41 && format <= 59) || (format >= 66 && format <= 71);
    }
}

Texture2DWriter::Texture2DWriter(const char* resourcePath) : m_ResourcePath(resourcePath)
{
}

// The writer lives only for this call, so def.streamed must be false: bytes appended to its buffer
// would go with it.
Texture2D* Texture2DWriter::NewInlineTexture(const Texture2DDef& def, const std::vector<uint8_t>& pixels)
{
    Texture2DWriter textures("");
    std::string error;
    Texture2D* texture = textures.AddTexture(def, pixels, &error);
    if (texture == nullptr)
        TRELM_ERROR("%s", error.c_str());
    return texture;
}

// error must not be null, as each refusal writes to it. Appending to the resource is the last step
// that can fail, so a refused texture leaves the buffer as it was.
Texture2D* Texture2DWriter::AddTexture(const Texture2DDef& def, const std::vector<uint8_t>& pixels, std::string* error)
{
    const std::string name = std::string("texture '") + def.name + "'";
    if (!IsValidTextureFormat(def.format) || !IsWrittenFormat(def.format))
    {
        *error = name + ": format " + std::to_string(def.format) + " is not written (uncompressed, ETC, ETC2, EAC and ASTC are)";
        return nullptr;
    }
    if (def.width < 1 || def.height < 1 || def.width > Texture2D::kMaxSize || def.height > Texture2D::kMaxSize)
    {
        *error = name + ": size " + std::to_string(def.width) + "x" + std::to_string(def.height) + " is outside 1..16384";
        return nullptr;
    }
    const int format = RemapASTCTextureFormat(def.format);
    // For 4 x 2 in format 4 with three levels this is 32 + 8 + 4 = 44 bytes. The exact match is
    // what lets the inline branch below copy pixels.size() bytes into the texture's memory.
    const uint64_t imageSize = SharedTextureData::GetImageSize(def.width, def.height, format, def.mipCount);
    if (def.mipCount < 1 || imageSize == 0 || pixels.size() != imageSize)
    {
        *error = name + ": " + std::to_string(pixels.size()) + " bytes of pixels, but " + std::to_string(def.mipCount) + " levels of " +
                 std::to_string(def.width) + "x" + std::to_string(def.height) + " in format " + std::to_string(def.format) + " need " +
                 std::to_string(imageSize);
        return nullptr;
    }

    Texture2D* texture = static_cast<Texture2D*>(
        Object::CreateByType(Object::GetTypeStatic(), Texture2D::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->SetName(def.name);
    texture->SetStreamingMipmaps(def.streamingMipmaps, def.streamingPriority);
    const uint32_t flags = def.mipCount > 1 ? Texture2D::kMipChain : 0;
    // A level count other than the requested one is a refusal too, because the pixels were
    // measured for def.mipCount levels.
    if (!texture->InitTexture(def.width, def.height, format, flags, 1, def.mipCount, nullptr) || texture->GetMipmapCount() != def.mipCount)
    {
        *error = name + ": the layout is refused (" + std::to_string(def.mipCount) + " levels)";
        Object::DestroyObject(texture);
        return nullptr;
    }
    TextureSettings& settings = texture->GetSettingsForWriting();
    settings.m_FilterMode = def.filterMode;
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = def.wrapMode;
    texture->SetStoredColorSpaceNoApply(def.colorSpace);
    // A streamed texture gives up its pixel memory below, so it is never marked readable, whatever
    // the definition says.
    texture->SetIsReadable(def.readable && !def.streamed);
    if (def.streamed)
    {
        if (!AppendToResource(def.name, pixels, texture->GetStreamDataForWriting(), error))
        {
            Object::DestroyObject(texture);
            return nullptr;
        }
        texture->ReleaseTextureData();
    }
    else
        std::memcpy(texture->GetSharedTextureData()->GetData(), pixels.data(), pixels.size());
    return texture;
}

bool Texture2DWriter::AppendToResource(const char* textureName, const std::vector<uint8_t>& pixels, StreamingInfo& stream, std::string* error)
{
    // Rounds up to the next multiple of 16: 44 bytes so far give offset 48, while 0 and 32 stay as
    // they are. The check below tests the offset first, so that UINT32_MAX - offset cannot wrap.
    const size_t offset = (m_Bytes.size() + kTextureAlignment - 1) / kTextureAlignment * kTextureAlignment;
    // The stored offset and size are 32-bit: a resource file past 4 GiB cannot be named.
    if (offset > UINT32_MAX || pixels.size() > UINT32_MAX - offset)
    {
        *error = std::string("texture '") + textureName + "': the resource file would pass 4 GiB";
        return false;
    }
    // Fills the gap before the new pixels with zeros. It comes after the limit check, so a refusal
    // adds no padding.
    m_Bytes.resize(offset, 0);
    m_Bytes.insert(m_Bytes.end(), pixels.begin(), pixels.end());
    stream.path.assign(m_ResourcePath.c_str());
    stream.offset = uint32_t(offset);
    stream.size = uint32_t(pixels.size());
    return true;
}

bool Texture2DWriter::WriteResourceFile(const char* diskPath) const
{
    std::ofstream file(diskPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(m_Bytes.data()), std::streamsize(m_Bytes.size()));
    // A failed open sets the stream's fail state, the write then does nothing, and the result is
    // false.
    return bool(file);
}
