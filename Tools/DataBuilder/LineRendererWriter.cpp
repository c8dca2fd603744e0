/*
 * Adds line and trail renderers to game objects from plain settings. Both public functions work
 * the same way: CheckRibbonSettings judges the shared record, the function adds its own checks,
 * and the resulting reason goes to AddRenderer, which either logs it or creates the component with
 * its parameters and material. What only a line or only a trail has is set last, on the component
 * returned. All checks on the settings run before the component is made, so a refusal leaves the
 * game object as it was.
 */
#include "Tools/DataBuilder/LineRendererWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"

#include <cmath>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/LineRendererWriter.cpp"

namespace
{
    bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    // Starts from the defaults, so an empty list of width or colour keys leaves the default curve
    // or gradient in place. The values are not checked here; the caller has to have passed them
    // through CheckRibbonSettings.
    void Apply(const RibbonSettings& settings, LineParameters& parameters)
    {
        parameters.SetDefaults();
        parameters.widthMultiplier = settings.widthMultiplier;
        if (!settings.widthKeys.empty())
        {
            // The default curve is replaced by an empty one first, otherwise the given keys would
            // join the keys it already has.
            parameters.widthCurve = AnimationCurve();
            for (const auto& [time, value] : settings.widthKeys)
                parameters.widthCurve.AddKey(Keyframe(time, value));
        }
        if (!settings.colorKeys.empty())
        {
            std::vector<GradientColorKey> colors;
            std::vector<GradientAlphaKey> alphas;
            // The gradient keeps colour and alpha keys apart, so each given key becomes one of
            // both at the same time: (1, green with alpha 0.5) gives a green key and an alpha key
            // of 0.5, both at 1.
            for (const auto& [time, color] : settings.colorKeys)
            {
                colors.push_back(GradientColorKey{color, time});
                alphas.push_back(GradientAlphaKey{color.a, time});
            }
            parameters.colorGradient.SetColorKeys(colors.data(), int(colors.size()));
            parameters.colorGradient.SetAlphaKeys(alphas.data(), int(alphas.size()));
        }
        parameters.numCornerVertices = settings.cornerVertices;
        parameters.numCapVertices = settings.capVertices;
        parameters.alignment = settings.alignment;
        parameters.textureMode = settings.textureMode;
    }

    // An empty refused means the settings passed. RendererClass supplies both the component type
    // to add and the name in the messages, so lines and trails share this path.
    template<class RendererClass>
    RendererClass* AddRenderer(GameObject& gameObject, const RibbonSettings& ribbon, const core::string& refused)
    {
        if (!refused.empty())
        {
            TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The %s of '%s' is not written: %s", RendererClass::GetTypeStatic()->className, gameObject.GetName(),
                               refused.c_str());
            return nullptr;
        }
        core::string error;
        auto* renderer = static_cast<RendererClass*>(GameObjectUtility::AddComponent(gameObject, RendererClass::GetTypeStatic(), nullptr, &error));
        if (renderer == nullptr)
        {
            TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The %s of '%s' is not written: %s", RendererClass::GetTypeStatic()->className, gameObject.GetName(),
                               error.c_str());
            return nullptr;
        }
        Apply(ribbon, renderer->GetWritableParameters());
        // The material list gets its one slot before slot 0 is filled.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(ribbon.material), 0);
        return renderer;
    }
}

core::string CheckRibbonSettings(const RibbonSettings& s)
{
    // The comparison is negated so that NaN, which fails every comparison, is refused too;
    // isfinite then catches infinity.
    if (!(s.widthMultiplier >= 0.0f) || !std::isfinite(s.widthMultiplier))
        return "the width multiplier must be finite and not negative";
    for (const auto& [time, value] : s.widthKeys)
        if (!std::isfinite(time) || !std::isfinite(value))
            return "the width keys must be finite";
    if (s.colorKeys.size() > 8)
        return "a gradient holds at most 8 colour keys";
    // Both ends are allowed, and the negated test turns NaN away as well.
    for (const auto& [time, color] : s.colorKeys)
        if (!(time >= 0.0f && time <= 1.0f))
            return "each colour key's time lies in [0, 1]";
    if (s.cornerVertices < 0 || s.cornerVertices > 90 || s.capVertices < 0 || s.capVertices > 90)
        return "the corner and cap vertices lie in 0..90";
    if (s.alignment < 0 || s.alignment > 1)
        return "the alignment is 0 or 1";
    if (s.textureMode < 0 || s.textureMode > 3)
        return "the texture mode lies in 0..3";
    if (s.material == nullptr)
        return "a ribbon draws with a material";
    return core::string();
}

LineRenderer* AddLineRenderer(GameObject& gameObject, const LineRendererSettings& settings)
{
    // The first reason found is the one reported: a point is judged only while refused is still
    // empty, so a fault in the ribbon is named before one in the points.
    core::string refused = CheckRibbonSettings(settings.ribbon);
    for (const Vector3f& p : settings.positions)
        if (refused.empty() && !Finite(p))
            refused = "the points must be finite";
    LineRenderer* line = AddRenderer<LineRenderer>(gameObject, settings.ribbon, refused);
    if (line == nullptr)
        return nullptr;
    line->SetPositions(settings.positions.data(), int32_t(settings.positions.size()));
    line->SetUseWorldSpace(settings.useWorldSpace);
    line->SetLoop(settings.loop);
    return line;
}

TrailRenderer* AddTrailRenderer(GameObject& gameObject, const TrailRendererSettings& settings)
{
    core::string refused = CheckRibbonSettings(settings.ribbon);
    // A lifetime of exactly 0 is refused, while the point distance below may be 0. Both tests are
    // negated as a whole, so NaN and infinity fail them.
    if (refused.empty() && !(settings.time > 0.0f && std::isfinite(settings.time)))
        refused = "the lifetime must be finite and above 0";
    if (refused.empty() && !(settings.minVertexDistance >= 0.0f && std::isfinite(settings.minVertexDistance)))
        refused = "the point distance must be finite and not negative";
    TrailRenderer* trail = AddRenderer<TrailRenderer>(gameObject, settings.ribbon, refused);
    if (trail == nullptr)
        return nullptr;
    trail->SetTime(settings.time);
    trail->SetMinVertexDistance(settings.minVertexDistance);
    return trail;
}
