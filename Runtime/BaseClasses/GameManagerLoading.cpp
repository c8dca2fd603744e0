/*
 * Fills the manager table from stored files through two entry points. LoadGlobalGameManagers loads
 * the start-up slots in a fixed order and stops at the first that fails. LoadGameManagerAssets
 * loads the slots chosen by a mask, then the assets listed in PreloadData, then the assets file
 * completely. Both return a message on failure and an empty string on success. Slots with no type
 * in the table are passed over.
 */
#include "Runtime/BaseClasses/GameManagerLoading.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PreloadData.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    // Global managers needed before graphics start, in load order.
    const int kStartupManagerSlots[] = {
        ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings,
        ManagerContext::kGraphicsSettings, ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager,
    };

    // An object outside the GameManager family cannot refuse its data and counts as accepted;
    // testing the type first also makes the cast valid.
    bool IsAcceptedManager(const Object& manager)
    {
        return !manager.IsDerivedFrom(GameManager::GetTypeStatic()) || static_cast<const GameManager&>(manager).IsLoadAccepted();
    }

    // A start-up slot whose class this build does not have yet is left empty; readers of the
    // slot test for null. Said once per slot and process.
    void LogSkippedManagerSlot(int slot)
    {
        static uint32_t s_LoggedSlots = 0;
        // One bit per slot: slot 5 tests and sets 32. Slots must stay below 32 for the shift to be
        // defined.
        const uint32_t bit = 1u << slot;
        if ((s_LoggedSlots & bit) != 0)
            return;
        s_LoggedSlots |= bit;
        printf_console("Skipped %s (internal index #%i): its class is not part of this build.\n", ManagerContext::GetSlotClassName(slot), slot);
    }

    Object* LoadObjectFromFile(const char* path, int64_t localIdentifier)
    {
        const int32_t instanceID = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, localIdentifier);
        return PPtrResolve::Dereference(instanceID);
    }
}

Object* LoadManagerFromFile(const char* path, int slot)
{
    // Manager objects are numbered from 1 in the file, so slot 0 is object 1 and slot 19 is object
    // 20.
    Object* object = LoadObjectFromFile(path, slot + 1);
    return object != nullptr && object->IsDerivedFrom(Object::GetTypeStatic()) ? object : nullptr;
}

core::string LoadGlobalGameManagers(const char* path)
{
    const ManagerContext& context = GetManagerSlotTable();
    for (int slot : kStartupManagerSlots)
    {
        if (context.m_ManagerTypes[slot] == nullptr)
        {
            LogSkippedManagerSlot(slot);
            continue;
        }
        // The checks below read the slot back, so they judge what readers of the table will get.
        // Managers loaded before a failure stay in place.
        SetManagerBySlot(slot, LoadManagerFromFile(path, slot));
        const Object* manager = GetManagerBySlot(slot);
        const TypeRecord* type = context.m_ManagerTypes[slot];
        if (manager == nullptr || !manager->IsDerivedFrom(type) || !IsAcceptedManager(*manager))
        {
            return Format("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.",
                ManagerContext::GetSlotClassName(slot), slot);
        }
    }
    return core::string();
}

core::string LoadGameManagerAssets(const char* managersPath, const char* assetsPath, uint32_t slotMask)
{
    const ManagerContext& context = GetManagerSlotTable();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        // The shift binds tighter than &: a mask of 5 selects slots 0 and 2. A manager that cannot
        // be loaded leaves null in its slot and raises no error here.
        if ((slotMask >> slot & 1u) != 0 && context.m_ManagerTypes[slot] != nullptr)
            SetManagerBySlot(slot, LoadManagerFromFile(managersPath, slot));
    }

    // PreloadData is expected as object 1 of the assets file; without it there is no list to load
    // from.
    Object* object = LoadObjectFromFile(assetsPath, 1);
    if (object == nullptr || !object->IsDerivedFrom(PreloadData::GetTypeStatic()))
        return core::string("PreloadData is missing. It should always be there.");
    const PreloadData* preload = static_cast<const PreloadData*>(object);

    // Collects the IDs first so that the listed objects are requested in a single call.
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    instanceIDs.reserve(preload->GetAssets().size());
    for (const PPtr<Object>& asset : preload->GetAssets())
        instanceIDs.push_back(asset.GetInstanceID());
    PersistentManager& persistentManager = GetPersistentManager();
    persistentManager.LoadObjects(instanceIDs.data(), instanceIDs.size());
    if (persistentManager.LoadFileCompletely(assetsPath) != 0)
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
