/*
 * Supplies Flare's type record without registering it: a copy of the unregistered template with
 * the class name, module and class ID filled in.
 */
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

    const TypeRecord s_FlareRecord = MakePendingRecord("Flare", 121);
}

const TypeRecord* Flare::GetTypeStatic()
{
    return &s_FlareRecord;
}
