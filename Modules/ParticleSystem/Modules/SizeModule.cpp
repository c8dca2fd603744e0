#include "Modules/ParticleSystem/Modules/SizeModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSizeKernels.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>

SizeModule::SizeModule(MemLabelId label) : curve(MakeModuleCurve(label)), y(MakeModuleCurve(label)), z(MakeModuleCurve(label))
{
    Reset();
}

void SizeModule::Reset()
{
    enabled = false;
    separateAxes = false;
    for (MinMaxCurve* value : {&curve, &y, &z})
        value->Reset(kModeCurve, 1.0f);
}

template<class TransferFunction>
void SizeModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    TransferMinMaxCurveField(curve, "curve", transfer);
    TransferMinMaxCurveField(y, "y", transfer);
    TransferMinMaxCurveField(z, "z", transfer);
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
}

void SizeModule::Update(ParticleBuffer& particles, size_t first, size_t end) const
{
    using namespace ParticleSizeKernels;
    if (first >= end || !particles.GetStreams().hasSize)
        return;
    const SizeAxes axes = GetSizeAxes(curve, y, z, separateAxes, particles.GetStreams().hasSize3D);
    const float* bases[3] = {particles.startSize.x.data(), particles.startSize.y.data(), particles.startSize.z.data()};
    float* sizes[3] = {particles.size.x.data(), particles.size.y.data(), particles.size.z.data()};
    const auto ages = [&](size_t i) { return math4::Load(particles.agePercent.data() + i) * math4::Splat(0.01f); };
    for (int a = 0; a < axes.count; ++a)
        ScaleAxis(*axes.values[a], particles, bases[a], sizes[a], kSizeRandomSalt, first, end, ages);
}

void SizeModule::ScaleParticleSize(const ParticleRecord& particle, bool threeAxes, float size[3]) const
{
    const float t = particle.startLifetime == 0.0f ? 0.0f : (particle.startLifetime - particle.remainingLifetime) / particle.startLifetime;
    const float r = ParticleRandom01(particle.randomSeed, kSizeRandomSalt).value;
    const ParticleSizeKernels::SizeAxes axes = ParticleSizeKernels::GetSizeAxes(curve, y, z, separateAxes, threeAxes);
    for (int a = 0; a < axes.count; ++a)
        size[a] *= std::max(axes.values[a]->Evaluate(t, r), 0.0f);
}

float SizeModule::GetLargestFactor() const
{
    return ParticleSizeKernels::LargestFactor(ParticleSizeKernels::GetSizeAxes(curve, y, z, separateAxes, true));
}

template void SizeModule::Transfer(SafeBinaryRead&);
template void SizeModule::Transfer(BinaryStreamRead&);
template void SizeModule::Transfer(BinaryStreamWrite&);
template void SizeModule::Transfer(TypeTreeBuilder&);
template void SizeModule::Transfer(PPtrRemapper&);
