/*
 * Keeps the kit's lights and environment in step with the scene by sending differences. Lights
 * become records keyed by a hash of their settings, and an update compares the wanted records with
 * those already sent, so a changed light is a removal of the old key and an addition of the new
 * one. The environment works the same way with a single remembered hash, which is stored once an
 * attempt is settled. Frame lights must be set before the light update that should include them.
 */
#include "Runtime/GI/Enlighten/EnlightenLightFeed.h"

#include "Platform/Enlighten/UpdateManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Environment/SkyboxProcessor.h"
#include "Runtime/Rendering/Lights/TrelmInputLightFalloffTable.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/KitGuid.h"
#include "Runtime/GI/GIInputHashes.h"
#include "Runtime/Math/ColorSpaceConversion.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr float kDegreesToRadians = 2.0f * 3.14159265358979f / 360.0f;

    Enlighten::LightHeader MakeHeader(int32_t type)
    {
        Enlighten::LightHeader header = {};
        header.m_Type = type;
        return header;
    }

    Enlighten::LightTrailer MakeTrailer(bool infinite)
    {
        Enlighten::LightTrailer trailer = {};
        trailer.m_IsInfinite = infinite ? 1 : 0;
        trailer.m_IsEnabled = 1;
        trailer.m_LightCount = 1;
        return trailer;
    }

    template<typename Light>
    void Send(HLRTManager& kit, const Hash128& key, const Light& light, const Enlighten::LightTrailer& trailer)
    {
        const Geo::GeoGuid guid = HashToKitGuid(key);
        if (kit.IsThreaded())
            kit.EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Light>(guid, light, trailer));
        else
            kit.UpdateLight(guid, light, trailer);
    }
}

// Bake mode and mixed lighting mode are hashed together and appended to the light's own hash.
// Changing either therefore gives a new key, and the light is sent again even if nothing else
// about it changed.
Hash128 ComputeGILightKey(const SharedLightData& light)
{
    Hash128 mode;
    const int32_t bakeType = GetLightBakeMode(light);
    const int32_t mixed = light.m_BakingOutput.mixedLightingMode;
    mode.Append(&bakeType, sizeof(bakeType));
    mode.Append(&mixed, sizeof(mixed));
    Hash128 key = ComputeLightHash(light);
    key.Append(&mode, sizeof(mode));
    return key;
}

GILightRecord MakeGILightRecord(const SharedLightData& light, const float* falloffSamples)
{
    // Zeroed first, so a point light keeps a zero direction and lights other than spots keep zero
    // angles.
    GILightRecord record = {};
    record.key = ComputeGILightKey(light);
    record.lightID = light.m_OwnerInstanceID;
    record.type = light.m_Type;
    const float* m = light.m_LocalToWorld.m_Data;
    // Elements 12 to 14 of the matrix are the translation; elements 8 to 10, used below, are its z
    // axis, the way the light points.
    std::copy(m + 12, m + 15, record.position);
    if (light.m_Type != kLightPoint)
        std::copy(m + 8, m + 11, record.direction);
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    if (graphics != nullptr && graphics->GetLightsUseLinearIntensity())
    {
        // The final colour is used without multiplying by the intensity again; just the bounce
        // factor is applied.
        const ColorRGBAf& c = light.m_FinalColor;
        const float values[4] = {c.r, c.g, c.b, c.a};
        for (int i = 0; i < 4; ++i)
            record.colour[i] = values[i] * light.m_BounceIntensity;
    }
    else
    {
        // Here intensity and bounce scale the colour before the gamma conversion, so the order
        // matters. Intensity 2 with bounce 0.5 gives scale 1 and converts the colour as it is.
        // Alpha is scaled but not converted.
        const float scale = light.m_Intensity * light.m_BounceIntensity;
        record.colour[0] = GammaToLinearSpace(scale * light.m_Color.r);
        record.colour[1] = GammaToLinearSpace(scale * light.m_Color.g);
        record.colour[2] = GammaToLinearSpace(scale * light.m_Color.b);
        record.colour[3] = scale * light.m_Color.a;
    }
    record.range = light.GetRange();
    if (light.m_Type == kLightSpot)
    {
        record.spotAngle = light.m_SpotAngle * kDegreesToRadians;
        record.innerSpotAngle = DefaultInnerSpotAngle(light.m_SpotAngle) * kDegreesToRadians;
    }
    const TrelmInputLightFalloffTable* table = light.m_RealtimeGILight.GetFalloffTable();
    // A light's own table wins when it has values, otherwise the caller's samples are used. The
    // record keeps a pointer and no copy, so the samples must stay valid while the record is in
    // use.
    record.falloffSamples = table != nullptr && table->GetValues() != nullptr ? table->GetValues() : falloffSamples;
    return record;
}

EnlightenLightFeed::~EnlightenLightFeed()
{
    if (m_EnvironmentBuffer != nullptr)
        TRELM_FREE(kMemGI, m_EnvironmentBuffer);
}

// Forgets what was sent without telling the kit to remove it. The next light update then treats
// all wanted lights as new.
void EnlightenLightFeed::Reset()
{
    m_SentLights.Clear();
    m_FrameLights.Clear();
    m_EnvironmentHash = Hash128();
}

// All bits set differs from the default hash too, so the next environment update acts even when it
// is asked for no environment. After a reset that same request would match and be skipped.
void EnlightenLightFeed::InvalidateEnvironment()
{
    m_EnvironmentHash.first = ~uint64_t(0);
    m_EnvironmentHash.second = ~uint64_t(0);
}

// Replaces the previous frame's list and does not add to it. Lights with zero bounce are left out,
// and of several lights with one key the first is kept. Nothing reaches the kit until the next
// light update.
void EnlightenLightFeed::AddFrameLights(const SharedLightData* const* lights, size_t count, const float* falloffSamples)
{
    m_FrameLights.Clear();
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        if (light.m_BounceIntensity == 0.0f)
            continue;
        const GILightRecord record = MakeGILightRecord(light, falloffSamples);
        if (!m_FrameLights.Contains(record.key))
            m_FrameLights.Add(record);
    }
}

// Without realtime GI the wanted set holds just the frame lights, so realtime lights sent earlier
// come out as removed.
void EnlightenLightFeed::UpdateLights(HLRTManager& kit, bool realtimeGI, const float* falloffSamples)
{
    SortedHashArray<GILightRecord> wanted(kMemTempAlloc);
    if (realtimeGI)
    {
        dynamic_array<Light*> lights(kMemTempAlloc);
        CollectRealtimeGILights(lights);
        for (Light* light : lights)
        {
            // The record reads position and direction from the light's matrix, so the matrix must
            // be brought up to date first.
            light->UpdateTransformIfChanged();
            wanted.Add(MakeGILightRecord(light->GetLightData(), falloffSamples));
        }
    }
    for (const GILightRecord& record : m_FrameLights)
        wanted.Add(record);
    dynamic_array<GILightRecord> added(kMemTempAlloc), removed(kMemTempAlloc);
    if (!m_SentLights.Difference(wanted, added, removed))
        return;
    dynamic_array<size_t> positions(kMemTempAlloc);
    for (const GILightRecord& record : removed)
    {
        kit.EnqueueRemoveLight(HashToKitGuid(record.key));
        const size_t index = m_SentLights.FindIndex(record.key);
        // Positions are gathered before anything is erased, because erasing moves entries and
        // would make later lookups disagree with earlier ones.
        if (index != m_SentLights.size())
            positions.push_back(index);
    }
    // From the highest position down: each removal moves the last entry into the hole.
    std::sort(positions.begin(), positions.end());
    // With 5 entries and positions 1 and 4, removing 1 first would move entry 4 into its place and
    // leave position 4 past the end; going down removes 4, then 1. The test before the decrement
    // ends the unsigned loop at 0.
    for (size_t i = positions.size(); i-- > 0;)
        m_SentLights.RemoveAt(positions[i]);
    for (const GILightRecord& record : added)
    {
        m_SentLights.Add(record);
        SendLight(kit, record);
    }
}

// Builds the kit structure that matches the record's type. Unused fields stay zero, and the
// header's type must agree with the structure that is sent.
void EnlightenLightFeed::SendLight(HLRTManager& kit, const GILightRecord& record)
{
    switch (record.type)
    {
    case kLightDirectional:
    {
        Enlighten::DirectionalLight light = {};
        light.m_Header = MakeHeader(Enlighten::kDirectionalLight);
        std::copy(record.direction, record.direction + 3, light.m_Direction);
        light.m_Direction[3] = 1.0f;
        std::copy(record.colour, record.colour + 4, light.m_Colour);
        light.m_VisibilityIndex = -1;
        // The directional light is the one sent as infinite; it carries no position, range or
        // falloff.
        Send(kit, record.key, light, MakeTrailer(true));
        break;
    }
    case kLightPoint:
    {
        Enlighten::PointLight light = {};
        light.m_Header = MakeHeader(Enlighten::kPointLight);
        std::copy(record.position, record.position + 3, light.m_Position);
        light.m_Position[3] = 1.0f;
        std::copy(record.colour, record.colour + 4, light.m_Colour);
        light.m_Range = record.range;
        light.m_FalloffSamples = record.falloffSamples;
        Send(kit, record.key, light, MakeTrailer(false));
        break;
    }
    case kLightSpot:
    {
        Enlighten::Spotlight light = {};
        light.m_Header = MakeHeader(Enlighten::kSpotLight);
        std::copy(record.position, record.position + 3, light.m_Position);
        light.m_Position[3] = 1.0f;
        std::copy(record.direction, record.direction + 3, light.m_Direction);
        light.m_Direction[3] = 1.0f;
        std::copy(record.colour, record.colour + 4, light.m_Colour);
        light.m_Range = record.range;
        light.m_SpotAngle = record.spotAngle;
        light.m_InnerAngle = record.innerSpotAngle;
        light.m_FalloffSamples = record.falloffSamples;
        Send(kit, record.key, light, MakeTrailer(false));
        break;
    }
    default:
        // Area lights are kept in the list (their removal is still sent) but never lit by.
        break;
    }
}

bool EnlightenLightFeed::EnsureEnvironmentBuffer()
{
    // This is 6 faces of resolution squared texels, each 4 floats of 4 bytes; resolution 8 gives
    // 96 × 64 = 6144 bytes.
    const size_t bytes = size_t(96) * size_t(m_EnvironmentResolution) * size_t(m_EnvironmentResolution);
    if (m_EnvironmentBuffer != nullptr && m_EnvironmentBufferSize == bytes)
        return true;
    if (m_EnvironmentBuffer != nullptr)
        TRELM_FREE(kMemGI, m_EnvironmentBuffer);
    m_EnvironmentBuffer = static_cast<float*>(TRELM_MALLOC_ALIGNED(kMemGI, bytes, 16));
    // A failed allocation records size 0 with a null buffer, so the next call tries again.
    m_EnvironmentBufferSize = m_EnvironmentBuffer != nullptr ? bytes : 0;
    return m_EnvironmentBuffer != nullptr;
}

// Acts when the hash differs from the last settled one. The default hash means no environment and
// sends a removal; another hash renders the sky and sends it.
void EnlightenLightFeed::UpdateEnvironment(HLRTManager& kit, const Hash128& environmentHash)
{
    if (environmentHash == m_EnvironmentHash)
        return;
    if (environmentHash == Hash128())
    {
        kit.EnqueueRemoveEnvironment(m_EnvironmentGuid);
    }
    else
    {
        // A buffer that cannot be allocated counts as a failed sky, so the environment is removed
        // and not tried again until the hash changes.
        const SkyboxOutcome sky = EnsureEnvironmentBuffer() ? ProcessSkyboxOutcome(m_EnvironmentResolution, m_EnvironmentBuffer) : SkyboxOutcome::kFailed;
        // A sky that cannot be drawn yet (no device, the sun outside a hierarchy) is tried again
        // next call; one that cannot be drawn with these settings is not, until its hash changes.
        if (sky == SkyboxOutcome::kNotYet)
            return;
        if (sky == SkyboxOutcome::kRendered)
            kit.EnqueueUpdateEnvironment(m_EnvironmentGuid, m_EnvironmentResolution, m_EnvironmentBuffer);
        else
            kit.EnqueueRemoveEnvironment(m_EnvironmentGuid);
    }
    kit.EnqueueMarkAllForUpdate();
    // Stored last, so the early return for a sky that is not ready leaves the old hash and the
    // next call tries again.
    m_EnvironmentHash = environmentHash;
}

// Takes ready-made environment texels in place of a rendered sky. The count is in floats and must
// match the resolution exactly: resolution 8 needs 6 × 8 × 8 × 4 = 1536. A mismatch returns false
// and leaves the buffer and hash as they were.
bool EnlightenLightFeed::SetEnvironmentData(HLRTManager& kit, const float* data, size_t count, const Hash128& environmentHash)
{
    if (count == 0)
    {
        // Empty data sends nothing; it forgets the hash, so the next update with a non-default
        // hash renders the sky.
        m_EnvironmentHash = Hash128();
        return true;
    }
    if (data == nullptr || count != size_t(6) * size_t(m_EnvironmentResolution) * size_t(m_EnvironmentResolution) * 4 || !EnsureEnvironmentBuffer())
        return false;
    memcpy(m_EnvironmentBuffer, data, count * sizeof(float));
    kit.EnqueueUpdateEnvironment(m_EnvironmentGuid, m_EnvironmentResolution, m_EnvironmentBuffer);
    kit.EnqueueMarkAllForUpdate();
    // Remembering the caller's hash keeps a later environment update with the same hash from
    // rendering over this data.
    m_EnvironmentHash = environmentHash;
    return true;
}
