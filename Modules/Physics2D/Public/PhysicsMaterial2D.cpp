#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"

namespace
{
    TypeRecord MakeMaterialRecord()
    {
        TypeRecord record = TRELM_UNREGISTERED_TYPE_RECORD;
        record.className = "PhysicsMaterial2D";
        record.module = "Physics2D";
        record.classID = 62;
        return record;
    }

    const TypeRecord s_MaterialRecord = MakeMaterialRecord();
}

const TypeRecord* PhysicsMaterial2D::GetTypeStatic()
{
    return &s_MaterialRecord;
}
