/*
 * Keeps a single pointer for the whole process; the registry is not copied and must outlive its
 * installation.
 */
#include "Runtime/Graphics/Renderer/ProbeAnchorRegistry.h"

namespace ProbeAnchorRegistryDetail
{
    const ProbeAnchorRegistry* s_Registry = nullptr;
}

void SetProbeAnchorRegistry(const ProbeAnchorRegistry* registry)
{
    ProbeAnchorRegistryDetail::s_Registry = registry;
}

const ProbeAnchorRegistry* GetProbeAnchorRegistry()
{
    return ProbeAnchorRegistryDetail::s_Registry;
}
