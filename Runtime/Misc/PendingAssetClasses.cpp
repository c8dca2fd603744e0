#include "Runtime/Misc/PendingAssetClasses.h"

namespace
{
    TypeRecord MakePendingRecord(const char* className, int32_t classID)
    {
        TypeRecord record = TRELM_UNREGISTERED_TYPE_RECORD;
        record.className = className;
        record.module = "Core";
        record.classID = classID;
        return record;
    }

    const TypeRecord s_TextureRecord = MakePendingRecord("Texture", 27);
    const TypeRecord s_Texture2DRecord = MakePendingRecord("Texture2D", 28);
    const TypeRecord s_SpriteRecord = MakePendingRecord("Sprite", 213);
    const TypeRecord s_ShaderVariantCollectionRecord = MakePendingRecord("ShaderVariantCollection", 200);
    const TypeRecord s_LightProbesRecord = MakePendingRecord("LightProbes", 258);
}

const TypeRecord* Texture::GetTypeStatic()
{
    return &s_TextureRecord;
}

const TypeRecord* Texture2D::GetTypeStatic()
{
    return &s_Texture2DRecord;
}

const TypeRecord* Sprite::GetTypeStatic()
{
    return &s_SpriteRecord;
}

const TypeRecord* ShaderVariantCollection::GetTypeStatic()
{
    return &s_ShaderVariantCollectionRecord;
}

const TypeRecord* LightProbes::GetTypeStatic()
{
    return &s_LightProbesRecord;
}
