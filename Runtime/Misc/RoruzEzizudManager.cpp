/*
 * Keeps the one process-wide manager in a RuntimeStatic; asking whether it exists does not
 * dereference the holder.
 */
#include "Runtime/Misc/RoruzEzizudManager.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
    RuntimeStatic<RoruzEzizudManager> s_RoruzEzizudManager(kMemManager, "Managers", "RoruzEzizudManager");
}

RoruzEzizudManager& GetRoruzEzizudManager()
{
    return *s_RoruzEzizudManager;
}

bool IsRoruzEzizudManagerCreated()
{
    return s_RoruzEzizudManager.IsCreated();
}
