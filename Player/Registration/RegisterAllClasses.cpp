#include "Player/Registration/RegisterAllClasses.h"

#include "Player/Registration/ModuleTable.h"

// Each row registers its classes together, the rows in the order of their first class in the
// engine's list; the non-object types come with the core, first. The type manager numbers types
// by their hierarchy, not by registration order.
void RegisterAllClasses()
{
    for (const ModuleDescriptor* module : GetModuleTable())
    {
        if (module->registerTypes != nullptr)
            module->registerTypes();
        if (module->registerRendererRows != nullptr)
            module->registerRendererRows();
    }
}
