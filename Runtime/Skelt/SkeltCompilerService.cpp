#include "Runtime/Skelt/SkeltCompilerService.h"

#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
    RuntimeStatic<SkeltCompilerService> s_Service(kMemManager, "Managers", "SkeltCompilerService");
}

SkeltCompilerService::SkeltCompilerService(MemLabelId label)
    : m_Functions(label)
    , m_CompiledJobsEnabled(0)
{
}

SkeltCompilerService& SkeltCompilerService::Get()
{
    return *s_Service;
}

uint32_t SkeltCompilerService::HashName(std::string_view name)
{
    return core::HashStringBytes(name);
}

void SkeltCompilerService::Register(const char* name, NativeFunction function)
{
    auto result = m_Functions.insert(Entry { core::string(name, m_Functions.get_memory_label()), function });
    if (!result.second)
        result.first->function = function;
}

SkeltCompilerService::NativeFunction SkeltCompilerService::Find(std::string_view name) const
{
    auto it = m_Functions.find(name);
    return it != m_Functions.end() ? it->function : nullptr;
}
