/*
 * Keeps the accepted device records in one lazily created array and offers plug-ins a constant
 * table of three function pointers. A registration must pass the build-settings check, then drops
 * an earlier record of the same name and appends a copy; the lookup, the count and the indexed
 * access read that same array. Pointers and references handed out point into the array, so they
 * hold only until the next registration or clear. The table's other two entries ask whichever VR
 * device is current at the call.
 */
#include "Modules/VR/VRDeviceRegistry.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace
{
    dynamic_array<VRDeviceDefinition>* s_Definitions = nullptr;

    void CleanupDefinitions(void*)
    {
        ClearVRDeviceDefinitions();
    }

    RegisterRuntimeInitializeAndCleanup s_DefinitionsCleanup(nullptr, &CleanupDefinitions);

    // ASCII case-insensitive over the names' first 64 bytes (a name that fills them has no NUL).
    bool SameDeviceName(const char* a, size_t aLength, const char* b, size_t bLength)
    {
        // Equal lengths let the loop index both names by one bound, and a mere prefix such as
        // "cardboar" never matches "cardboard".
        if (aLength != bLength)
            return false;
        for (size_t i = 0; i < aLength; ++i)
        {
            const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            // Only A to Z are folded: 'C' (67) becomes 99 and equals 'c', while bytes outside that
            // range must be identical.
            if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y))
                return false;
        }
        return true;
    }

    size_t NameLength(const char* name)
    {
        return strnlen(name, VRDeviceDefinition::kNameLength);
    }

    bool IsEnabledInBuild(const char* name, size_t length)
    {
        const BuildSettings* build = GetBuildSettingsPtr();
        // Without build settings no name counts as chosen, so a registration made that early is
        // dropped, not deferred.
        if (build == nullptr)
            return false;
        for (const core::string& enabled : build->enabledVRDevices)
            if (SameDeviceName(enabled.c_str(), enabled.size(), name, length))
                return true;
        return false;
    }

    void RequestEyeTextureRecreate()
    {
        if (IVRDevice* device = GetIVRDevice())
            device->RequestEyeTextureRecreate();
    }

    bool AreSubsystemKindsCreated(uint32_t mask)
    {
        const IVRDevice* device = GetIVRDevice();
        return device != nullptr && device->HasSubsystemKinds(mask);
    }

    const VRPluginInterface kInterface = {&RegisterVRDeviceDefinition, &RequestEyeTextureRecreate, &AreSubsystemKindsCreated};
}

void RegisterVRDeviceDefinition(const VRDeviceDefinition* definition)
{
    if (definition == nullptr)
        return;
    const size_t length = NameLength(definition->deviceName);
    if (!IsEnabledInBuild(definition->deviceName, length))
        return;
    // Created by the first accepted registration; until then the pointer is null, which the
    // readers treat as an empty registry.
    if (s_Definitions == nullptr)
        s_Definitions = TRELM_NEW(dynamic_array<VRDeviceDefinition>, kMemVR)(kMemVR);
    dynamic_array<VRDeviceDefinition>& definitions = *s_Definitions;
    for (size_t i = 0; i < definitions.size(); ++i)
        if (SameDeviceName(definitions[i].deviceName, NameLength(definitions[i].deviceName), definition->deviceName, length))
        {
            // Each registration removes its older namesake, so there is at most one match and the
            // loop can stop, before the erase has made its index stale.
            definitions.erase(definitions.begin() + i);
            break;
        }
    definitions.push_back(*definition);
}

const VRDeviceDefinition* FindVRDeviceDefinition(const char* name)
{
    if (name == nullptr || s_Definitions == nullptr)
        return nullptr;
    // The full length, not one capped at the record's size, so a 65-byte name cannot match a
    // record whose name fills its 64 bytes.
    const size_t length = strlen(name);
    for (const VRDeviceDefinition& definition : *s_Definitions)
        if (SameDeviceName(definition.deviceName, NameLength(definition.deviceName), name, length))
            return &definition;
    return nullptr;
}

size_t GetVRDeviceDefinitionCount()
{
    return s_Definitions != nullptr ? s_Definitions->size() : 0;
}

const VRDeviceDefinition& GetVRDeviceDefinition(size_t index)
{
    // The index must be below GetVRDeviceDefinitionCount(), which also implies that the array
    // exists.
    return (*s_Definitions)[index];
}

void ClearVRDeviceDefinitions()
{
    // The global is emptied before the delete, so it never points at a freed array; a second call
    // does nothing, and a later registration starts a new array.
    dynamic_array<VRDeviceDefinition>* definitions = s_Definitions;
    s_Definitions = nullptr;
    if (definitions != nullptr)
        TRELM_DELETE(definitions, kMemVR);
}

void PublishVRPluginInterface()
{
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kVRPluginInterfaceGUIDHigh, kVRPluginInterfaceGUIDLow, const_cast<VRPluginInterface*>(&kInterface));
}

const VRPluginInterface& GetVRPluginInterface()
{
    return kInterface;
}
