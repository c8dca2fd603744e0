/*
 * Adds a spin that depends on a particle's speed to its angular velocity. Update turns the speed
 * range into a scale and offset, then runs one kernel per axis over the particles, four at a time.
 * The kernel adds to the columns, so their base values must already be in place. Update does not
 * look at the enabled flag.
 */
#include "Modules/ParticleSystem/Modules/RotationBySpeedModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/ParticleSpeedRange.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

// Named: the area builds in batches, where file-local names of several files meet.
namespace RotationBySpeedKernels
{
    using namespace math4;

    void AddAngularVelocity(const MinMaxCurve& value, dynamic_array<float>& column, const ParticleBuffer& particles, const Vector2f& scaleOffset,
                            float threshold, size_t first, size_t end)
    {
        DispatchCurveKind(value, [&]<CurveEvaluationKind Kind>() {
            CurveEvaluationCaches caches;
            // Works on whole groups of four: a range of 0 to 6 runs at 0 and 4 and writes elements
            // 0 to 7. The columns and seeds must therefore have storage up to the end of the last
            // group.
            for (size_t i = first; i < end; i += 4)
            {
                const uint32_t* seeds = particles.randomSeed.data() + i;
                const float4 t = SpeedToCurveTime4(particles, i, scaleOffset);
                // The calls for z, x and y pass the same seeds and salt, so a particle uses one
                // random value for all its axes.
                const float4 w = EvaluateCurve4<Kind>(value, t, ParticleRandom01x4(seeds, kRotationBySpeedRandomSalt), caches);
                const float4 d = ParticleRandom01x4(seeds, kRotationDirectionSalt);
                // Draws above the threshold keep the curve's sign and the rest reverse it. With a
                // threshold of 0.25, a draw of 0.6 gives +1, while 0.25 itself gives -1.
                const float4 sign = Select(CompareGreater(d, Splat(threshold)), Splat(1.0f), Splat(-1.0f));
                Store(column.data() + i, Load(column.data() + i) + w * sign);
            }
        });
    }
}

RotationBySpeedModule::RotationBySpeedModule(MemLabelId label) : x(MakeModuleCurve(label)), y(MakeModuleCurve(label)), curve(MakeModuleCurve(label))
{
    Reset();
}

void RotationBySpeedModule::Reset()
{
    enabled = false;
    separateAxes = false;
    range = Vector2f(0.0f, 1.0f);
    x.Reset(kModeScalar, 0.0f);
    y.Reset(kModeScalar, 0.0f);
    curve.Reset(kModeScalar, 0.7853982f);
}

template<class TransferFunction>
void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    // The order of these calls is the stream layout, so moving one changes what the stream reader
    // takes for each field.
    TransferMinMaxCurveField(x, "x", transfer);
    TransferMinMaxCurveField(y, "y", transfer);
    TransferMinMaxCurveField(curve, "curve", transfer);
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
    StoredSpeedRange stored{range};
    transfer.Transfer(stored, "range");
    if constexpr (kTransferClampsFields<TransferFunction>)
        range = ClampSpeedRange(range);
}

void RotationBySpeedModule::Update(ParticleBuffer& particles, size_t first, size_t end, float flipThreshold) const
{
    using namespace RotationBySpeedKernels;
    const ParticleBufferStreams& streams = particles.GetStreams();
    // Without the angular velocity stream there is no column to write to.
    if (!streams.hasAngularVelocity || first >= end)
        return;
    const Vector2f scaleOffset = RangeToScaleOffset(range);
    // The z axis always takes "curve", whether or not the axes are separate.
    AddAngularVelocity(curve, particles.angularVelocity.z, particles, scaleOffset, flipThreshold, first, end);
    // The x and y columns exist only with 3-D rotation, which separate axes turn on.
    if (separateAxes && streams.hasRotation3D)
    {
        AddAngularVelocity(x, particles.angularVelocity.x, particles, scaleOffset, flipThreshold, first, end);
        AddAngularVelocity(y, particles.angularVelocity.y, particles, scaleOffset, flipThreshold, first, end);
    }
}

// Transfer is defined in this file, so each transfer type in use elsewhere needs an instantiation
// here.
template void RotationBySpeedModule::Transfer(SafeBinaryRead&);
template void RotationBySpeedModule::Transfer(BinaryStreamRead&);
template void RotationBySpeedModule::Transfer(BinaryStreamWrite&);
template void RotationBySpeedModule::Transfer(TypeTreeBuilder&);
template void RotationBySpeedModule::Transfer(PPtrRemapper&);
