#include "Runtime/Scripting/CoreTableSlots.h"

namespace
{
    // Static storage: the collector sees it, and class and method handles are no managed objects.
    CoreTableSlots s_Slots;
}

const CoreTableSlots& GetCoreTableSlots()
{
    return s_Slots;
}

void SetCoreTableSlots(const CoreTableSlots& slots)
{
    s_Slots = slots;
}
