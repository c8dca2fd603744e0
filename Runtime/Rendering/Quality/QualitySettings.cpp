/*
 * Holds the list of quality levels and the index of the current one, reads and repairs their
 * stored form, and pushes the current level's values out to other systems. Loading runs in order:
 * Transfer fills the list and converts older layouts, then AwakeFromLoad picks the index, letting
 * a saved preference override the stored one, and calls ApplySettings. That method reaches other
 * systems only through a file-wide table of function pointers, whose entries may be null. The free
 * functions at the end read the current level and have an answer ready when there is no manager or
 * no level.
 */
#include "Runtime/Rendering/Quality/QualitySettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

TRELM_IMPLEMENT_OBJECT_CLASS(QualitySettings)

namespace
{
    // Shared by the whole program. ApplySettings tests each entry before calling it, so a system
    // that has not installed its function is simply skipped.
    QualitySettingsAppliers s_Appliers;

    // The built-in table's columns, "Very Low" to "Ultra".
    struct LevelColumn
    {
        const char* name;
        int32_t pixelLightCount, shadows, shadowResolution, shadowCascades;
        float shadowDistance;
        int32_t shadowmaskMode, skinWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
        bool softParticles, softVegetation, realtimeReflectionProbes, billboardsFaceCameraPosition;
        float lodBias;
        int32_t particleRaycastBudget;
    };
    // Row positions matter elsewhere: CheckConsistency takes row 3, Reset selects row 5, and
    // version conversion pairs the rows one to one with kOldLevelNames.
    const LevelColumn kBuiltinLevels[6] = {
        { "Very Low", 0, 0, 0, 1, 15.0f, 0, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4 },
        { "Low", 0, 0, 0, 1, 20.0f, 0, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16 },
        { "Medium", 1, 1, 0, 1, 20.0f, 0, 2, 0, 1, 0, 1, false, false, false, false, 0.7f, 64 },
        { "High", 2, 2, 1, 2, 40.0f, 1, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256 },
        { "Very High", 3, 2, 2, 2, 70.0f, 1, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024 },
        { "Ultra", 4, 2, 2, 4, 150.0f, 1, 255, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096 },
    };
    // Field names under which old files stored each level, in the same order as the table above:
    // "Fastest" is read into "Very Low", "Fantastic" into "Ultra". Changing a string would make
    // that stored level unfindable.
    const char* const kOldLevelNames[6] = { "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic" };

    // The index must be 0 to 5, as it is not checked. Settings without a column in the table, such
    // as the cascade splits and the streaming values, keep what the QualitySetting constructor
    // gives them.
    QualitySetting MakeBuiltinLevel(int index)
    {
        const LevelColumn& c = kBuiltinLevels[index];
        QualitySetting level;
        level.name = c.name;
        level.pixelLightCount = c.pixelLightCount;
        level.shadows = c.shadows;
        level.shadowResolution = c.shadowResolution;
        level.shadowCascades = c.shadowCascades;
        level.shadowDistance = c.shadowDistance;
        level.shadowmaskMode = c.shadowmaskMode;
        level.skinWeights = c.skinWeights;
        level.textureQuality = c.textureQuality;
        level.anisotropicTextures = c.anisotropicTextures;
        level.antiAliasing = c.antiAliasing;
        level.vSyncCount = c.vSyncCount;
        level.softParticles = c.softParticles;
        level.softVegetation = c.softVegetation;
        level.realtimeReflectionProbes = c.realtimeReflectionProbes;
        level.billboardsFaceCameraPosition = c.billboardsFaceCameraPosition;
        level.lodBias = c.lodBias;
        level.particleRaycastBudget = c.particleRaycastBudget;
        return level;
    }

    // The level list read element by element over the levels already there: a safe read keeps
    // what a stored level lacks (the stream read replaces the list, as it stores every field).
    struct LevelsReadInPlace
    {
        typedef QualitySetting value_type;
        dynamic_array<QualitySetting>& levels;

        static const char* GetTypeString() { return "vector"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.TransferSTLStyleArray(*this); }
        // Does nothing, because emptying the list here would throw away the values that fields
        // missing from the stored data fall back on.
        void clear() {}
        void resize_initialized(size_t count) { levels.resize_initialized(count); }
        size_t size() const { return levels.size(); }
        QualitySetting* data() { return levels.data(); }
        QualitySetting* begin() { return levels.begin(); }
        QualitySetting* end() { return levels.end(); }
    };

    // Index 9 of 6 levels becomes 5 and -1 becomes 0. An empty list is handled apart, since
    // std::clamp with an upper bound of -1 below its lower bound of 0 is undefined. The 0 returned
    // then names no level, so callers still have to check for an empty list.
    int ClampIndex(int index, size_t count)
    {
        return count == 0 ? 0 : std::clamp(index, 0, int(count) - 1);
    }
}

// Replaces the whole table, so entries left null in the argument are lost. To change one entry,
// copy the current table, edit it and set it again. Nothing is applied until the next
// ApplySettings.
void SetQualitySettingsAppliers(const QualitySettingsAppliers& appliers)
{
    s_Appliers = appliers;
}

const QualitySettingsAppliers& GetQualitySettingsAppliers()
{
    return s_Appliers;
}

// The four-cascade splits are 1/15, 3/15 and 7/15, so the stretches between them double: 1/15,
// 2/15, 4/15, with 8/15 left for the last.
QualitySetting::QualitySetting()
    : name("Very Low")
    , shadowCascade4Split(0.06666667f, 0.2f, 0.46666667f)
{
}

// The order of the calls, including each Align, is the stored layout, so moving a line changes
// what existing stream data means. The branches for older names and versions are compiled only for
// the safe read.
template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split");
    transfer.Transfer(shadowmaskMode, "shadowmaskMode");
    constexpr bool kSafeRead = std::is_same_v<TransferFunction, SafeBinaryRead>;
    // Kept so that data with neither the current nor the older field name leaves the level's value
    // as it was.
    const int32_t skinWeightsBefore = skinWeights;
    if constexpr (kSafeRead)
        skinWeights = INT32_MIN;  // marks "not read"
    transfer.Transfer(skinWeights, "skinWeights");
    if constexpr (kSafeRead)
    {
        // The marker is still there, so no "skinWeights" was found. The earlier value goes back
        // first, then the older name gets its turn: a stored "blendWeights" of 2 ends up as
        // skinWeights 2.
        if (skinWeights == INT32_MIN)
        {
            skinWeights = skinWeightsBefore;
            transfer.Transfer(skinWeights, "blendWeights");
        }
    }
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation");
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(streamingMipmapsActive, "streamingMipmapsActive");
    transfer.Transfer(streamingMipmapsAddAllCameras, "streamingMipmapsAddAllCameras");
    transfer.Align();
    transfer.Transfer(streamingMipmapsMemoryBudget, "streamingMipmapsMemoryBudget");
    transfer.Transfer(streamingMipmapsRenderersPerFrame, "streamingMipmapsRenderersPerFrame");
    transfer.Transfer(streamingMipmapsMaxLevelReduction, "streamingMipmapsMaxLevelReduction");
    transfer.Transfer(streamingMipmapsMaxFileIORequests, "streamingMipmapsMaxFileIORequests");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Transfer(asyncUploadPersistentBuffer, "asyncUploadPersistentBuffer");
    transfer.Align();
    transfer.Transfer(resolutionScalingFixedDPIFactor, "resolutionScalingFixedDPIFactor");
    transfer.Align();
    if constexpr (kSafeRead)
    {
        // Version 1 stored a switch where later versions store a count. True becomes 1 and false
        // becomes 0; a missing switch also gives 0, replacing whatever vSyncCount held.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}

// Brings each value listed here into its accepted range or onto its nearest accepted step. It
// works on this level alone and applies nothing.
void QualitySetting::Clamp()
{
    pixelLightCount = std::max(pixelLightCount, int32_t(0));
    shadows = std::clamp(shadows, int32_t(0), int32_t(2));
    shadowResolution = std::clamp(shadowResolution, int32_t(0), int32_t(3));
    shadowProjection = shadowProjection > 0 ? 1 : 0;
    // Leaves only 1, 2 or 4 cascades: 0 becomes 1, 3 goes down to 2, and 7 goes down to 4.
    if (shadowCascades <= 0)
        shadowCascades = 1;
    else if (shadowCascades == 3)
        shadowCascades = 2;
    else if (shadowCascades >= 5)
        shadowCascades = 4;
    // Rounds down to 0, 2, 4 or 8 samples: 1 becomes 0, 3 becomes 2, 6 becomes 4 and 16 becomes 8.
    antiAliasing = antiAliasing <= 1 ? 0 : antiAliasing <= 3 ? 2 : antiAliasing <= 7 ? 4 : 8;
    shadowDistance = shadowDistance < 0.0f ? 0.0f : shadowDistance;
    shadowNearPlaneOffset = shadowNearPlaneOffset < 0.0f ? 0.0f : shadowNearPlaneOffset;
    // Rounds up instead: 1 and 2 stay, 3 becomes 4, and anything above 4 becomes 255, the value of
    // the "Ultra" row.
    skinWeights = skinWeights <= 0 ? 0 : skinWeights <= 2 ? skinWeights : skinWeights <= 4 ? 4 : 255;
    textureQuality = std::clamp(textureQuality, int32_t(0), int32_t(10));
    anisotropicTextures = std::clamp(anisotropicTextures, int32_t(0), int32_t(2));
    vSyncCount = std::clamp(vSyncCount, int32_t(0), int32_t(4));
    // The comparison is written so that NaN fails it and takes the 0.01 branch; std::max with
    // lodBias as its first argument would let NaN through.
    lodBias = lodBias > 0.01f ? lodBias : 0.01f;  // NaN too
    maximumLODLevel = std::clamp(maximumLODLevel, int32_t(0), int32_t(7));
    if (streamingMipmapsMemoryBudget < 0.0f)
        streamingMipmapsMemoryBudget = 0.0f;
    else if (streamingMipmapsMemoryBudget > 4096.0f)
        streamingMipmapsMemoryBudget = 4096.0f;
    streamingMipmapsRenderersPerFrame = std::max(streamingMipmapsRenderersPerFrame, int32_t(1));
    streamingMipmapsMaxLevelReduction = std::clamp(streamingMipmapsMaxLevelReduction, int32_t(1), int32_t(7));
    streamingMipmapsMaxFileIORequests = std::max(streamingMipmapsMaxFileIORequests, int32_t(1));
}

// For callers that know the manager exists: the pointer is dereferenced without a check. Code that
// may run without one uses GetQualitySettingsPtr and tests for null.
QualitySettings& GetQualitySettings()
{
    return *GetQualitySettingsPtr();
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

void QualitySettings::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<QualitySettings>("QualitySettings", "", module, kClassID));
}

void QualitySettings::BuildDefaultLevels(dynamic_array<QualitySetting>& levels)
{
    levels.clear();
    for (int i = 0; i < 6; ++i)
        levels.push_back(MakeBuiltinLevel(i));
}

// A new object has no levels, and index 0 points at nothing until Reset, a read or
// CheckConsistency fills the list. That is why the accessors in this file test for an empty list.
QualitySettings::QualitySettings(MemLabelId label)
    : GlobalGameManager(label)
    , m_QualitySettings(label)
    , m_StrippedMaximumLODLevel(0)
    , m_CurrentQuality(0)
{
}

QualitySettings::~QualitySettings() = default;

void QualitySettings::Reset()
{
    Super::Reset();
    BuildDefaultLevels(m_QualitySettings);
    // Selects "Ultra", the last of the six levels just built.
    m_CurrentQuality = 5;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // An empty list gets one level, "High", and the clamp at the end then brings the index to 0.
    // The index comes last because its range depends on the final size.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeBuiltinLevel(3));
    for (QualitySetting& level : m_QualitySettings)
        level.Clamp();
    m_CurrentQuality = ClampIndex(m_CurrentQuality, m_QualitySettings.size());
}

void QualitySettings::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    if (m_QualitySettings.empty())
        CheckConsistency();
    const PlatformText key{ kPreferenceKey, std::strlen(kPreferenceKey) };
    // The stored index serves as the default when no preference is saved. The result is clamped
    // because a saved preference may come from a longer list: 5 with three levels left becomes 2.
    m_CurrentQuality = ClampIndex(PlatformGetPreferenceInt(key, m_CurrentQuality), m_QualitySettings.size());
    // There is no previous level on load, so the display settings are not reapplied here.
    ApplySettings(-1, false);
}

// Sends the current level's values to the installed functions. The index in previous matters only
// with compare set, and only for deciding whether the display settings need reapplying; the other
// values are sent either way.
void QualitySettings::ApplySettings(int previous, bool compare)
{
    if (m_QualitySettings.empty())
        return;
    // The values are taken before the appliers run: what they call may change the levels.
    const QualitySetting level = GetCurrent();
    // A previous index outside the list counts as no previous level, which also keeps the lookups
    // below in bounds.
    const bool hasPrevious = compare && previous >= 0 && size_t(previous) < m_QualitySettings.size();
    // Worked out before any applier can alter the list. From "High" to "Very High" antiAliasing
    // goes from 0 to 2, so this is true; from "Very High" to "Ultra" both values are equal and it
    // is false.
    const bool displayChanged = hasPrevious && (m_QualitySettings[size_t(previous)].antiAliasing != level.antiAliasing ||
                                                m_QualitySettings[size_t(previous)].vSyncCount != level.vSyncCount);
    const int32_t strippedMaximumLOD = m_StrippedMaximumLODLevel;
    if (s_Appliers.setAnisotropicFiltering != nullptr)
        s_Appliers.setAnisotropicFiltering(level.anisotropicTextures);
    if (s_Appliers.setMasterTextureLimit != nullptr)
        s_Appliers.setMasterTextureLimit(level.textureQuality, true);
    if (s_Appliers.setLODBias != nullptr)
        s_Appliers.setLODBias(level.lodBias);
    int maximumLOD = level.maximumLODLevel;
    // The stripped level raises the limit only while the world is playing: with 0 in the level and
    // 2 stripped, 2 is sent in play and 0 otherwise.
    if (Object::IsWorldPlaying())
        maximumLOD = std::max(maximumLOD, int(strippedMaximumLOD));
    if (s_Appliers.setMaximumLODLevel != nullptr)
        s_Appliers.setMaximumLODLevel(maximumLOD);
    if (s_Appliers.setSkinWeights != nullptr)
        s_Appliers.setSkinWeights(level.skinWeights);
    if (s_Appliers.setStreamingActive != nullptr)
        s_Appliers.setStreamingActive(level.streamingMipmapsActive);
    if (s_Appliers.setStreamingMemoryBudget != nullptr)
        s_Appliers.setStreamingMemoryBudget(level.streamingMipmapsMemoryBudget);
    // Skips the call when the system already reports this value. Without a getter there is nothing
    // to compare, so the value is sent.
    if (s_Appliers.setStreamingRenderersPerFrame != nullptr &&
        (s_Appliers.getStreamingRenderersPerFrame == nullptr || s_Appliers.getStreamingRenderersPerFrame() != level.streamingMipmapsRenderersPerFrame))
        s_Appliers.setStreamingRenderersPerFrame(level.streamingMipmapsRenderersPerFrame);
    // Runs last, after the other values have been handed over.
    if (displayChanged && s_Appliers.reapplyDisplaySettings != nullptr)
        s_Appliers.reapplyDisplaySettings();
}

// Changes the current level only, and does nothing when there are no levels. Negative distances
// become 0, and so does NaN, because std::max returns its first argument when the comparison
// fails.
void QualitySettings::SetShadowDistance(float distance)
{
    if (!m_QualitySettings.empty())
        m_QualitySettings[size_t(m_CurrentQuality)].shadowDistance = std::max(0.0f, distance);
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The wrapper refers to the member list, so the elements are read straight into it.
        LevelsReadInPlace levels{ m_QualitySettings };
        transfer.Transfer(levels, "m_QualitySettings");
        // Up to version 4 the mobile default decides the current level, replacing the index read
        // above; 2 is used if the field is absent. The names are renewed only for a list of
        // exactly six, where positions can be matched to the built-in rows.
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            int32_t mobile = 2;
            transfer.Transfer(mobile, "m_DefaultMobileQuality");
            m_CurrentQuality = mobile;
            if (m_QualitySettings.size() == 6)
                for (int i = 0; i < 6; ++i)
                    m_QualitySettings[size_t(i)].name = kBuiltinLevels[i].name;
        }
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            // Up to version 3 each level was a field of its own. Starting from the built-in rows
            // means a level or value absent from the data keeps its built-in setting.
            dynamic_array<QualitySetting> old(kMemTempAlloc);
            BuildDefaultLevels(old);
            for (int i = 0; i < 6; ++i)
            {
                transfer.Transfer(old[size_t(i)], kOldLevelNames[i]);
                if (transfer.IsVersionSmallerOrEqual(2))
                    old[size_t(i)].shadowProjection = 0;
            }
            // The converted levels replace whatever the list read above produced, leaving exactly
            // six.
            m_QualitySettings.clear();
            for (QualitySetting& level : old)
                m_QualitySettings.push_back(level);
        }
    }
    else
    {
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    }
    transfer.Align();
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    // Must follow the list, whose final size sets the range. A converted six-level file with index
    // 8 ends up at 5, and an empty list gives 0.
    if constexpr (TransferFunction::kIsReading)
        m_CurrentQuality = ClampIndex(m_CurrentQuality, m_QualitySettings.size());
}
TRELM_IMPLEMENT_SERIALIZE(QualitySettings)

int GetQualityPixelLightCount()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // Without a manager or levels the answer is 0 pixel lights.
    return settings != nullptr && !settings->GetLevels().empty() ? settings->GetCurrent().pixelLightCount : 0;
}

bool GetQualityShadowsEnabled()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && !settings->GetLevels().empty() && settings->GetCurrent().shadows != 0;
}

// The default is used when there is no manager or no level, and it goes through the same clamp.
// The result is 1 to 4: a level's 0 comes back as 1, and 8 as 4.
int GetQualitySurfaceAntiAliasing(int defaultValue)
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    const int value = settings != nullptr && !settings->GetLevels().empty() ? settings->GetCurrent().antiAliasing : defaultValue;
    return std::clamp(value, 1, 4);
}
