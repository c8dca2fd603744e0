/*
 * Choose which particles carry a light and turn them into light records for culling.
 * SelectParticles sets a bit per new particle, UpdateTemplate takes a reference to the template
 * light's record, UpdateLights fills one record per set bit, and AddVisibleLights offers those
 * records to a view. UpdateTemplate has to run before UpdateLights, which builds nothing without a
 * template. Records move between an active list and a pool, and the reference count decides when
 * one may be written again.
 */
#include "Modules/ParticleSystem/Modules/LightsModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Culling/LightCulling.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Named: the area builds in batches, where file-local names of several files meet.
namespace ParticleLights
{
    // Red sits in the lowest byte and alpha in the highest, so 0x00FFFFFF is white with alpha 0.
    ColorRGBA32 Unpack(uint32_t c) { return ColorRGBA32(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)); }

    // A rotation looking along forward (unit) with up, else up (1, 0, 0), as the columns of a
    // matrix placed at position.
    Matrix4x4f LookAt(const Vector3f& position, const Vector3f& forward)
    {
        // For forward (0, 0, 1) this gives right (1, 0, 0), and below up (0, 1, 0). A forward
        // along the y axis makes the product zero, and the second axis is used instead.
        Vector3f right = Cross(Vector3f(0.0f, 1.0f, 0.0f), forward);
        if (SqrMagnitude(right) <= 1e-10f)
            right = Cross(Vector3f(1.0f, 0.0f, 0.0f), forward);
        // The length is not zero here, since a unit forward cannot be parallel to both axes tried.
        right = right / Magnitude(right);
        const Vector3f up = Cross(forward, right);
        Matrix4x4f m = Matrix4x4f::identity;
        // Elements run column by column: right, up and forward, then the position in 12 to 14.
        m[0] = right.x, m[1] = right.y, m[2] = right.z;
        m[4] = up.x, m[5] = up.y, m[6] = up.z;
        m[8] = forward.x, m[9] = forward.y, m[10] = forward.z;
        m[12] = position.x, m[13] = position.y, m[14] = position.z;
        return m;
    }

    // What every particle light takes from the template again at each build.
    void CopyTemplateSettings(SharedLightData& record, const SharedLightData& source)
    {
        // Colour, intensity, range and placement are left out because UpdateLights works them out
        // per particle. A pooled record still has the settings of its last build, so a change to
        // the template reaches it only through this copy.
        record.m_Type = source.m_Type;
        record.m_CullingMask = source.m_CullingMask;
        record.m_RenderingLayerMask = source.m_RenderingLayerMask;
        record.m_AreaSize = source.m_AreaSize;
        record.m_SpotAngle = source.m_SpotAngle;
        record.m_InnerSpotAngle = source.m_InnerSpotAngle;
        record.m_CookieSize = source.m_CookieSize;
        record.m_RenderMode = source.m_RenderMode;
        record.m_Lightmapping = source.m_Lightmapping;
        record.m_BakingOutput = source.m_BakingOutput;
        record.m_LightShadowCasterMode = source.m_LightShadowCasterMode;
        record.m_Shadows = source.m_Shadows;
        record.m_HasCookie = source.m_HasCookie;
        record.m_Cookie = source.m_Cookie;
        record.m_CookieDescription = source.m_CookieDescription;
        record.m_DrawHalo = source.m_DrawHalo;
        record.m_ColorTemperature = source.m_ColorTemperature;
        record.m_UseColorTemperature = source.m_UseColorTemperature;
        record.m_BounceIntensity = source.m_BounceIntensity;
    }
}

// The generator is seeded here because Reset leaves it as it is.
LightsModule::LightsModule(MemLabelId label)
    : rangeCurve(MakeModuleCurve(label)), intensityCurve(MakeModuleCurve(label)), m_Active(label), m_Free(label)
{
    m_Random.SetSeed(0);
    Reset();
}

// Gives back the module's own references; a record that a renderer still holds lives on until that
// one is released.
LightsModule::~LightsModule()
{
    ReleaseLights();
}

void LightsModule::Reset()
{
    enabled = false;
    ratio = 0.0f;
    randomDistribution = true;
    color = true;
    range = true;
    intensity = true;
    rangeCurve.Reset(kModeScalar, 1.0f);
    intensityCurve.Reset(kModeScalar, 1.0f);
    maxLights = 20;
    m_Accumulator = 0.0f;
    DropTemplate();
    // No light is remembered any more, in step with the lists emptied next, so the next template
    // counts as a new one.
    m_TemplateID = 0;
    FreeLightLists();
}

// The limits follow each field in every kind of transfer. A write therefore stores the value as it
// was and then limits it in memory, and a read limits what it got.
template<class TransferFunction>
void LightsModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(ratio, "ratio");
    // Written so that a NaN fails both comparisons and ends as 0.
    ratio = ratio > 1.0f ? 1.0f : ratio > 0.0f ? ratio : 0.0f;
    transfer.Transfer(light, "light");
    transfer.Transfer(randomDistribution, "randomDistribution");
    transfer.Transfer(color, "color");
    transfer.Transfer(range, "range");
    transfer.Transfer(intensity, "intensity");
    TransferMinMaxCurveField(rangeCurve, "rangeCurve", transfer);
    // Only the lower limit has an effect; the upper one is infinite.
    ClampCurveConstants(rangeCurve, 0.0f, std::numeric_limits<float>::infinity());
    TransferMinMaxCurveField(intensityCurve, "intensityCurve", transfer);
    ClampCurveConstants(intensityCurve, 0.0f, std::numeric_limits<float>::infinity());
    transfer.Transfer(maxLights, "maxLights");
    maxLights = std::max(maxLights, 0);
}

// Clearing the carry along with the seed makes both ways of selecting repeat exactly after a
// restart.
void LightsModule::SetSeed(uint32_t seed)
{
    m_Random.SetSeed(seed);
    m_Accumulator = 0.0f;
}

// The pointer is cleared after the release, so a second call in a row releases nothing twice.
void LightsModule::DropTemplate()
{
    if (m_Template != nullptr)
        m_Template->Release();
    m_Template = nullptr;
}

// Each record in either list carries one reference of the module, which is given up here before
// the lists are emptied.
void LightsModule::FreeLightLists()
{
    for (SharedLightData* record : m_Active)
        record->Release();
    for (SharedLightData* record : m_Free)
        record->Release();
    m_Active.clear();
    m_Free.clear();
}

// Afterwards UpdateLights makes no records until UpdateTemplate has run again.
void LightsModule::ReleaseLights()
{
    DropTemplate();
    FreeLightLists();
}

void LightsModule::UpdateTemplate()
{
    DropTemplate();
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    // Kept in a field so that UpdateLights need not ask the settings object itself.
    m_LinearIntensity = graphics != nullptr && graphics->GetLightsUseLinearIntensity();
    const Light* source = light;
    // Without a light the lists and the remembered ID stay, so the pool can be used again if the
    // same light returns.
    if (source == nullptr)
        return;
    // The cast serves the reference count; the module reads the template's settings and does not
    // write them.
    m_Template = const_cast<SharedLightData*>(&source->GetLightData());
    m_Template->AddRef();
    // Records copied from another light are never reused.
    if (source->GetInstanceID() != m_TemplateID)
    {
        FreeLightLists();
        m_TemplateID = source->GetInstanceID();
    }
}

void LightsModule::SelectParticles(ParticleBuffer& particles, size_t first, size_t n)
{
    if (!particles.GetStreams().hasLightBits)
        return;
    // The bit array may be shorter than the particle count, and the smaller of the two bounds the
    // writes.
    const size_t count = std::min(particles.GetParticleCount(), particles.lightBits.size());
    for (size_t i = first; i < count; ++i)
    {
        bool lit = false;
        // The low 23 bits divided by 2^23 - 1 give a value from 0 to 1, both included. A draw of
        // exactly 0 would pass "<= 0", hence the separate test for ratio 0, which also leaves the
        // generator untouched.
        if (randomDistribution)
            lit = ratio != 0.0f && float(m_Random.Get() & 0x7FFFFFu) * (1.0f / 8388607.0f) <= ratio;
        else if (i - first < n)
        {
            // The accumulator carries across batches: 0.25 lights every fourth particle.
            m_Accumulator += ratio;
            if (m_Accumulator >= 1.0f)
            {
                lit = true;
                // Subtracting 1 keeps the remainder, which a reset to 0 would lose: at 0.3 the
                // fourth sum is 1.2 and 0.2 carries on. With a ratio of at most 1 the carry stays
                // below 1.
                m_Accumulator -= 1.0f;
            }
        }
        // Unlit particles are written too, which clears a bit left by an earlier particle in the
        // same slot.
        particles.lightBits.set(i, lit);
    }
}

// A count of 1 means that only the module holds the record, so it can be rewritten. The others are
// moved down within the same array in their old order, which keeps the oldest first.
void LightsModule::RecycleLights()
{
    size_t kept = 0;
    for (SharedLightData* record : m_Active)
    {
        if (record->GetRefCount() == 1)
            m_Free.push_back(record);
        else
            m_Active[kept++] = record;
    }
    // This can only shrink the array, so no uninitialised entry comes into it.
    m_Active.resize_uninitialized(kept);
}

void LightsModule::UpdateLights(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, const ParticleSystemModules& modules,
                                const ParticleBuffer& particles, size_t first, size_t end, bool volumeSizes)
{
    using namespace ParticleLights;
    // Done before the early return, so released records reach the pool even when nothing is built.
    RecycleLights();
    if (m_Template == nullptr || !particles.GetStreams().hasLightBits)
        return;
    const SharedLightData& source = *m_Template;
    // Particles simulated in world space already have world positions; the others are brought
    // there by the frame's matrix.
    const Matrix4x4f& placement = settings.moveWithTransform == kSimulationSpaceWorld ? Matrix4x4f::identity : state.frame.simulationToWorld;
    const Vector3f& scale = state.frame.emitterScale;
    // One factor stands for three scales: their geometric mean, so (2, 2, 2) gives 2 and (1, 1, 8)
    // also gives 2. The absolute value admits mirrored scales, and the lower bound keeps the
    // factor above 0.
    const float s = std::max(0.00001f, std::cbrt(std::fabs(scale.x * scale.y * scale.z)));
    const bool sizes3D = particles.GetStreams().hasSize3D;
    const ParticleStream3& sizes = particles.GetStreams().hasSize ? particles.size : particles.startSize;
    // The two area types take the effective range as their base, other types the plain range.
    const float baseRange = source.m_Type == kLightRectangle || source.m_Type == kLightDisc ? source.m_EffectiveRange : source.m_Range;
    AnimationCurve::Cache maxCache, minCache;
    end = std::min({end, particles.GetParticleCount(), particles.lightBits.size()});
    for (size_t b = first; b < end; ++b)
    {
        if (!particles.lightBits.test(b))
            continue;
        SharedLightData* record;
        if (!m_Free.empty())
        {
            record = m_Free.back();
            m_Free.pop_back();
        }
        else
        {
            // A new record is made only when the pool is empty. If the copy fails the build stops,
            // and the particles after this one get no light this time.
            record = SharedLightData::Copy(source, kMemParticles);
            if (record == nullptr)
                return;
            // Given once, when the record is made; a record from the pool keeps the ID it had.
            record->m_OwnerInstanceID = Object::NewInstanceID();
        }
        m_Active.push_back(record);

        ParticleRecord particle;
        particles.CopyToParticleRecords(&particle, 1, b);
        const Vector3f position = placement.MultiplyPoint3x4(Vector3f(particle.position[0], particle.position[1], particle.position[2]));
        Matrix4x4f localToWorld = Matrix4x4f::identity;
        // A point light shines equally in all directions, so its placement needs no rotation.
        if (source.m_Type == kLightPoint)
            localToWorld.SetTranslate(position);
        else
        {
            Vector3f direction(particle.velocity[0] + particle.animatedVelocity[0], particle.velocity[1] + particle.animatedVelocity[1],
                               particle.velocity[2] + particle.animatedVelocity[2]);
            const float length = Magnitude(direction);
            // A particle at rest has no direction, and dividing by its length would fail; it
            // points along x instead.
            direction = length > 0.00001f ? direction / length : Vector3f(1.0f, 0.0f, 0.0f);
            // The matrix may scale as well as turn, so the result is made unit length again, which
            // LookAt needs. A scale that flattens it to zero falls back to x.
            direction = placement.MultiplyVector3x3(direction);
            const float turned = Magnitude(direction);
            direction = turned > 0.0f ? direction / turned : Vector3f(1.0f, 0.0f, 0.0f);
            localToWorld = LookAt(position, direction);
        }
        Matrix4x4f worldToLocal;
        if (!Matrix4x4f::Invert_Full(localToWorld, worldToLocal))
            worldToLocal = Matrix4x4f::identity;
        record->SetTransform(localToWorld, worldToLocal);

        // Runs from 0 at birth to 1 at death: 4 seconds of lifetime with 3 remaining give 0.25. A
        // start lifetime of 0 would divide by zero and counts as age 0.
        const float t = particle.startLifetime == 0.0f ? 0.0f : (particle.startLifetime - particle.remainingLifetime) / particle.startLifetime;
        // The random value comes from the particle's own seed, so it is the same at each build and
        // the light does not flicker. The separate salts keep range and intensity independent of
        // each other.
        const float rangeFactor = rangeCurve.Evaluate(t, ParticleRandom01(particle.randomSeed, kLightRangeSalt).value, &maxCache, &minCache);
        const float intensityFactor = intensityCurve.Evaluate(t, ParticleRandom01(particle.randomSeed, kLightIntensitySalt).value, &maxCache, &minCache);
        record->m_Color = source.m_Color;
        record->m_Intensity = intensityFactor * source.m_Intensity;
        if (color || intensity)
        {
            // The colour is worked out once for both uses: the particle's stored colour, then
            // colour over life, then colour by speed on top of that.
            ColorRGBA32 c = Unpack(particle.color);
            if (modules.color.enabled)
                modules.color.EvaluateParticleColor(particle, c);
            if (modules.colorBySpeed.enabled)
                modules.colorBySpeed.ApplyToParticle(particle, c);
            if (color)
                record->m_Color = ColorFromBytes(c);
            // An alpha of 51 leaves a fifth of the intensity, and alpha 0 leaves none, which makes
            // AddVisibleLights skip the record.
            if (intensity)
                record->m_Intensity *= float(c.a) / 255.0f;
        }
        float lightRange = s * rangeFactor * baseRange;
        if (range)
        {
            float size = sizes.x[b];
            // Flat particles use the square root of their area, so 2 by 8 counts as 4. Particles
            // drawn as meshes use the cube root of their volume, so 2 by 4 by 8 also counts as 4.
            if (sizes3D)
                size = volumeSizes ? std::cbrt(sizes.x[b] * sizes.y[b] * sizes.z[b]) : std::sqrt(sizes.x[b] * sizes.y[b]);
            lightRange *= size;
        }
        record->m_Range = lightRange;
        // Must come before Precalc, so that the derived values are made from this build's
        // settings.
        CopyTemplateSettings(*record, source);
        // Held by the module alone here: the derived values culling reads are made now.
        record->Precalc(m_LinearIntensity);
    }
}

void LightsModule::AddVisibleLights(const LightCullingView& view, const LightCullingCameraData& camera, CustomActiveLights& list, size_t& count,
                                    int kind) const
{
    // One test of the template turns down the whole module before any record is looked at.
    if (m_Template == nullptr || m_Template->m_Type != kind || !IsLightAffectingCamera(*m_Template, view.cullingMask))
        return;
    // The limit counts records looked at, so one skipped below still uses up a place. A negative
    // limit is raised to 0 before the conversion, where it would become a huge number.
    const size_t looked = std::min(m_Active.size(), size_t(std::max(maxLights, 0)));
    for (size_t i = 0; i < looked; ++i)
    {
        const SharedLightData& record = *m_Active[i];
        if (record.GetRange() < 0.000001f || record.m_Intensity < 0.000001f)
            continue;
        const Vector3f position = record.m_LocalToWorld.GetPosition();
        // The edge of a spot's cone is longer than its axis, so the sphere around it grows by the
        // inverse cosine.
        const float radius = record.m_Type == kLightSpot ? record.m_Range * record.m_SpotInverseCosine : record.GetRange();
        const Vector4f sphere(position.x, position.y, position.z, radius);
        // The record is dropped unless its distance behind the planes is less than the radius.
        // Without parameters there are no planes to test against.
        if (camera.parameters != nullptr &&
            !(DistanceBehindPlanes(position, camera.parameters->cullingPlanes, camera.parameters->cullingPlaneCount) < radius))
            continue;
        Rectf rects[2];
        int32_t eyes = 0;
        // With the full viewport no rectangle needs computing: both cover the whole screen, and
        // the eye value is 3 for stereo and 1 otherwise.
        if (camera.fullViewport)
        {
            rects[0] = rects[1] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            eyes = camera.stereo ? 3 : 1;
        }
        else
            CalculateLightScreenRects(camera, sphere, record, rects, eyes);
        if (eyes == 0)
            continue;
        ActiveLight& entry = list.lights.emplace_back();
        // The entry's reference keeps the record out of the pool, and so from being rewritten,
        // until the renderer releases it.
        SetupLocalActiveLight(view, camera, rects, camera.stereo != 0, true, record, sphere, entry, 1.0f);
        // The count is added to and not set, so a caller can pass the same one to several calls.
        ++count;
    }
}

// The template's body is in this file alone, so each kind of transfer the header declares extern
// needs its line here.
template void LightsModule::Transfer(SafeBinaryRead&);
template void LightsModule::Transfer(BinaryStreamRead&);
template void LightsModule::Transfer(BinaryStreamWrite&);
template void LightsModule::Transfer(TypeTreeBuilder&);
template void LightsModule::Transfer(PPtrRemapper&);
