/*
 * Carries changed albedo and emission from a system's registry data into the kit.
 * SetRendererEmissiveColorFast changes a dynamic material, rebuilds the emission buffer and puts
 * the system's GUID in the apply queue; ApplyAlbedoQueue drains that queue under a time budget,
 * and ApplyAlbedo rebuilds both buffers and enqueues the command that hands them over. The command
 * carries pointers into the registry's data, not copies, so that data has to stay alive while the
 * kit uses it.
 */
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/Materials.h"
#include "Platform/Enlighten/Systems.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/KitGuid.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Threads/TickClock.h"

#include <cmath>

#define TRELM_LOG_SOURCE "./Runtime/GI/Enlighten/FastAlbedoUpdates"

int64_t ElapsedMilliseconds(uint64_t startTicks)
{
    // Rounds to the nearest whole number with halves going up, so 7.4 ms count as 7 and 7.5 ms
    // already use up a budget of 8.
    return int64_t(std::llround(TicksToMilliseconds(GetTimeSinceStartupTicks() - startTicks)));
}

bool ApplyAlbedo(EnlightenRuntimeManager& manager, const Hash128& guid)
{
    // A zero hash says that the GUID is not in the kit; the registry is then not asked and the
    // null data leads to the error below.
    const Hash128 radiosityHash = manager.FindRadiosityHash(guid);
    RadiosityData* data = radiosityHash != Hash128() ? manager.GetRegistry().FindRadiosityData(radiosityHash) : nullptr;
    HLRTManager* kit = manager.FindUpdateManager();
    if (data == nullptr || kit == nullptr)
    {
        TRELM_ERROR("Failed to apply albedo. SystemCoreData %s not found.", radiosityHash.ToString().c_str());
        return false;
    }
    Enlighten::AlbedoBuffer* albedo = data->GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* emissive = data->GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    const Enlighten::ClusterAlbedoWorkspaceMaterialData* materials = data->m_MaterialData;
    if (albedo == nullptr || emissive == nullptr || workspace == nullptr || materials == nullptr)
    {
        TRELM_ERROR("ApplyAlbedo: missing buffer... albedo:%p emissive:%p materialWS:%p materialData:%p.", static_cast<void*>(albedo), static_cast<void*>(emissive),
                    static_cast<void*>(workspace), static_cast<const void*>(materials));
        return false;
    }
    // Both buffers are rebuilt from the workspace before the command is enqueued, so the pointers
    // in it lead to current values.
    Enlighten::UpdateAlbedoBuffer(workspace, materials, albedo);
    Enlighten::UpdateEmissiveBuffer(workspace, materials, emissive);
    const Enlighten::SystemAlbedoData update = {nullptr, nullptr, albedo, emissive, nullptr, true};
    // Only enqueues: true means that the command is on its way, and the system has the buffers
    // once the kit has run it.
    kit->EnqueueCommand(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(HashToKitGuid(guid), &Enlighten::BaseSystem::SetAlbedoData, update));
    return true;
}

void ApplyAlbedoQueue(EnlightenRuntimeManager& manager, int32_t budgetMilliseconds)
{
    SortedHashArray<>& queue = manager.GetSystems().GetAlbedoApplyQueue();
    HLRTManager* kit = manager.FindUpdateManager();
    // Leaving here on an empty queue also keeps the mark at the end from being sent in frames that
    // had nothing to apply.
    if (queue.empty() || kit == nullptr)
        return;
    const uint64_t start = GetTimeSinceStartupTicks();
    // Entries before next failed this frame and stay queued for the next one; the walk goes on
    // past them so that one system whose data is gone cannot hold back every other system.
    // They keep the lowest keys, so removing a later entry leaves them where they are.
    size_t next = 0;
    while (next < queue.size())
    {
        queue.Sort();
        // On success next stays, because the following entry moves into its place. With A, B, C
        // where A fails: next becomes 1, B is applied and removed, C is now at 1, and A still
        // waits at 0.
        if (ApplyAlbedo(manager, queue[next]))
            queue.RemoveAt(next);
        else
        {
            TRELM_ERROR("Failed to issue albedo update.");
            ++next;
        }
        // Checked after the entry, so even a budget of 0 handles one entry in each call.
        if (ElapsedMilliseconds(start) >= budgetMilliseconds)
            break;
    }
    // Sent only by the run that takes the last entry out; an entry that failed and stays queued
    // holds it back.
    if (queue.empty())
        kit->EnqueueMarkAllForUpdate();
}

bool SetRendererEmissiveColorFast(EnlightenRuntimeManager& manager, int32_t rendererInstanceID, const ColorRGBAf& color)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* entry = mapping.GetRendererInformation(rendererInstanceID);
    // The id is an index into the mapping's systems; a negative one or one past the end means the
    // renderer belongs to no system.
    if (entry == nullptr || entry->systemId < 0 || size_t(entry->systemId) >= mapping.m_Systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping.m_Systems[entry->systemId];
    RadiosityData* data = manager.GetRegistry().FindRadiosityData(system.radiositySystemHash);
    if (data == nullptr)
        return false;
    Enlighten::DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    const uint8_t* emission = data->GetEmissionTextureData();
    Enlighten::EmissiveBuffer* buffer = data->GetEmissiveBuffer();
    const Enlighten::ClusterAlbedoWorkspaceMaterialData* materials = data->m_MaterialData;
    int32_t width = 0, height = 0;
    // Everything is checked before the first change, so a false up to here leaves the workspace
    // and the buffer as they were.
    if (workspace == nullptr || emission == nullptr || buffer == nullptr || materials == nullptr || !data->GetAlbedoTextureSize(width, height))
        return false;

    // A gamma value of 0.5 becomes about 0.214; alpha is passed on as it is.
    const Enlighten::Rgba linear = {GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a};
    const uint32_t lookupSize = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(materials);
    // Asks for 16 bytes when the size is 0, so that null can only mean a failed allocation.
    void* lookup = GEO_ALIGNED_MALLOC(lookupSize > 0 ? lookupSize : 16, 16, "Enlighten::CalcMaterialGuidsLookupWorkspaceSize(radData->materialData) 16");
    if (lookup == nullptr)
        return false;
    const Geo::GeoGuid material = HashToKitGuid(entry->instanceHash);
    const Geo::GeoGuid any = Geo::GeoGuid::Make(~uint64_t(0), ~uint64_t(0));
    // The emission has to be made dynamic before a colour can be set, and the && skips the second
    // call when the first fails. Both share the lookup memory, which is freed before the result is
    // looked at so that no return leaks it.
    const bool set = Enlighten::InitialiseMaterialEmissiveAsDynamic(workspace, materials, material, &any, &any, lookup)
        && Enlighten::SetMaterialEmissiveColour(workspace, materials, material, &any, &any, linear, lookup);
    GEO_ALIGNED_FREE(lookup, "emissiveWorkspaceMemory");
    if (!set)
        return false;
    // The row pitch is 8 bytes a texel, four half floats: a width of 4 gives 32 bytes.
    const Enlighten::TextureImage image = {emission, width, height, width * 8};
    if (!Enlighten::InitialiseEmissiveBufferFromTexture(workspace, materials, image, 1.0f, buffer))
        return false;
    // The queue holds kit GUIDs, hence the input hash here, while the data above was found by the
    // radiosity hash. ApplyAlbedo maps the one back to the other.
    manager.GetSystems().GetAlbedoApplyQueue().Add(system.inputSystemHash);
    return true;
}
