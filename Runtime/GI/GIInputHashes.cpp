/*
 * Reduces lighting inputs to 128-bit hashes and gathers the lights that GI uses. Each hash is
 * built by appending fields in a fixed order, so the order, the width of each field and the
 * constant fillers are all part of the result, and changing one changes the hashes. Larger inputs
 * are nested: the skybox hash starts from the material hash and takes in a separate hash of the
 * sun's direction. Besides their arguments, the functions read global settings, so a settings
 * change can alter a hash while the object itself stays the same.
 */
#include "Runtime/GI/GIInputHashes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The engine's ambient format: its version constant follows the mode.
    constexpr int32_t kAmbientHashConstant = 0x0C02D526;

    // Appends the value's bytes as they lie in memory. Pass types without padding or pointers, and
    // keep their width: the same number as int32_t and as uint8_t feeds different bytes.
    template<typename T>
    void Feed(Hash128& hash, const T& value)
    {
        hash.Append(&value, sizeof(value));
    }

    // The text must not be null, as strlen reads it; its terminating zero is not hashed.
    void FeedText(Hash128& hash, const char* text)
    {
        hash.Append(text, strlen(text));
    }

    // A thousandth of a unit is the finest change the GI sees.
    void FeedQuantised(Hash128& hash, const float* values, size_t count)
    {
        // Adding 0.5 before the cast rounds positive values to the nearest thousandth: 0.0004
        // gives 0.9 and so 0, 0.002 gives 2.5 and so 2. The scaled value has to fit an int32_t,
        // which limits inputs to about 2.1 million units either way.
        for (size_t i = 0; i < count; ++i)
            Feed(hash, int32_t(values[i] * 1000.0f + 0.5f));
    }

    // Alpha is passed on unconverted, and the four floats go in as one block of 16 bytes.
    void FeedLinearColor(Hash128& hash, const ColorRGBAf& color)
    {
        const float values[4] = {GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a};
        hash.Append(values, sizeof(values));
    }

    // Without a sun, or with one that has no transform, the result is the unrotated forward axis,
    // so the skybox hash is defined in that case too.
    Vector3f SunDirection(const RenderSettings& settings)
    {
        const Vector3f forward(0.0f, 0.0f, -1.0f);
        Light* sun = settings.GetSun();
        Transform* transform = sun != nullptr ? sun->GetLightTransform() : nullptr;
        return transform != nullptr ? RotateVectorByQuat(transform->GetRotation(), forward) : forward;
    }

    Hash128 ComputeSkyboxHash(const RenderSettings& settings, Material* skybox)
    {
        const Hash128 material = ComputeMaterialHash(skybox);
        const Vector3f sun = SunDirection(settings);
        Hash128 direction;
        // Reads x, y and z as an array of three floats. Because of the rounding, a turn that moves
        // no component to another thousandth leaves the hash alone.
        FeedQuantised(direction, &sun.x, 3);
        Hash128 hash = material;
        const uint8_t zeros[16] = {};
        // The sixteen zero bytes are a fixed part of the layout between material and direction;
        // leaving them out would change every skybox hash.
        hash.Append(zeros, sizeof(zeros));
        Feed(hash, direction);
        Feed(hash, settings.GetAmbientIntensity());
        return hash;
    }
}

Hash128 ComputeAmbientHash()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? ComputeAmbientHash(*settings) : Hash128();
}

Hash128 ComputeAmbientHash(const RenderSettings& settings)
{
    Hash128 hash;
    const int32_t mode = settings.GetAmbientMode();
    // Stays null outside mode 0, so a skybox that is set but not in use has no influence. Mode 0
    // without a skybox falls through to the flat colour branch below.
    Material* skybox = mode == 0 ? settings.GetSkyboxMaterial() : nullptr;
    if (skybox != nullptr)
        hash = ComputeSkyboxHash(settings, skybox);
    else if (mode == 1)
    {
        FeedLinearColor(hash, settings.GetAmbientSkyColor());
        FeedLinearColor(hash, settings.GetAmbientEquatorColor());
        FeedLinearColor(hash, settings.GetAmbientGroundColor());
    }
    else
    {
        // A sky whose red, green and blue are all 0 adds nothing, not even its alpha, so black
        // skies of different alpha hash alike.
        const ColorRGBAf sky = settings.GetAmbientSkyColor();
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
            FeedLinearColor(hash, sky);
    }
    // Fed on every path, so mode 0 without a skybox and a flat mode with the same sky colour still
    // differ.
    Feed(hash, mode);
    Feed(hash, kAmbientHashConstant);
    return hash;
}

Hash128 ComputeMaterialHash(Material* material)
{
    if (material == nullptr)
        return Hash128();
    const TrelmPropertySheet& properties = material->GetSavedProperties();
    dynamic_array<Hash128> records(kMemTempAlloc);
    for (const auto& entry : properties.m_TexEnvs)
    {
        // The record takes the property's name instead of its index, which keeps the hash
        // independent of how names are numbered.
        FastPropertyName name;
        name.index = entry.first;
        Hash128 record;
        FeedText(record, name.GetName());
        Feed(record, entry.second.m_Scale);
        Feed(record, entry.second.m_Offset);
        // Of the texture itself only the wrap and filter settings count, so two textures with
        // equal settings give the same record. An empty slot still contributes its name, scale and
        // offset.
        if (const Texture* texture = entry.second.m_Texture)
        {
            const TextureSettings& settings = texture->GetSettings();
            Feed(record, settings.m_WrapU);
            Feed(record, settings.m_WrapV);
            Feed(record, settings.m_WrapW);
            Feed(record, settings.m_FilterMode);
        }
        records.push_back(record);
    }
    // Floats and colours: the property's name, then its value.
    const auto feedValues = [&records](const auto& values) {
        for (const auto& entry : values)
        {
            FastPropertyName name;
            name.index = entry.first;
            Hash128 record;
            FeedText(record, name.GetName());
            Feed(record, entry.second);
            records.push_back(record);
        }
    };
    feedValues(properties.m_Floats);
    feedValues(properties.m_Colors);
    // Sorting the finished records removes the influence of the order in which the properties are
    // stored. Comparing second when first is equal makes the order complete, so it comes out the
    // same each time.
    std::sort(records.begin(), records.end(), [](const Hash128& a, const Hash128& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; });
    Hash128 hash;
    if (!records.empty())
        hash.Append(records.data(), records.size() * sizeof(Hash128));
    Feed(hash, material->GetLightmapFlags());
    FeedText(hash, material->GetShaderKeywordString().c_str());
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // -1 stands for missing lightmap settings, in which case the albedo boost below counts as 1.
    const int32_t colorSpace = lightmaps != nullptr ? int32_t(GetActiveColorSpace()) : -1;
    Feed(hash, colorSpace);
    Feed(hash, lightmaps != nullptr ? lightmaps->GetGISettings().m_AlbedoBoost : 1.0f);
    return hash;
}

Hash128 ComputeLightHash(const SharedLightData& light)
{
    Hash128 hash;
    Feed(hash, light.m_Type);
    // A copy, because the translation may be cleared below and the light must not change.
    Matrix4x4f matrix = light.m_LocalToWorld;
    if (light.m_Type == kLightDirectional)
    {
        // Elements 12 to 14 hold the translation. With them cleared, moving a directional light
        // from (0, 0, 0) to (5, -3, 2) keeps its hash, while rotating it does not.
        matrix.m_Data[12] = 0.0f;
        matrix.m_Data[13] = 0.0f;
        matrix.m_Data[14] = 0.0f;
        matrix.m_Data[15] = 1.0f;
    }
    Hash128 transform;
    FeedQuantised(transform, matrix.m_Data, 16);
    Feed(hash, transform);
    // From here on values go in unrounded, so even the smallest change of range, angle or colour
    // gives new input, unlike the matrix.
    Feed(hash, light.GetRange());
    Feed(hash, light.m_SpotAngle);
    Feed(hash, light.m_FinalColor);
    Feed(hash, light.m_BounceIntensity);
    Feed(hash, light.m_Shadows.m_Type);
    Feed(hash, light.m_ColorTemperature);
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    // Missing graphics settings count as both options off. These are global options, so switching
    // one changes the hash of every light.
    const uint8_t flags[2] = {uint8_t(graphics != nullptr && graphics->GetLightsUseLinearIntensity()),
                              uint8_t(graphics != nullptr && graphics->GetLightsUseColorTemperature())};
    Feed(hash, flags[0]);
    Feed(hash, flags[1]);
    const int32_t zeros[2] = {};
    hash.Append(zeros, sizeof(zeros));
    Feed(hash, uint64_t(0));
    return hash;
}

size_t CollectGILights(dynamic_array<Light*>& out, int selection, bool positiveIntensity)
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return 0;
    size_t count = 0;
    // A return inside the lambda skips just the current light; the walk goes on.
    manager->ForEachLight([&](LightListEntry& entry) {
        Light* light = entry.AsLight();
        if (light == nullptr || light->IsPersistent() || !light->GetEnabled())
            return;
        const GameObject* gameObject = light->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive())
            return;
        const SharedLightData& data = light->GetLightData();
        // Written as a negated comparison so that a NaN intensity is rejected as well.
        if (positiveIntensity && !(data.m_Intensity > 0.0f))
            return;
        if (selection == kGILightsRealtime && GetLightBakeMode(data) != 4)
            return;
        if (selection == kGILightsBakedOrMixed)
        {
            // The light data is fetched again after this update instead of through the earlier
            // reference. A disc light counts as mode 2 whatever mode it stores, so it is always
            // kept here; other lights are dropped when their mode is 4.
            light->UpdateTransformIfChanged();
            const int32_t mode = light->GetLightData().m_Type == kLightDisc ? 2 : light->GetLightData().m_Lightmapping;
            if (mode == 4)
                return;
        }
        // The pointers are borrowed, and entries already in the array stay in front. The selection
        // kGILightsAll reaches this point without passing either mode test.
        out.push_back(light);
        ++count;
    });
    return count;
}

size_t CollectRealtimeGILights(dynamic_array<Light*>& out)
{
    return CollectGILights(out, kGILightsRealtime, true);
}
