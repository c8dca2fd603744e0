#include "Modules/ParticleSystem/Modules/SizeBySpeedModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSizeKernels.h"
#include "Modules/ParticleSystem/Modules/ParticleSpeedRange.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <cmath>

SizeBySpeedModule::SizeBySpeedModule(MemLabelId label) : curve(MakeModuleCurve(label)), y(MakeModuleCurve(label)), z(MakeModuleCurve(label))
{
    Reset();
}

void SizeBySpeedModule::Reset()
{
    enabled = false;
    separateAxes = false;
    range = Vector2f(0.0f, 1.0f);
    for (MinMaxCurve* value : {&curve, &y, &z})
        value->Reset(kModeCurve, 1.0f);
}

template<class TransferFunction>
void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    TransferMinMaxCurveField(curve, "curve", transfer);
    TransferMinMaxCurveField(y, "y", transfer);
    TransferMinMaxCurveField(z, "z", transfer);
    StoredSpeedRange stored{range};
    transfer.Transfer(stored, "range");
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
    if constexpr (kTransferClampsFields<TransferFunction>)
        range = ClampSpeedRange(range);
}

void SizeBySpeedModule::Update(ParticleBuffer& particles, size_t first, size_t end, bool sizesWritten) const
{
    using namespace ParticleSizeKernels;
    if (first >= end || !particles.GetStreams().hasSize)
        return;
    const SizeAxes axes = GetSizeAxes(curve, y, z, separateAxes, particles.GetStreams().hasSize3D);
    const ParticleStream3& base = sizesWritten ? particles.size : particles.startSize;
    const float* bases[3] = {base.x.data(), base.y.data(), base.z.data()};
    float* sizes[3] = {particles.size.x.data(), particles.size.y.data(), particles.size.z.data()};
    const Vector2f scaleOffset = RangeToScaleOffset(range);
    const auto speeds = [&](size_t i) { return SpeedToCurveTime4(particles, i, scaleOffset); };
    for (int a = 0; a < axes.count; ++a)
        ScaleAxis(*axes.values[a], particles, bases[a], sizes[a], kSizeBySpeedRandomSalt, first, end, speeds);
}

void SizeBySpeedModule::ScaleParticleSize(const ParticleRecord& particle, bool threeAxes, float size[3]) const
{
    float sum = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        const float v = particle.velocity[a] + particle.animatedVelocity[a];
        sum += v * v;
    }
    const Vector2f scaleOffset = RangeToScaleOffset(range);
    const float t = std::clamp(std::sqrt(sum) * scaleOffset.x + scaleOffset.y, 0.0f, 1.0f);
    const float r = ParticleRandom01(particle.randomSeed, kSizeBySpeedRandomSalt).value;
    const ParticleSizeKernels::SizeAxes axes = ParticleSizeKernels::GetSizeAxes(curve, y, z, separateAxes, threeAxes);
    for (int a = 0; a < axes.count; ++a)
        size[a] *= std::max(axes.values[a]->Evaluate(std::isnan(t) ? 0.0f : t, r), 0.0f);
}

float SizeBySpeedModule::GetLargestFactor() const
{
    return ParticleSizeKernels::LargestFactor(ParticleSizeKernels::GetSizeAxes(curve, y, z, separateAxes, true));
}

template void SizeBySpeedModule::Transfer(SafeBinaryRead&);
template void SizeBySpeedModule::Transfer(BinaryStreamRead&);
template void SizeBySpeedModule::Transfer(BinaryStreamWrite&);
template void SizeBySpeedModule::Transfer(TypeTreeBuilder&);
template void SizeBySpeedModule::Transfer(PPtrRemapper&);
