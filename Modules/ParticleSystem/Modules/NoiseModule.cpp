/*
 * Pushes, turns and resizes particles with a curl-noise field, working on groups of four SIMD
 * lanes. Update advances the scroll offset, picks a kernel compiled for the field's dimension,
 * octave use and per-axis strengths, and hands it to RunBatches, which cuts the range into job
 * batches and waits for them. The kernel adds to velocity, rotation and the noise sum, and stores
 * the raw noise as an impulse where those columns exist. ApplySize later reads that impulse, so it
 * has to follow Update in a step. Batches share the module read-only and write separate particle
 * ranges.
 */
#include "Modules/ParticleSystem/Modules/NoiseModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/NoiseModuleField.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <utility>

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/Modules/NoiseModule"

// Named: the area builds in batches, where file-local names of several files meet.
namespace NoiseKernels
{
    using namespace math4;

    // pi / 360: half a degree in radians per unit of the noise.
    constexpr float kRotationScale = 0.008726646f;

    float ClampFloat(float value, float low, float high)
    {
        // The negated test also catches NaN, which compares false with everything and so comes out
        // as low.
        return !(value >= low) ? low : value > high ? high : value;
    }

    // The ramp 2 t - 1: keys (0, -1) and (1, 1), both tangents the segment's slope 2.
    void ResetRemap(MinMaxCurve& curve)
    {
        curve.Reset(kModeCurve, 1.0f);
        Keyframe keys[2] = {Keyframe(0.0f, -1.0f), Keyframe(1.0f, 1.0f)};
        for (Keyframe& key : keys)
            key.inSlope = key.outSlope = 2.0f;
        // Keys are edited behind the curve's back, so BuildCurves has to follow before anything
        // evaluates it.
        curve.EditMaxCurve().curve.Assign(keys, keys + 2);
        curve.BuildCurves();
    }

    // One batch of particles; every batch of one update reads the same module and offsets.
    struct NoiseJobRecord
    {
        const NoiseModule* module;
        ParticleBuffer* particles;
        size_t first;
        size_t end;
        float offsets[4];     // 100 x the system's three draws, then 0
        const float* steps;   // per particle from stepsFirst, or null for step
        size_t stepsFirst;
        size_t stepsEnd;
        float step;
        float scroll;
    };

    // Seconds stepped by the four particles from i. Lanes at or past stepsEnd get 0, which keeps
    // the read inside the steps array and adds nothing to the padding lanes: with stepsEnd 10 and
    // i 8, lanes 8 and 9 get their steps and lanes 10 and 11 get 0. The array is indexed relative
    // to stepsFirst, the start of the whole update, not of the batch.
    float4 StepsAt(const NoiseJobRecord& record, size_t i)
    {
        alignas(16) float lanes[4];
        for (size_t k = 0; k < 4; ++k)
            lanes[k] = i + k >= record.stepsEnd ? 0.0f : record.steps != nullptr ? record.steps[i + k - record.stepsFirst] : record.step;
        return Load(lanes);
    }

    struct Lanes3
    {
        float4 x, y, z;
    };

    // Reads and writes back four whole lanes, so each column must have room up to the next
    // multiple of four after the last particle.
    void Add3(ParticleStream3& s, size_t i, const Lanes3& v, float4 scale)
    {
        Store(s.x.data() + i, Load(s.x.data() + i) + scale * v.x);
        Store(s.y.data() + i, Load(s.y.data() + i) + scale * v.y);
        Store(s.z.data() + i, Load(s.z.data() + i) + scale * v.z);
    }

    // The three template arguments are settled before the loop, so choices that are the same for
    // every particle cost nothing per group.
    template<int Dimension, bool Fractal, bool PerAxis>
    void Kernel(const NoiseJobRecord& record)
    {
        const NoiseModule& m = *record.module;
        ParticleBuffer& particles = *record.particles;
        const ParticleBufferStreams& streams = particles.GetStreams();
        // The fields are public and can be set without passing through Transfer's clamp; this
        // floor keeps the division below finite for a frequency of zero or less.
        const float f = std::max(m.frequency, 0.000001f);
        const float invF = 1.0f / f;
        // With damping, a frequency of 0.5 doubles the noise and a frequency of 2 halves it.
        const float4 damp = Splat(m.damping ? invF : 1.0f);
        const NoiseOctaves octaves{m.octaves, m.octaveScale, m.octaveMultiplier};
        // Without separate axes, y and z refer to the x curves, so the remap loop below needs no
        // special case.
        const MinMaxCurve& strengthY = PerAxis ? m.strengthY : m.strength;
        const MinMaxCurve& strengthZ = PerAxis ? m.strengthZ : m.strength;
        const MinMaxCurve& remapY = PerAxis ? m.remapY : m.remap;
        const MinMaxCurve& remapZ = PerAxis ? m.remapZ : m.remap;
        const CurveEvaluationKind kinds[3] = {GetCurveEvaluationKind(m.strength), GetCurveEvaluationKind(strengthY), GetCurveEvaluationKind(strengthZ)};
        const CurveEvaluationKind remapKinds[3] = {GetCurveEvaluationKind(m.remap), GetCurveEvaluationKind(remapY), GetCurveEvaluationKind(remapZ)};
        const CurveEvaluationKind positionKind = GetCurveEvaluationKind(m.positionAmount);
        const CurveEvaluationKind rotationKind = GetCurveEvaluationKind(m.rotationAmount);
        const bool turns = m.rotationAmount.scalar != 0.0f;
        const bool rotation3D = streams.hasRotation3D;
        // Local to this call, so batches running at the same time never share a cache; each curve
        // has its own.
        CurveEvaluationCaches caches[3], remapCaches[3], positionCaches, rotationCaches;
        const float4 ox = Splat(record.offsets[0]), oy = Splat(record.offsets[1]), oz = Splat(record.offsets[2]);
        const float4 one = Splat(1.0f), zero = Splat(0.0f), half = Splat(0.5f);
        // Maps noise in [-2f, 2f] to [0, 1] for the remap curve and its result back. With f = 0.5,
        // noise 0.4 gives t = 0.7; the default ramp turns that into 0.4 and the output scale of 1
        // leaves it there, so the default remap changes nothing within the range.
        const float4 remapIn = Splat(0.5f * invF), remapOut = Splat(2.0f * f);
        // The last group may run past record.end. Groups never straddle two batches, because batch
        // lengths are multiples of four and the range starts on one.
        for (size_t i = record.first; i < record.end; i += 4)
        {
            // Age is stored in percent, while curves take a fraction: 25 becomes 0.25.
            const float4 a = Load(particles.agePercent.data() + i) * Splat(0.01f);
            const uint32_t* seeds = particles.randomSeed.data() + i;
            // Rebuilt from the particle seeds for each group, so the draws depend on the seed and
            // salt and not on batching. The x draw comes first, which gives x the same value
            // whether or not the axes are separate.
            ParticleRandomStream4 random(seeds, kNoiseStrengthSalt);
            const float4 r0 = random.Next();
            float4 sx, sy, sz;
            sx = EvaluateCurve4ByKind(kinds[0], m.strength, a, r0, caches[0]);
            if constexpr (PerAxis)
            {
                const float4 r1 = random.Next();
                const float4 r2 = random.Next();
                sy = EvaluateCurve4ByKind(kinds[1], strengthY, a, r1, caches[1]);
                sz = EvaluateCurve4ByKind(kinds[2], strengthZ, a, r2, caches[2]);
            }
            else
                sy = sz = sx;

            // Only the sampling point is shifted; the particle positions stay as they are.
            const float4 X = Load(particles.position.x.data() + i) + ox;
            const float4 Y = Load(particles.position.y.data() + i) + oy;
            const float4 Z = Load(particles.position.z.data() + i) + oz;
            NoiseVector4 c = CurlNoise<Dimension, Fractal>(X, Y, Z, record.scroll, f, octaves);
            if (m.remapEnabled)
            {
                float4* axes[3] = {&c.x, &c.y, &c.z};
                const MinMaxCurve* curves[3] = {&m.remap, &remapY, &remapZ};
                for (int k = 0; k < 3; ++k)
                {
                    // Noise beyond the range is held at the curve's ends. The random value passed
                    // to the curve is 1, so a particle's seed has no influence on remapping.
                    const float4 t = Min(Max(*axes[k] * remapIn * half + half, zero), one);
                    *axes[k] = EvaluateCurve4ByKind(remapKinds[k], *curves[k], t, one, remapCaches[k]) * remapOut;
                }
            }
            // Common to all the outputs below, each of which applies its own scale to it.
            const Lanes3 noise = {damp * (sx * c.x), damp * (sy * c.y), damp * (sz * c.z)};

            // There is no step factor here because this is a velocity; rotation and the noise sum
            // are accumulated amounts and do get one.
            const float4 p = EvaluateCurve4ByKind(positionKind, m.positionAmount, a, ParticleRandom01x4(seeds, kNoisePositionSalt), positionCaches);
            Add3(particles.animatedVelocity, i, noise, p);
            // The zero fallback is never read, since both users of steps are behind the same
            // conditions.
            const bool needsSteps = turns || streams.hasNoiseSum;
            const float4 steps = needsSteps ? StepsAt(record, i) : zero;
            if (turns)
            {
                const float4 r = ParticleRandom01x4(seeds, kNoiseRotationSalt);
                // An amount of 1 over a step of 0.02 s with noise 1 turns by about 0.0001745
                // radians, or 0.01 degrees.
                const float4 q = EvaluateCurve4ByKind(rotationKind, m.rotationAmount, a, r, rotationCaches) * steps * Splat(kRotationScale);
                if (rotation3D)
                    Add3(particles.rotation, i, noise, q);
                else
                    Store(particles.rotation.z.data() + i, Load(particles.rotation.z.data() + i) + q * noise.z);
            }
            // Sums noise times seconds, without the position amount.
            if (streams.hasNoiseSum)
                Add3(particles.noiseSum, i, noise, steps);
            if (streams.hasNoiseImpulse)
            {
                // Overwritten rather than added to, so the size pass sees only the latest update's
                // noise.
                Store(particles.noiseImpulse.x.data() + i, noise.x);
                Store(particles.noiseImpulse.y.data() + i, noise.y);
                Store(particles.noiseImpulse.z.data() + i, noise.z);
            }
        }
    }

    // Gives the kernel the untyped signature that job entries take; data must point to a
    // NoiseJobRecord.
    template<int Dimension, bool Fractal, bool PerAxis>
    void KernelJob(void* data)
    {
        Kernel<Dimension, Fractal, PerAxis>(*static_cast<const NoiseJobRecord*>(data));
    }

    using KernelFunction = void(void*);

    // Turns the two run-time flags into one of the four kernels compiled for this dimension.
    template<int Dimension>
    KernelFunction* SelectKernel(bool fractal, bool perAxis)
    {
        if (fractal)
            return perAxis ? &KernelJob<Dimension, true, true> : &KernelJob<Dimension, true, false>;
        return perAxis ? &KernelJob<Dimension, false, true> : &KernelJob<Dimension, false, false>;
    }

    // The records and job entries of this many batches stay on the stack (2,000 bytes or less).
    constexpr size_t kStackBatches = 2000 / (sizeof(NoiseJobRecord) + sizeof(JobEntry));

    void RunBatches(KernelFunction* kernel, const NoiseJobRecord& base, const ParticleSystemReadOnlyState& settings)
    {
        const NoiseBatches batches = GetNoiseBatches(base.first, base.end);
        if (batches.count == 0)
            return;
        // Reseeded from the system's seed on every call, so the offsets stay the same from step to
        // step while the seed does. Drawing afresh from a running generator would make the field
        // jump.
        Random random;
        random.SetSeed(settings.randomSeed);
        NoiseJobRecord shared = base;
        for (int k = 0; k < 3; ++k)
            shared.offsets[k] = 100.0f * random.GetFloat();
        shared.offsets[3] = 0.0f;
        // A single batch runs directly on the calling thread; shared already covers the full
        // range.
        if (batches.count == 1)
        {
            kernel(&shared);
            return;
        }
        NoiseJobRecord stackRecords[kStackBatches];
        JobEntry stackEntries[kStackBatches];
        NoiseJobRecord* records = stackRecords;
        JobEntry* entries = stackEntries;
        // Too many batches for the stack arrays move both arrays to temporary job memory, freed
        // below under the same condition.
        const bool onHeap = batches.count > kStackBatches;
        if (onHeap)
        {
            records = static_cast<NoiseJobRecord*>(TRELM_MALLOC(kMemTempJobAlloc, batches.count * sizeof(NoiseJobRecord)));
            entries = static_cast<JobEntry*>(TRELM_MALLOC(kMemTempJobAlloc, batches.count * sizeof(JobEntry)));
        }
        for (size_t k = 0; k < batches.count; ++k)
        {
            records[k] = shared;
            records[k].first = base.first + k * batches.length;
            // The last batch stops at the real end, which need not be a multiple of four.
            records[k].end = std::min(records[k].first + batches.length, base.end);
            entries[k] = {kernel, &records[k]};
        }
        // No dependency on the queue's default fence: this may run inside the system's own
        // update job, which that fence can cover.
        JobFence fence;
        ScheduleMultipleJobs(fence, entries, int(batches.count), kJobFlagNoDependency);
        // The entries point into the records, so both arrays must outlive the jobs; this wait has
        // to come before the frees and the return.
        SyncFence(fence);
        if (onHeap)
        {
            TRELM_FREE(kMemTempJobAlloc, entries);
            TRELM_FREE(kMemTempJobAlloc, records);
        }
    }

    // Scales each size axis by the impulse on the same axis. With a single size column only x is
    // used, for the size and the impulse alike.
    template<CurveEvaluationKind Kind>
    void ScaleSizes(const NoiseModule& m, ParticleBuffer& particles, bool sizeWritten, size_t first, size_t end)
    {
        const ParticleBufferStreams& streams = particles.GetStreams();
        const int axes = streams.hasSize3D ? 3 : 1;
        ParticleStream3& size = particles.size;
        // When sizes were already written this step, source and destination are the same columns
        // and the scaling is in place; otherwise the start sizes are read and left untouched.
        const ParticleStream3& source = sizeWritten ? particles.size : particles.startSize;
        const dynamic_array<float>* from[3] = {&source.x, &source.y, &source.z};
        dynamic_array<float>* to[3] = {&size.x, &size.y, &size.z};
        const dynamic_array<float>* impulse[3] = {&particles.noiseImpulse.x, &particles.noiseImpulse.y, &particles.noiseImpulse.z};
        CurveEvaluationCaches caches;
        const float4 zero = Splat(0.0f), one = Splat(1.0f), half = Splat(0.5f);
        for (size_t i = first; i < end; i += 4)
        {
            const float4 a = Load(particles.agePercent.data() + i) * Splat(0.01f);
            // Kind is a template argument, so the random value is computed just for the kinds
            // listed here; the others get zero.
            const bool draws = Kind == kCurveKindTwoConstants || Kind == kCurveKindTwoFastCurves || Kind == kCurveKindPlain;
            const float4 r = draws ? ParticleRandom01x4(particles.randomSeed.data() + i, kNoiseSizeSalt) : zero;
            const float4 amount = EvaluateCurve4<Kind>(m.sizeAmount, a, r, caches);
            for (int k = 0; k < axes; ++k)
            {
                // The floor at 0 keeps a size from changing sign: amount 1 with impulse 0.6 gives
                // 1.3, while impulse -3 gives -0.5 and so 0.
                const float4 factor = Max(zero, one + half * amount * Load(impulse[k]->data() + i));
                Store(to[k]->data() + i, Load(from[k]->data() + i) * factor);
            }
        }
    }
}

NoiseBatches GetNoiseBatches(size_t first, size_t end)
{
    // Returning early avoids an unsigned wrap in end - first and a division by a zero count.
    if (end <= first)
        return {0, 0};
    const size_t n = end - first;
    const size_t count = (n + kNoiseBatchSize - 1) / kNoiseBatchSize;
    // The per-batch share is rounded up, then raised to a multiple of four. For 1100 particles,
    // count is 3 and the share 367 becomes 368, giving batches of 368, 368 and 364.
    const size_t length = ((n + count - 1) / count + 3) / 4 * 4;
    // Rounding the length up can leave nothing for the last batches of a long range.
    return {(n + length - 1) / length, length};
}

// The label has to reach each curve at construction; Reset then supplies the values, so a new
// module equals a reset one.
NoiseModule::NoiseModule(MemLabelId label)
    : strength(MakeModuleCurve(label)), strengthY(MakeModuleCurve(label)), strengthZ(MakeModuleCurve(label)), scrollSpeed(MakeModuleCurve(label)),
      remap(MakeModuleCurve(label)), remapY(MakeModuleCurve(label)), remapZ(MakeModuleCurve(label)), positionAmount(MakeModuleCurve(label)),
      rotationAmount(MakeModuleCurve(label)), sizeAmount(MakeModuleCurve(label))
{
    Reset();
}

void NoiseModule::Reset()
{
    enabled = false;
    strength.Reset(kModeScalar, 1.0f);
    strengthY.Reset(kModeScalar, 1.0f);
    strengthZ.Reset(kModeScalar, 1.0f);
    separateAxes = false;
    frequency = 0.5f;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    scrollSpeed.Reset(kModeScalar, 0.0f);
    // The ramps are set even though remapping starts disabled, so switching it on begins from a
    // neutral curve.
    NoiseKernels::ResetRemap(remap);
    NoiseKernels::ResetRemap(remapY);
    NoiseKernels::ResetRemap(remapZ);
    remapEnabled = false;
    positionAmount.Reset(kModeScalar, 1.0f);
    // A zero scalar switches off the turning branch of the kernel and, for the size amount, the
    // whole size pass.
    rotationAmount.Reset(kModeScalar, 0.0f);
    sizeAmount.Reset(kModeScalar, 0.0f);
    m_ScrollOffset = 0.0f;
}

// The order of the calls is the order of the serialized data, so moving a field changes the
// layout.
template<class TransferFunction>
void NoiseModule::Transfer(TransferFunction& transfer)
{
    using NoiseKernels::ClampFloat;
    // Known at compile time from the transfer type; types that do not clamp contain none of the
    // range code.
    constexpr bool kClamp = kTransferClampsFields<TransferFunction>;
    ParticleSystemModule::Transfer(transfer);
    for (auto [curve, name] : {std::pair{&strength, "strength"}, std::pair{&strengthY, "strengthY"}, std::pair{&strengthZ, "strengthZ"}})
    {
        TransferMinMaxCurveField(*curve, name, transfer);
        if constexpr (kClamp)
            ClampCurveConstantsSigned(*curve);
    }
    transfer.Transfer(separateAxes, "separateAxes");
    // A bool is smaller than the fields around it, so each one or run of them is followed by an
    // alignment.
    transfer.Align();
    transfer.Transfer(frequency, "frequency");
    if constexpr (kClamp)
        frequency = ClampFloat(frequency, 0.0001f, 100000.0f);
    transfer.Transfer(damping, "damping");
    transfer.Align();
    transfer.Transfer(octaves, "octaves");
    if constexpr (kClamp)
    {
        // 7 becomes 4, while 1, 0 and negative values all become 1.
        octaves = std::min(octaves, int32_t(4));
        if (octaves < 2)
            octaves = 1;
    }
    transfer.Transfer(octaveMultiplier, "octaveMultiplier");
    if constexpr (kClamp)
        octaveMultiplier = ClampFloat(octaveMultiplier, 0.0f, 1.0f);
    transfer.Transfer(octaveScale, "octaveScale");
    if constexpr (kClamp)
        octaveScale = ClampFloat(octaveScale, 1.0f, 4.0f);
    transfer.Transfer(quality, "quality");
    if constexpr (kClamp)
        quality = std::clamp(quality, int32_t(0), int32_t(2));
    for (auto [curve, name] :
         {std::pair{&scrollSpeed, "scrollSpeed"}, std::pair{&remap, "remap"}, std::pair{&remapY, "remapY"}, std::pair{&remapZ, "remapZ"}})
    {
        TransferMinMaxCurveField(*curve, name, transfer);
        if constexpr (kClamp)
            ClampCurveConstantsSigned(*curve);
    }
    transfer.Transfer(remapEnabled, "remapEnabled");
    transfer.Align();
    for (auto [curve, name] :
         {std::pair{&positionAmount, "positionAmount"}, std::pair{&rotationAmount, "rotationAmount"}, std::pair{&sizeAmount, "sizeAmount"}})
    {
        TransferMinMaxCurveField(*curve, name, transfer);
        // These curves have no constant limits, but still need rebuilding after their data moves.
        if constexpr (kClamp)
            curve->BuildCurves();
    }
}

void NoiseModule::Update(const ParticleSystemReadOnlyState& settings, ParticleBuffer& particles, size_t first, size_t end, const float* steps,
                         float step, float playbackTime)
{
    using namespace NoiseKernels;
    // Only a regular step moves the scroll, so calls with per-particle steps sample the field
    // where it stands. A speed of 2 over 0.02 s adds 0.04.
    if (steps == nullptr)
    {
        // Random value 1: the upper constant or curve.
        const float v = scrollSpeed.Evaluate(playbackTime / settings.lengthInSec, 1.0f);
        m_ScrollOffset += step * v;
    }
    // Tested after the scroll has advanced, so the field keeps moving while there are no
    // particles.
    if (first >= end)
        return;
    const bool fractal = octaves >= 2;
    KernelFunction* kernel = nullptr;
    // Quality 0, 1 and 2 select one, two and three dimensions. Any other value logs an error and
    // leaves the particles unchanged.
    switch (quality)
    {
        case 0: kernel = SelectKernel<1>(fractal, separateAxes); break;
        case 1: kernel = SelectKernel<2>(fractal, separateAxes); break;
        case 2: kernel = SelectKernel<3>(fractal, separateAxes); break;
        default:
            TRELM_ERROR("Unexpected number of dimensions passed to particle noise");
            return;
    }
    // The offsets start empty and are filled in by RunBatches. The range is passed twice because
    // batches narrow the first pair, while the second keeps describing the steps array.
    const NoiseJobRecord base{this, &particles, first, end, {}, steps, first, end, step, m_ScrollOffset};
    RunBatches(kernel, base, settings);
}

void NoiseModule::ApplySize(ParticleBuffer& particles, bool sizeWritten, size_t first, size_t end) const
{
    const ParticleBufferStreams& streams = particles.GetStreams();
    // The impulse column is the input and the drawn size column the output, so the pass is skipped
    // when either is absent.
    if (sizeAmount.scalar == 0.0f || !streams.hasNoiseImpulse || !streams.hasSize || first >= end)
        return;
    // Resolves the curve kind once for the range, so the loop holds no per-group switch on it.
    DispatchCurveKind(sizeAmount, [&]<CurveEvaluationKind Kind>() { NoiseKernels::ScaleSizes<Kind>(*this, particles, sizeWritten, first, end); });
}

// Transfer is defined in this source file, so each transfer type needs an instantiation here,
// matching an extern declaration in the header.
template void NoiseModule::Transfer(SafeBinaryRead&);
template void NoiseModule::Transfer(BinaryStreamRead&);
template void NoiseModule::Transfer(BinaryStreamWrite&);
template void NoiseModule::Transfer(TypeTreeBuilder&);
template void NoiseModule::Transfer(PPtrRemapper&);
