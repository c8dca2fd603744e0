/*
 * Adds spin to a particle buffer by two routes that have to agree. Update evaluates the curves
 * four particles at a time and adds to the angular velocity columns, while AddIntegratedRotation
 * takes the curves' integrals one particle at a time and adds to the rotation columns. Both hash
 * the particle's stored seed with the same two salts, one for the pick between curves and one for
 * the direction, so nothing has to be remembered between steps. A change to a salt, a comparison
 * or the age scale in one route has to be made in the other too.
 */
#include "Modules/ParticleSystem/Modules/RotationModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurveIntegrals.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

// Named: the area builds in batches, where file-local names of several files meet.
namespace RotationKernels
{
    using namespace math4;

    // +1 where the direction draw is above the threshold, else -1.
    float4 Signs(const uint32_t* seeds, float threshold)
    {
        const float4 d = ParticleRandom01x4(seeds, kRotationDirectionSalt);
        return Select(CompareGreater(d, Splat(threshold)), Splat(1.0f), Splat(-1.0f));
    }

    // One-particle form of Signs: same salt and same strict comparison, so a draw equal to the
    // threshold turns backward in both.
    float Sign(uint32_t seed, float threshold)
    {
        return ParticleRandom01(seed, kRotationDirectionSalt).value > threshold ? 1.0f : -1.0f;
    }

    void AddAngularVelocity(const MinMaxCurve& value, dynamic_array<float>& column, const ParticleBuffer& particles, float threshold, size_t first,
                            size_t end)
    {
        DispatchCurveKind(value, [&]<CurveEvaluationKind Kind>() {
            CurveEvaluationCaches caches;
            // Whole groups are loaded and stored: with end 6 the second pass touches elements 4 to
            // 7, so the columns need room up to the next multiple of four.
            for (size_t i = first; i < end; i += 4)
            {
                const uint32_t* seeds = particles.randomSeed.data() + i;
                // Ages are stored as 0 to 100, curve times run from 0 to 1.
                const float4 t = Load(particles.agePercent.data() + i) * Splat(0.01f);
                const float4 r = ParticleRandom01x4(seeds, kRotationRandomSalt);
                const float4 w = EvaluateCurve4<Kind>(value, t, r, caches);
                // Added, not assigned, so spin already in the column stays; a second call over the
                // same range in one step would count twice.
                Store(column.data() + i, Load(column.data() + i) + w * Signs(seeds, threshold));
            }
        });
    }

    void AddAngle(const MinMaxCurve& value, dynamic_array<float>& column, const ParticleBuffer& particles, float threshold)
    {
        const MinMaxCurveIntegrals integrals(value, GetCurveEvaluationKind(value));
        for (size_t i = 0; i < particles.GetParticleCount(); ++i)
        {
            const uint32_t seed = particles.randomSeed[i];
            const float lifetime = 1.0f / particles.invStartLifetime[i];
            // The integral runs over normalised age, so the lifetime in seconds scales it to
            // radians. A constant 1.5 at age 50 with invStartLifetime 0.5 gives 2 * (1.5 * 0.5) =
            // 1.5 rad.
            const float turned = integrals.Evaluate(particles.agePercent[i] * 0.01f, ParticleRandom01(seed, kRotationRandomSalt).value).x;
            column[i] += lifetime * turned * Sign(seed, threshold);
        }
    }
}

RotationModule::RotationModule(MemLabelId label) : x(MakeModuleCurve(label)), y(MakeModuleCurve(label)), curve(MakeModuleCurve(label))
{
    Reset();
}

void RotationModule::Reset()
{
    enabled = false;
    separateAxes = false;
    x.Reset(kModeScalar, 0.0f);
    y.Reset(kModeScalar, 0.0f);
    // A quarter of pi: 45 degrees per second.
    curve.Reset(kModeScalar, 0.7853982f);
}

template<class TransferFunction>
void RotationModule::Transfer(TransferFunction& transfer)
{
    // The base's fields come first, and the order of these calls is the stored order; moving one
    // changes the layout of the data.
    ParticleSystemModule::Transfer(transfer);
    TransferMinMaxCurveField(x, "x", transfer);
    TransferMinMaxCurveField(y, "y", transfer);
    TransferMinMaxCurveField(curve, "curve", transfer);
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
}

void RotationModule::Update(ParticleBuffer& particles, float flipThreshold, size_t first, size_t end) const
{
    using namespace RotationKernels;
    const ParticleBufferStreams& streams = particles.GetStreams();
    if (!streams.hasAngularVelocity || first >= end)
        return;
    AddAngularVelocity(curve, particles.angularVelocity.z, particles, flipThreshold, first, end);
    // The x and y columns exist only with 3-D rotation, which separate axes turn on.
    if (separateAxes && streams.hasRotation3D)
    {
        AddAngularVelocity(x, particles.angularVelocity.x, particles, flipThreshold, first, end);
        AddAngularVelocity(y, particles.angularVelocity.y, particles, flipThreshold, first, end);
    }
}

void RotationModule::AddIntegratedRotation(ParticleBuffer& particles, float flipThreshold) const
{
    using namespace RotationKernels;
    AddAngle(curve, particles.rotation.z, particles, flipThreshold);
    if (separateAxes && particles.GetStreams().hasRotation3D)
    {
        AddAngle(x, particles.rotation.x, particles, flipThreshold);
        AddAngle(y, particles.rotation.y, particles, flipThreshold);
    }
}

// The template's body is visible in this source alone, so a further transfer type needs a line
// here and its extern twin in the header.
template void RotationModule::Transfer(SafeBinaryRead&);
template void RotationModule::Transfer(BinaryStreamRead&);
template void RotationModule::Transfer(BinaryStreamWrite&);
template void RotationModule::Transfer(TypeTreeBuilder&);
template void RotationModule::Transfer(PPtrRemapper&);
