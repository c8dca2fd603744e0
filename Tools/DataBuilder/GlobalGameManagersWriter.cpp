#include "Tools/DataBuilder/GlobalGameManagersWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <optional>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/GlobalGameManagersWriter.cpp"

GlobalGameManagersWriter::GlobalGameManagersWriter(const char* dataFolder)
    : m_DataFolder(dataFolder)
    , m_Managers()
{
}

bool GlobalGameManagersWriter::SetManager(int slot, Object& manager)
{
    if (slot < 0 || slot >= ManagerContext::kGlobalManagerCount || m_Managers[slot] != 0)
    {
        TRELM_ERROR_OBJECT(manager.GetInstanceID(), "globalgamemanagers: slot %d is no free global manager slot.", slot);
        return false;
    }
    if (manager.IsDerivedFrom(BuildSettings::GetTypeStatic()))
    {
        BuildSettings& settings = static_cast<BuildSettings&>(manager);
        settings.m_Version = SerializedFile::kEngineVersion;
        settings.m_AuthToken.resize(0);
    }
    m_Managers[slot] = manager.GetInstanceID();
    return true;
}

namespace
{
    // The managers' file is none of the placement's files: every object it places is external.
    constexpr int32_t kNotAPlacedFile = -1;
}

bool GlobalGameManagersWriter::Write(dynamic_array<uint8_t>& bytes, const WriteRemapper* placement) const
{
    SerializedFileWriter writer(m_DataFolder);
    std::optional<WriteReferenceScope> references;
    if (placement != nullptr)
        references.emplace(*placement, kNotAPlacedFile, writer);
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if (m_Managers[slot] == 0)
            continue;
        Object* manager = Object::IDToPointer(m_Managers[slot]);
        if (manager == nullptr)
        {
            TRELM_ERROR_OBJECT(m_Managers[slot],
                "globalgamemanagers: the manager of slot %d was destroyed before the file was written.", slot);
            return false;
        }
        if (!writer.SetNextLocalIdentifier(slot + 1) || writer.AddObject(*manager) != slot + 1)
            return false;
    }
    return writer.Write(bytes);
}
