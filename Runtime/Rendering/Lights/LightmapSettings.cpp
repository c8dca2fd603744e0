/*
 * Stores a scene's baked lighting and keeps the per-lightmap texture IDs that draws bind by index.
 * The GI settings, lightmap mode and ID tables sit in a reference-counted record: a writer calls
 * UnshareData, which copies the record while a snapshot still holds it, and then writes to the
 * settings' own. Loading runs Transfer, which reads the fields, converts older versions and
 * empties the lightmap ID table, and then AwakeFromLoad, which fills that table. Appending,
 * removing and copying lightmaps end in the same rebuild. The free functions near the end answer
 * realtime GI questions from a GISettings record and the active render pipeline.
 */
#include "Runtime/Rendering/Lights/LightmapSettings.h"

#include "Runtime/Rendering/Probes/LightProbes.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettingsManager/LightmapSettingsManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Image/TextureDecodeValues.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/Hash128SerializeTraits.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include "Runtime/Logging/LogTiers.h"

#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/Graphics/LightmapSettings"

TRELM_IMPLEMENT_OBJECT_CLASS(LightmapSettings)

namespace
{
    // The settings' manager across scene loads lives as long as the runtime's statics. Kept in
    // this file so that linking the settings links it.
    RegisterRuntimeInitializeAndCleanup s_ManagerNode([](void*) { LightmapSettingsManager::Initialize(); }, [](void*) { LightmapSettingsManager::Cleanup(); }, 0);
}

// The copy starts with a count of 1, for its maker alone, whatever the source's count is. The
// members are listed by hand because an atomic can't be copied, so a field added to the record
// must be added here too, or each unshare would put it back to its default.
SharedLightmapSettingsData::SharedLightmapSettingsData(const SharedLightmapSettingsData& other)
    : refCount(1)
    , giModeCode(other.giModeCode)
    , m_LightmapsMode(other.m_LightmapsMode)
    , hasShadowMasks(other.hasShadowMasks)
    , lightmapTextureIDs(other.lightmapTextureIDs)
    , dynamicLightmapTextureIDs(other.dynamicLightmapTextureIDs)
    , m_GISettings(other.m_GISettings)
{
}

void SharedLightmapSettingsData::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_release) == 1)
    {
        // The release decrement publishes what each holder did with the record, and this fence
        // lets the last holder see all of it before the delete. Without the pair, the tables could
        // be freed while another thread's reads are still unordered against it.
        std::atomic_thread_fence(std::memory_order_acquire);
        SharedLightmapSettingsData* self = this;
        TRELM_DELETE(self, kMemDefault);
    }
}

template<class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    // A local copy lets a write store something other than the value in memory: with mode 1 and
    // baked lightmaps off, 0 is stored while m_EnvironmentLightingMode stays 1. A read has to copy
    // the local back.
    uint32_t environment = m_EnvironmentLightingMode;
    // A baked environment without baked lightmaps is stored as realtime.
    if constexpr (TransferFunction::kIsWriting)
        if (environment == 1 && !m_EnableBakedLightmaps)
            environment = 0;
    transfer.Transfer(environment, "m_EnvironmentLightingMode");
    if constexpr (TransferFunction::kIsReading)
        m_EnvironmentLightingMode = environment;
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Absent: realtime; true realtime, false baked. Read twice with opposite defaults:
            // an absent field keeps each default.
            bool readFalse = false, readTrue = true;
            transfer.Transfer(readFalse, "m_DynamicEnv");
            transfer.Transfer(readTrue, "m_DynamicEnv");
            // A stored true reads as true and true, giving mode 0; a stored false as false and
            // false, giving mode 1. An absent field leaves false and true, which differ, so the
            // mode is 0.
            const bool present = readFalse == readTrue;
            m_EnvironmentLightingMode = present && !readTrue ? 1u : 0u;
        }
    }
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_DirLightmap, "m_DirLightmap");
    transfer.Transfer(m_ShadowMask, "m_ShadowMask");
    // Version 1 kept the directional texture under another name. The read goes into the same
    // member, after the current name has been tried.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        if (transfer.IsVersionSmallerOrEqual(1))
            transfer.Transfer(m_DirLightmap, "m_IndirectLightmap");
}

template<class TransferFunction>
void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}

template<class TransferFunction>
void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererIndex, "rendererIndex");
    transfer.Transfer(rendererSize, "rendererSize");
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    transfer.Transfer(inputSystemHash, "inputSystemHash");
    transfer.Transfer(radiositySystemHash, "radiositySystemHash");
}

template<class TransferFunction>
void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    transfer.Transfer(atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}

template<class TransferFunction>
void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}

// Only the five arrays are stored. The scene ranges and the renderer index are not, so the index
// is rebuilt after a read. The order of the fields and the alignment after each array are part of
// the stored layout; changing either breaks the plain stream reader on existing data.
template<class TransferFunction>
void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Align();
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Align();
    transfer.Transfer(m_Probesets, "m_Probesets");
    transfer.Align();
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Align();
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    transfer.Align();
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerFromContext(ManagerContext::kLightmapSettings));
}

void LightmapSettings::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<LightmapSettings>("LightmapSettings", "", module, kClassID));
}

// The record is made at once with a count of 1, which is the settings' own reference. The
// shadow-mask switch lives outside the record, so snapshots don't carry it.
LightmapSettings::LightmapSettings(MemLabelId label)
    : LevelGameManager(label)
    , m_SharedData(TRELM_NEW(SharedLightmapSettingsData, kMemDefault)())
    , m_LightProbes()
    , m_Lightmaps(label)
    , m_LightmapSceneRanges(label)
    , m_UseShadowmask(true)
{
}

// Drops only the settings' own reference. A snapshot taken earlier keeps the record alive until
// its holder calls Release.
LightmapSettings::~LightmapSettings()
{
    ReleaseSharedData();
}

SharedLightmapSettingsData& LightmapSettings::GetOrCreateSharedLightingData()
{
    if (m_SharedData == nullptr)
        m_SharedData = TRELM_NEW(SharedLightmapSettingsData, kMemDefault)();
    return *m_SharedData;
}

// The caller owns the added reference and has to call Release on the record itself, not
// ReleaseSharedData, which gives up the settings' reference.
SharedLightmapSettingsData* LightmapSettings::AcquireSharedData()
{
    SharedLightmapSettingsData& data = GetOrCreateSharedLightingData();
    data.AddRef();
    return &data;
}

void LightmapSettings::ReleaseSharedData()
{
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    m_SharedData = nullptr;
}

void LightmapSettings::UnshareData()
{
    // A count of 1 means that only the settings hold the record, so it can be written in place.
    // The acquire load pairs with the release decrement in Release: a job's last reads of the
    // record come before the writes that follow here.
    if (m_SharedData == nullptr || m_SharedData->refCount.load(std::memory_order_acquire) == 1)
        return;
    // The copy is made before the old reference is dropped, because the other holder may let go in
    // between and the Release below would then free the source.
    SharedLightmapSettingsData* copy = TRELM_NEW(SharedLightmapSettingsData, kMemDefault)(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

// The reference is good for immediate writes only. If it is kept across a later AcquireSharedData,
// writing through it changes the record that the new snapshot holds, since the unshare happens
// here and not at the write.
GISettings& LightmapSettings::GetGISettingsForWriting()
{
    UnshareData();
    return GetOrCreateSharedLightingData().m_GISettings;
}

void LightmapSettings::Reset()
{
    Super::Reset();
    m_UseShadowmask = true;
    // Only the GI settings go back to their defaults. The unshare copies the rest of the record,
    // so the lightmap mode and both ID tables survive a reset.
    UnshareData();
    GetOrCreateSharedLightingData().m_GISettings = GISettings();
}

void LightmapSettings::FixUpAfterTransfer()
{
    SharedLightmapSettingsData& data = GetOrCreateSharedLightingData();
    if (data.giModeCode == 2)
    {
        data.giModeCode = 1;
        data.m_GISettings.m_EnableBakedLightmaps = true;
        data.m_GISettings.m_EnableRealtimeLightmaps = false;
    }
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    // The fields below are read straight into the record, so it must be exclusive before the first
    // of them; otherwise a load would change a snapshot that a job is reading.
    if constexpr (TransferFunction::kIsReading)
        UnshareData();
    Super::Transfer(transfer);
    transfer.SetVersion(11);
    SharedLightmapSettingsData& data = GetOrCreateSharedLightingData();
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Align();
    transfer.Transfer(data.m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(data.m_GISettings, "m_GISettings");
    transfer.Transfer(m_UseShadowmask, "m_UseShadowmask");
    // Conversions run from the stored version and may stack: version 1 passes through all of them.
    // Only the checked reader has them, as it can look up fields by name; the plain stream reader
    // takes the bytes to be in the current layout.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(3))
            data.m_LightmapsMode = 1;
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            data.giModeCode = 1;
            data.m_GISettings.m_EnableBakedLightmaps = true;
            data.m_GISettings.m_EnableRealtimeLightmaps = false;
        }
        // Modes from 2 up are folded into 1, so a stored 3 in version 8 becomes 1, while 0 stays
        // 0. From version 9 on the stored mode is taken as it is.
        if (transfer.IsVersionSmallerOrEqual(8) && data.m_LightmapsMode >= 2)
            data.m_LightmapsMode = 1;
        if (transfer.IsVersionSmallerOrEqual(9))
        {
            int32_t shadowMaskMode = 0;
            transfer.Transfer(shadowMaskMode, "m_ShadowMaskMode");
            m_UseShadowmask = shadowMaskMode > 0;
        }
        // Must come after the version 9 conversion: data of version 9 or older may hold both the
        // mode and the bool, and the bool wins. If the bool is absent, the value derived from the
        // mode stays.
        if (transfer.IsVersionSmallerOrEqual(10))
            transfer.Transfer(m_UseShadowmask, "m_UseShadowMask");
    }
    // The ID tables are built by AwakeFromLoad, once the textures can be resolved.
    if constexpr (TransferFunction::kIsReading)
    {
        // Old IDs would describe the previous lightmaps. The table and the flag are emptied
        // together, so that between the read and the awake call the record claims neither textures
        // nor shadow masks.
        data.lightmapTextureIDs.clear();
        data.hasShadowMasks = false;
        m_EnlightenSceneMapping.RebuildRendererIndex();
    }
    FixUpAfterTransfer();
}
TRELM_IMPLEMENT_SERIALIZE(LightmapSettings)

void LightmapSettings::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    RebuildLightmapTextureIDs();
}

uint32_t GetTextureIDOrDefault(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

// Each lightmap i owns entries i * 3 to i * 3 + 2, so lightmap 2 has its colour, directional and
// shadow-mask IDs at 6, 7 and 8. Any change to m_Lightmaps must be followed by this call, or the
// indices used by draws no longer match the table.
void LightmapSettings::RebuildLightmapTextureIDs()
{
    UnshareData();
    SharedLightmapSettingsData& data = GetOrCreateSharedLightingData();
    data.lightmapTextureIDs.clear_dealloc();
    data.lightmapTextureIDs.resize_zeroed(m_Lightmaps.size() * 3);
    bool hasShadowMasks = false;
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const LightmapData& lightmap = m_Lightmaps[i];
        const Texture2D* shadowMask = lightmap.m_ShadowMask;
        data.lightmapTextureIDs[i * 3 + 0] = GetTextureIDOrDefault(lightmap.m_Lightmap);
        data.lightmapTextureIDs[i * 3 + 1] = GetTextureIDOrDefault(lightmap.m_DirLightmap);
        data.lightmapTextureIDs[i * 3 + 2] = GetTextureIDOrDefault(shadowMask);
        // Tests the resolved texture: a shadow mask reference that resolves to null puts the black
        // ID in the table and does not raise the flag.
        hasShadowMasks |= shadowMask != nullptr;
    }
    data.hasShadowMasks = hasShadowMasks;
}

void LightmapSettings::SetDynamicLightmapTextureIDs(const uint32_t* textureIDs, uint32_t count)
{
    UnshareData();
    SharedLightmapSettingsData& data = GetOrCreateSharedLightingData();
    data.dynamicLightmapTextureIDs.clear_dealloc();
    // Count is in triples, so 2 reads six IDs; it is widened before the multiplication so that the
    // product can't wrap in 32 bits. With 0 the pointer isn't touched and may be null.
    if (count != 0)
        data.dynamicLightmapTextureIDs.insert(data.dynamicLightmapTextureIDs.end(), textureIDs, textureIDs + size_t(count) * 3);
}

bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    const int32_t count = int32_t(lightmaps.size());
    if (count <= 0)
        return true;
    // Checked in 64 bits and before anything is modified. With 65000 lightmaps present, 533 more
    // reach the limit of 65533 exactly and are accepted, and 534 are refused.
    if (int64_t(m_Lightmaps.size()) + count > kMaxLightmaps)
    {
        TRELM_ERROR("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", count, kMaxLightmaps);
        return false;
    }
    const int32_t first = int32_t(m_Lightmaps.size());
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.end());
    m_LightmapSceneRanges.push_back({ sceneHandle, first, count, 0, 0 });
    RebuildLightmapTextureIDs();
    return true;
}

LightmapIndexShift LightmapSettings::RemoveSceneLightmaps(int32_t sceneHandle)
{
    size_t index = 0;
    while (index < m_LightmapSceneRanges.size() && m_LightmapSceneRanges[index].sceneHandle != sceneHandle)
        ++index;
    if (index == m_LightmapSceneRanges.size())
        return LightmapIndexShift();
    const LightmapSceneRange range = m_LightmapSceneRanges[index];
    // The stored range is clamped to the lightmaps that exist, so a negative or too large range
    // erases less instead of reaching outside the array. What follows uses the clamped count.
    const size_t first = std::min<size_t>(size_t(std::max(range.firstA, 0)), m_Lightmaps.size());
    const size_t count = std::min<size_t>(size_t(std::max(range.countA, 0)), m_Lightmaps.size() - first);
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + first + count);
    const bool wasLast = index + 1 == m_LightmapSceneRanges.size();
    m_LightmapSceneRanges.erase(m_LightmapSceneRanges.begin() + index);
    // Later scenes' lightmaps have moved down by the erased count, and their ranges have to
    // follow, or their own removal would cut out the wrong entries.
    for (size_t i = index; i < m_LightmapSceneRanges.size(); ++i)
        m_LightmapSceneRanges[i].firstA -= int32_t(count);
    RebuildLightmapTextureIDs();
    if (wasLast)
        return LightmapIndexShift();
    // The threshold is the first index after the gap as it was before the removal. With scenes of
    // 2, 3 and 4 lightmaps, removing the second gives threshold 5 and shift -3, so old index 5
    // becomes 2. Removing the last scene moves nothing and returns the default shift.
    return LightmapIndexShift{ uint32_t(first + count), -int32_t(count) };
}

void LightmapSettings::ResetSceneRanges(int32_t sceneHandle)
{
    m_EnlightenSceneMapping.m_SceneRanges.clear();
    m_EnlightenSceneMapping.InitializeSceneRange(sceneHandle);
    if (!m_Lightmaps.empty())
    {
        m_LightmapSceneRanges.clear();
        m_LightmapSceneRanges.push_back({ sceneHandle, 0, int32_t(m_Lightmaps.size()), 0, 0 });
    }
}

void LightmapSettings::CopyFrom(LightmapSettings& other)
{
    if (&other == this)
        return;
    m_LightProbes = other.m_LightProbes;
    m_Lightmaps.assign(other.m_Lightmaps);
    m_LightmapSceneRanges.assign(other.m_LightmapSceneRanges);
    EnlightenSceneMapping& mapping = m_EnlightenSceneMapping;
    const EnlightenSceneMapping& from = other.m_EnlightenSceneMapping;
    mapping.m_Renderers.assign(from.m_Renderers);
    mapping.m_Systems.assign(from.m_Systems);
    mapping.m_Probesets.assign(from.m_Probesets);
    mapping.m_SystemAtlases.assign(from.m_SystemAtlases);
    mapping.m_TerrainChunks.assign(from.m_TerrainChunks);
    mapping.m_SceneRanges.assign(from.m_SceneRanges);
    // The renderer index is copied along with the renderers it was built from, so lookups work
    // here without a rebuild.
    mapping.m_RendererIndex.assign(from.m_RendererIndex);
    RebuildLightmapTextureIDs();
    const dynamic_array<uint32_t>& dynamicIDs = other.GetOrCreateSharedLightingData().dynamicLightmapTextureIDs;
    // The dynamic table belongs to the record and isn't derived from the lightmaps, so it is
    // handed over separately, its size turned back into triples: six IDs give a count of 2.
    SetDynamicLightmapTextureIDs(dynamicIDs.data(), uint32_t(dynamicIDs.size() / 3));
}

Vector4f LightmapSettings::GetLightmapDecodeValues()
{
    // The first lightmap stands for all of them. No lightmaps, or a first one whose colour texture
    // doesn't resolve, gives the decode values of format 0.
    const Texture2D* texture = m_Lightmaps.empty() ? nullptr : static_cast<Texture2D*>(m_Lightmaps[0].m_Lightmap);
    if (texture == nullptr)
        return GetTextureDecodeValues(0, false);
    return GetTextureDecodeValues(texture->GetLightmapFormat(), texture->GetActiveTextureColorSpace() != 0);
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    m_LightProbes = PPtr<LightProbes>(probes);
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes;
}

bool LightmapSettings::HasLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() > 0;
}

bool LightmapSettings::HasLightProbeExtraData() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && !probes->GetBakedLightOcclusion().empty();
}

bool UsesRGB9E5RealtimeLightmaps()
{
    return GetGraphicsCaps().IsFormatSupported(kFormatRGB9E5_UFloat, kFormatUsageSample);
}

Vector4f GetRealtimeLightmapDecodeValues()
{
    const float gamma = GetActiveColorSpaceOrNone() == ColorSpace::Gamma ? 1.0f / 2.2f : 1.0f;
    return Vector4f(UsesRGB9E5RealtimeLightmaps() ? 1.0f : 5.0f, gamma, 0.0f, 0.0f);
}

// The unshare happens inside this call, so fetch the pointer anew for each batch of writes instead
// of keeping it.
GISettings* GetWritableGISettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetGISettingsForWriting() : nullptr;
}

namespace LightmapSettingsDetail
{
    constexpr int32_t kLightmapBakeTypeRealtime = 4;

    bool IsLightmapBakeTypeSupported(int32_t bakeType)
    {
        ScriptingMethodPtr method = GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kSupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef);
        // No script render pipeline: the built-in one supports every bake type.
        if (method == nullptr || Scripting::IsPlaceholderMethod(method))
            return true;
        // A script exception is logged and leaves the answer as it was: no.
        bool supported = false;
        Invoke_SupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef(bakeType, &supported, nullptr);
        return supported;
    }
}

bool IsRealtimeGIEnabled(const GISettings& settings)
{
    // The pipeline is asked first, so a script call may run even when realtime lightmaps are off
    // in the record.
    return LightmapSettingsDetail::IsLightmapBakeTypeSupported(LightmapSettingsDetail::kLightmapBakeTypeRealtime) && settings.m_EnableRealtimeLightmaps;
}

bool IsRealtimeEnvironmentLightingInUse(const GISettings& settings)
{
    // With realtime GI on, mode 1 still counts as realtime when baked lightmaps are off. This
    // matches the stored form, which turns that combination into mode 0.
    return IsRealtimeGIEnabled(settings) && (settings.m_EnvironmentLightingMode == 0 || !settings.m_EnableBakedLightmaps);
}
