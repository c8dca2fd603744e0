/*
 * Finds a row's loop cell by a linear scan that compares the characters of the system names, so
 * the first of two equal names wins, and runs it.
 */
#include "Runtime/Interfaces/ModuleDescriptor.h"

#include <cstring>

const ModuleCell* FindModuleCell(const ModuleDescriptor& module, const char* system)
{
    for (size_t i = 0; i < module.cellCount; ++i)
        if (std::strcmp(module.cells[i].system, system) == 0)
            return &module.cells[i];
    return nullptr;
}

bool RunModuleCell(const ModuleDescriptor& module, const char* system, const ModuleFrame& frame)
{
    const ModuleCell* cell = FindModuleCell(module, system);
    if (cell == nullptr)
        return false;
    cell->run(frame);
    return true;
}
