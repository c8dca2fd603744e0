/*
 * Collects the wind zones and force fields that may act on a particle system and adds their push
 * to the particles' velocities. GatherSources copies what the update needs into a list of sources
 * and holds a reference on each field's settings; ApplyForces then works from that list alone, for
 * one range of particles at a time. ReleaseSources drops the references; it runs at the start of
 * each gathering and when the list is destroyed. Wind is computed here in groups of four
 * particles, while the force field shapes have their own functions. Transfer stores and loads the
 * module's settings, including an older layout.
 */
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/ForceField/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ForceField/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Interfaces/IWind.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Rendering/Culling/StoredCullingMask.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// Named: the area builds in batches, where file-local names of several files meet.
namespace ExternalForces
{
    using namespace math4;

    // The layer of a field's game object as a bit of the mask.
    bool InMask(const GameObject& gameObject, uint32_t mask)
    {
        // The & 31 keeps the shift within the 32 bits, as a larger shift is undefined. Layer 5
        // tests bit 0x20.
        return (mask & (1u << (gameObject.GetLayer() & 31u))) != 0;
    }

    // A field that may act: on a game object that is active, and enabled itself.
    GameObject* ActingGameObject(const ParticleSystemForceField& field)
    {
        GameObject* gameObject = field.GetGameObjectPtr();
        // Returns the object rather than a bool, so callers can test its layer without fetching it
        // again; null means the field takes no part.
        return gameObject != nullptr && gameObject->IsActive() && field.GetEnabled() ? gameObject : nullptr;
    }

    // The voxels of the field's vector texture, read again when the texture changed.
    void RefreshVoxels(ParticleSystemForceField& field)
    {
        ForceFieldSettings* settings = field.GetSharedSettings();
        // The texture is compared by instance ID, so its pixels are read once for each texture
        // assigned and not at each gathering.
        const int32_t texture = settings->vectorTexture.GetInstanceID();
        if (texture == settings->loadedTexture)
            return;
        // Sources gathered earlier may still hold these settings, so they are made unique before
        // they are written. The result may be another object, which is why it goes back into the
        // field first.
        settings = ForceFieldSettings::MakeUnique(settings);
        field.SetSharedSettings(settings);
        // Noted before the loading is tried, so a texture that is missing or cannot be read is not
        // tried again at each update.
        settings->loadedTexture = texture;
        settings->voxels.clear();
        // Zeroed before any of the early returns below, so a failed load leaves an empty volume
        // and not the sizes of the previous texture.
        settings->voxelWidth = settings->voxelHeight = settings->voxelDepth = 0;
        const Texture3D* volume = settings->vectorTexture.Get();
        if (volume == nullptr)
            return;
        const int width = volume->GetDataWidth(), height = volume->GetDataHeight(), depth = volume->GetDepth();
        // Negative sizes count as 0, and the product is formed in size_t: 2048 in each direction
        // gives 8589934592, too much for an int.
        const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * size_t(std::max(depth, 0));
        dynamic_array<ColorRGBAf> pixels(kMemTempAlloc);
        pixels.resize_uninitialized(count, true);
        // A texture without readable pixels reports itself and leaves the field without voxels.
        if (count == 0 || pixels.size() != count || !volume->GetPixels(pixels.data(), 0))
            return;
        settings->voxels.resize_uninitialized(count, true);
        if (settings->voxels.size() != count)
            return;
        for (size_t i = 0; i < count; ++i)
            settings->voxels[i] = Vector4f(pixels[i].r, pixels[i].g, pixels[i].b, pixels[i].a);
        // Set last, once the voxels are filled, so sizes other than 0 mean that a complete volume
        // is there.
        settings->voxelWidth = width;
        settings->voxelHeight = height;
        settings->voxelDepth = depth;
    }

    void AddForceField(ExternalForceSources& sources, ParticleSystemForceField& field)
    {
        // Has to come before the settings are fetched, since it may give the field a different
        // settings object.
        RefreshVoxels(field);
        ForceFieldSettings* settings = field.GetSharedSettings();
        ExternalForceSource source{};
        // Stands in when the object has no transform. The game object itself is not tested here,
        // so callers must have passed the field through ActingGameObject.
        source.matrix.SetIdentity();
        if (Transform* transform = field.GetGameObjectPtr()->GetTransformPtr())
            transform->GetLocalToWorldMatrix(source.matrix);
        source.kind = settings->shape;
        source.parameters = settings;
        // Keeps the settings alive until ReleaseSources, even if the field is given others or
        // destroyed in the meantime. Each reference taken here is matched by one Release.
        settings->AddReference();
        sources.records.push_back(source);
    }

    // 1 + magnitude (cos a + cos 0.375 a + cos 0.05 a) / 3, a = time pi frequency.
    float WindPulse(const IWindZone& zone, float time)
    {
        const float a = time * 3.1415927f * zone.GetWindPulseFrequency();
        // At time 0 all three cosines are 1, so a magnitude of 0.5 gives 1 + 0.5 x 3 x 0.333 =
        // 1.4995. A magnitude of 0 gives a steady 1.
        return 1.0f + zone.GetWindPulseMagnitude() * (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f;
    }

    // Four 3D vectors held by component, one particle in each lane.
    struct Lanes3
    {
        float4 x, y, z;
    };

    // The multiplier of each particle of the group at i.
    float4 Multiplier(const ParticleBuffer& particles, size_t i, const MinMaxCurve& curve, CurveEvaluationKind kind, CurveEvaluationCaches& caches)
    {
        // Age is stored in percent while the curve is evaluated over 0 to 1, so 25 becomes 0.25.
        const float4 t = Load(particles.agePercent.data() + i) * Splat(0.01f);
        // The random value comes from the particle's own seed and a fixed salt, so a particle
        // keeps its place between two curves or constants from one step to the next.
        return EvaluateCurve4ByKind(kind, curve, t, ParticleRandom01x4(particles.randomSeed.data() + i, kExternalForcesMultiplierSalt), caches);
    }

    // The time step of each particle in the group at i, from the array if there is one, otherwise
    // the common step. The array begins at first, not at particle 0. Lanes from end on get 0: with
    // first 4, end 10 and i 8, the lanes hold steps[4], steps[5], 0 and 0.
    float4 StepsAt(const float* steps, float step, size_t first, size_t end, size_t i)
    {
        alignas(16) float lanes[4];
        for (size_t k = 0; k < 4; ++k)
            lanes[k] = i + k >= end ? 0.0f : steps != nullptr ? steps[i + k - first] : step;
        return Load(lanes);
    }

    // velocity += direction x strength x dt x m, everywhere.
    void ApplyDirectionalWind(const ExternalForceStep& step, const Vector3f& direction, float strength)
    {
        ParticleBuffer& particles = step.particles;
        // The kind of curve is settled once for the whole range, so the loop does not have to
        // examine the curve for each group.
        const CurveEvaluationKind kind = GetCurveEvaluationKind(step.multiplier);
        CurveEvaluationCaches caches;
        // The direction is used as given, without normalising, so its length scales the push.
        const float4 dx = Splat(direction.x * strength), dy = Splat(direction.y * strength), dz = Splat(direction.z * strength);
        ParticleStream3& v = particles.velocity;
        // The last group may reach past end, so the streams need storage for whole groups of four.
        // The zero steps from StepsAt leave the velocities in the surplus lanes as they were.
        for (size_t i = step.first; i < step.end; i += 4)
        {
            const float4 s = StepsAt(step.steps, step.step, step.first, step.end, i) * Multiplier(particles, i, step.multiplier, kind, caches);
            Store(v.x.data() + i, Load(v.x.data() + i) + dx * s);
            Store(v.y.data() + i, Load(v.y.data() + i) + dy * s);
            Store(v.z.data() + i, Load(v.z.data() + i) + dz * s);
        }
    }

    // velocity += (d / |d|) x strength x dt x m x (1 - f^2), d from the centre, f = |d| / radius
    // clamped into [0, 1]; no direction at the centre.
    void ApplySphericalWind(const ExternalForceStep& step, const Vector3f& centre, float radius, float strength)
    {
        ParticleBuffer& particles = step.particles;
        const CurveEvaluationKind kind = GetCurveEvaluationKind(step.multiplier);
        CurveEvaluationCaches caches;
        const float4 cx = Splat(centre.x), cy = Splat(centre.y), cz = Splat(centre.z);
        const float4 invRadius = Splat(1.0f / radius), zero = Splat(0.0f), one = Splat(1.0f);
        ParticleStream3& p = particles.position;
        ParticleStream3& v = particles.velocity;
        for (size_t i = step.first; i < step.end; i += 4)
        {
            const Lanes3 d = {Load(p.x.data() + i) - cx, Load(p.y.data() + i) - cy, Load(p.z.data() + i) - cz};
            const float4 q = d.x * d.x + d.y * d.y + d.z * d.z;
            // Without this test a particle at the centre would get an infinite inverse length, and
            // 0 times infinity would turn its velocity into NaN.
            const float4 live = CompareGreater(q, Splat(1e-30f));
            const float4 inverse = Select(live, Rsqrt(q), zero);
            // q / sqrt(q) is the distance, so one reciprocal root serves both the length and the
            // direction.
            const float4 r = q * inverse;
            const float4 f = Min(Max(r * invRadius, zero), one);
            // The inverse length is part of the factor, so multiplying by the unnormalised d below
            // gives a unit direction. With radius 10, a particle at 5 has f = 0.5 and gets 0.75 of
            // the strength; from 10 outwards it gets nothing.
            const float4 s = StepsAt(step.steps, step.step, step.first, step.end, i) * Multiplier(particles, i, step.multiplier, kind, caches) *
                             Splat(strength) * (one - f * f) * inverse;
            Store(v.x.data() + i, Load(v.x.data() + i) + d.x * s);
            Store(v.y.data() + i, Load(v.y.data() + i) + d.y * s);
            Store(v.z.data() + i, Load(v.z.data() + i) + d.z * s);
        }
    }
} // namespace ExternalForces

ExternalForceSources::~ExternalForceSources()
{
    // Covers a list that still holds references when it goes away. After an explicit release the
    // list is empty and this does nothing.
    ExternalForcesModule::ReleaseSources(*this);
}

ExternalForcesModule::ExternalForcesModule(MemLabelId)
    : multiplierCurve(MakeModuleCurve(kMemParticles)), influenceList(kMemParticles)
{
    // Gives the filter, the mask and the enabled flag their first values, which the initialiser
    // list does not set.
    Reset();
}

// Back to the defaults: disabled, a factor of 1, and a selection by layer that accepts all 32
// layers and ignores the list.
void ExternalForcesModule::Reset()
{
    enabled = false;
    multiplierCurve.Reset(kModeScalar, 1.0f);
    influenceFilter = kInfluenceFilterLayerMask;
    influenceMask = 0xFFFFFFFFu;
    influenceList.clear();
}

// One body serves reading, writing, type description and reference remapping. The order of the
// fields is the stored order, and the stream reader depends on it, so reordering them breaks
// stored data.
template<class TransferFunction>
void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    constexpr bool kClamp = kTransferClampsFields<TransferFunction>;
    transfer.SetVersion(2);
    ParticleSystemModule::Transfer(transfer);
    TransferMinMaxCurveField(multiplierCurve, "multiplierCurve", transfer);
    if constexpr (kClamp)
        ClampCurveConstants(multiplierCurve, 0.0f, std::numeric_limits<float>::infinity());
    transfer.Transfer(influenceFilter, "influenceFilter");
    StoredCullingMask mask{influenceMask};
    transfer.Transfer(mask, "influenceMask");
    // The checked reader looks the list up by name and keeps the current one if the field is
    // absent. The stream reader takes it straight from its position, and the other transfers
    // handle it as an ordinary field.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.OpenField("influenceList", "vector", nullptr, true) != 0)
        {
            transfer.TransferForceFieldList(influenceList);
            transfer.CloseField();
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryStreamRead>)
        transfer.TransferForceFieldList(influenceList);
    else
        transfer.Transfer(influenceList, "influenceList");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 1 stored one constant factor, taken as it is (below 0 it disables the module).
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            float multiplier = 1.0f;
            transfer.Transfer(multiplier, "multiplier");
            multiplierCurve.Reset(kModeScalar, multiplier);
        }
    }
    // GatherSources compares the filter with single values, so a number from outside the range is
    // brought to the nearest one: anything above the last becomes the mask and list together.
    if constexpr (kClamp)
        influenceFilter = std::clamp(influenceFilter, int32_t(kInfluenceFilterLayerMask), int32_t(kInfluenceFilterLayerMaskAndList));
}

// The body of the template is in this source file, so each transfer type used elsewhere has to be
// instantiated here or the link fails.
template void ExternalForcesModule::Transfer(SafeBinaryRead&);
template void ExternalForcesModule::Transfer(BinaryStreamRead&);
template void ExternalForcesModule::Transfer(BinaryStreamWrite&);
template void ExternalForcesModule::Transfer(TypeTreeBuilder&);
template void ExternalForcesModule::Transfer(PPtrRemapper&);

void ExternalForcesModule::GatherSources(ExternalForceSources& sources, double time) const
{
    using namespace ExternalForces;
    // Drops the references from the previous gathering before the list is filled again; clearing
    // the records alone would leak them.
    ReleaseSources(sources);
    sources.time = float(time);
    // Room for the listed fields at least; zones and fields found by layer may still make the list
    // grow.
    if (sources.records.capacity() < influenceList.size())
        sources.records.reserve(influenceList.size(), true);
    if (influenceFilter != kInfluenceFilterList && influenceMask != 0)
    {
        if (const IWind* wind = GetIWind())
        {
            const List<IWindZone>& zones = wind->GetWindZones();
            for (const ListNode<IWindZone>* node = zones.first(); node != zones.end(); node = node->GetNext())
            {
                const IWindZone* zone = node->GetOwner();
                // A zone carries a layer mask of its own, and one common bit is enough. Fields are
                // tested below by the layer of their game object instead.
                if ((zone->GetLayerMask() & influenceMask) == 0 || !zone->IsActiveAndEnabled())
                    continue;
                ExternalForceSource source{};
                source.matrix = zone->GetLocalToWorldMatrix();
                source.kind = kExternalForceWindZone;
                source.windMode = int16_t(zone->GetMode());
                source.windRadius = zone->GetRadius();
                // The pulse is fixed at the time of gathering, so all steps of one update see the
                // same strength.
                source.windStrength = zone->GetWindMain() * WindPulse(*zone, sources.time);
                sources.records.push_back(source);
            }
        }
        // By index: a field's texture may load while the list is walked.
        const dynamic_array<ParticleSystemForceField*>& fields = GetParticleSystemForceFields();
        for (size_t i = 0; i < fields.size(); ++i)
        {
            const GameObject* gameObject = ActingGameObject(*fields[i]);
            if (gameObject != nullptr && InMask(*gameObject, influenceMask))
                AddForceField(sources, *fields[i]);
        }
    }
    if (influenceFilter == kInfluenceFilterLayerMask)
        return;
    dynamic_array<ParticleSystemForceField*> listed(kMemTempAlloc);
    for (const PPtr<ParticleSystemForceField>& reference : influenceList)
    {
        ParticleSystemForceField* field = reference.Get();
        const GameObject* gameObject = field != nullptr ? ActingGameObject(*field) : nullptr;
        if (gameObject == nullptr)
            continue;
        // Taken by its layer already.
        if (influenceFilter == kInfluenceFilterLayerMaskAndList && InMask(*gameObject, influenceMask))
            continue;
        // A field entered several times acts once: a list of A, A, B leaves A and B.
        if (std::find(listed.begin(), listed.end(), field) == listed.end())
            listed.push_back(field);
    }
    // Resolved first: a texture loading for one field cannot stale the others' pointers.
    for (ParticleSystemForceField* field : listed)
        AddForceField(sources, *field);
}

// Adds the push of each gathered source to the particles from first up to, but not including, end.
// steps holds one time step per particle counted from first, or is null, in which case step
// applies to all.
void ExternalForcesModule::ApplyForces(const ExternalForceSources& sources, const ExternalForceFrame& frame, ParticleBuffer& particles, size_t first,
                                       size_t end, const float* steps, float step) const
{
    using namespace ExternalForces;
    // Written as a negated comparison so that NaN also returns here, which a test for <= 0 would
    // let through.
    if (!(multiplierCurve.scalar > 0.0f) || first >= end)
        return;
    const ExternalForceStep range{particles, first, end, steps, step, multiplierCurve};
    for (const ExternalForceSource& source : sources.records)
    {
        const Vector3f position = source.matrix.GetPosition();
        if (source.parameters == nullptr)
        {
            const Vector3f centre = frame.worldToSimulation.MultiplyPoint3x4(position);
            // Transformed by the 3x3 part alone: a direction must not pick up the translation that
            // the centre needs.
            const Vector3f direction = frame.worldToSimulation.MultiplyVector3x3(source.matrix.GetAxisZ());
            // A directional wind reaches everywhere and needs no bounds test. A spherical one is
            // skipped when its sphere misses the system's bounds, both taken in world space.
            if (source.windMode == kWindZoneDirectional)
                ApplyDirectionalWind(range, direction, source.windStrength);
            else if (source.windMode == kWindZoneSpherical && BoxSphereOverlap(frame.worldBounds, Sphere(position, source.windRadius)))
                ApplySphericalWind(range, centre, source.windRadius, source.windStrength);
            continue;
        }
        const ForceFieldSettings& field = *source.parameters;
        const Vector3f scale = source.matrix.GetLossyScale();
        // The range is in the field's own units, so the largest axis scale gives a sphere that
        // encloses it: a range of 2 under a scale of (1, -3, 2) is tested with radius 6. The
        // absolute value covers mirrored fields.
        const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        if (!BoxSphereOverlap(frame.worldBounds, Sphere(position, field.rangeEnd * largest)))
            continue;
        Matrix4x4f worldToField;
        // The products below apply from right to left: a particle goes from simulation space to
        // the world and then into the field, and the resulting force takes the way back.
        Matrix4x4f::Invert_Full(source.matrix, worldToField);
        Matrix4x4f simToField, fieldToSim;
        MultiplyMatrices4x4(worldToField, frame.simulationToWorld, simToField);
        MultiplyMatrices4x4(frame.worldToSimulation, source.matrix, fieldToSim);
        switch (source.kind)
        {
            case kForceFieldSphere: ApplyForceFieldSphere(range, simToField, fieldToSim, field); break;
            case kForceFieldHemisphere: ApplyForceFieldHemisphere(range, simToField, fieldToSim, field); break;
            case kForceFieldCylinder: ApplyForceFieldCylinder(range, simToField, fieldToSim, field); break;
            case kForceFieldBox: ApplyForceFieldBox(range, simToField, fieldToSim, field); break;
            // A shape not listed here adds no force.
            default: break;
        }
    }
}

// A wind zone has no settings, so references are dropped for field sources alone.
void ExternalForcesModule::ReleaseSources(ExternalForceSources& sources)
{
    for (const ExternalForceSource& source : sources.records)
        if (source.parameters != nullptr)
            ForceFieldSettings::Release(source.parameters);
    // Clearing is what makes a second call harmless: records left in place would have their
    // references dropped again.
    sources.records.clear();
}
