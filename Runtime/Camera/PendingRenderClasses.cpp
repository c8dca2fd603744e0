/*
 * Gives three classes a type record with a name, module and class ID, starting from the
 * unregistered template. The records have static lifetime, so each GetTypeStatic returns the same
 * address on every call and callers may keep it.
 */
#include "Runtime/Camera/PendingRenderClasses.h"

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

    const TypeRecord s_MaterialRecord = MakePendingRecord("Material", 21);
    const TypeRecord s_ShaderVariantCollectionRecord = MakePendingRecord("ShaderVariantCollection", 200);
    const TypeRecord s_LightProbesRecord = MakePendingRecord("LightProbes", 258);
}

const TypeRecord* Material::GetTypeStatic()
{
    return &s_MaterialRecord;
}

const TypeRecord* ShaderVariantCollection::GetTypeStatic()
{
    return &s_ShaderVariantCollectionRecord;
}

const TypeRecord* LightProbes::GetTypeStatic()
{
    return &s_LightProbesRecord;
}
