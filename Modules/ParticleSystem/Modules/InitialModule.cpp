/*
 * Gives new particles their starting values and applies gravity to living ones. Reset, Clamp and
 * Transfer keep the settings in range and move them through serialization, while the two
 * StartParticles variants write straight into the buffer's streams and FillEmitParams completes
 * records the caller has partly set. All three draw from the shared m_Random in a fixed order, so
 * an added, removed or moved draw changes the values that follow. Update is const and draws
 * nothing from m_Random: where it needs randomness it hashes the particle's stored seed. Gravity
 * comes from a file-wide copy that CaptureProjectGravity has to refresh beforehand.
 */
#include "Modules/ParticleSystem/Modules/InitialModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/Modules/InitialModule"

namespace
{
    using namespace math4;

    constexpr float kRotationLimit = 1745.3292f;  // 100000 degrees
    // Lifetimes are inverted when stored, so a floor keeps the reciprocal finite: 0.00001 gives at
    // most about 100000. The procedural path has its own, lower floor.
    constexpr float kShortestLifetime = 0.00001f;
    constexpr float kShortestProceduralLifetime = 0.000001f;
    constexpr int kGravityWarningLine = 58;

    // Logged once a run, whichever system first needs the default gravity.
    std::atomic<bool> s_GravityWarningLogged{false};
    // Must stay above s_ProjectGravity, which is initialised from it; variables in one source file
    // are initialised in order of definition.
    const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);
    // What the update jobs read: the physics module's own setting is main-thread only.
    Vector3f s_ProjectGravity = kDefaultGravity;

    // One curve for a group of four: the kind chosen once for the group.
    float4 EvaluateCurve(const MinMaxCurve& curve, float4 t, float4 r, CurveEvaluationCaches& caches)
    {
        // The lambda is instantiated once per curve kind, so the branch on the kind is taken once
        // and the four lanes then run the code for that kind. Here t is the curve time per lane
        // and r the random blend per lane.
        float4 out = Splat(0.0f);
        DispatchCurveKind(curve, [&]<CurveEvaluationKind Kind>() { out = EvaluateCurve4<Kind>(curve, t, r, caches); });
        return out;
    }

    // Takes one random value per lane and advances the generator for all four, even when the
    // caller keeps fewer lanes.
    float4 Draw(Random4& random)
    {
        alignas(16) float r[4];
        random.GetFloat(r);
        return Load(r);
    }

    // Multiplies two packed colours channel by channel, treating 255 as one. Adding 128 and
    // folding the high byte back in is a rounded division by 255 without a divide: 255 * 255 gives
    // 65153 after the 128, plus 254 is 65407, shifted down is 255, so white leaves a colour
    // unchanged.
    uint32_t MultiplyColors(uint32_t a, uint32_t b)
    {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            // The product plus 128 is at most 65153, so neither the sum nor the fold can overflow
            // 32 bits.
            const uint32_t x = ((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) + 128u;
            out |= (((x + (x >> 8)) >> 8) & 0xFFu) << shift;
        }
        return out;
    }

    // Red goes in the lowest byte and alpha in the highest: (255, 128, 0, 255) becomes 0xFF0080FF.
    // MultiplyColors pairs bytes by position, so both of its operands need this same order.
    uint32_t PackColor(ColorRGBA32 color)
    {
        return uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(color.a) << 24;
    }

    // Writes slots i to i + 3 of each component, so the streams need storage for the whole group.
    void Store3(ParticleStream3& stream, size_t i, float4 x, float4 y, float4 z)
    {
        Store(stream.x.data() + i, x);
        Store(stream.y.data() + i, y);
        Store(stream.z.data() + i, z);
    }
}

// Each curve and the gradient are built with the memory label before Reset gives them values. The
// seed is set here and not in Reset, so a later Reset leaves the random sequence where it was.
InitialModule::InitialModule(MemLabelId label)
    : startLifetime(MakeModuleCurve(label)), startSpeed(MakeModuleCurve(label)), startColor(MakeModuleGradient(label)),
      startSize(MakeModuleCurve(label)), startSizeY(MakeModuleCurve(label)), startSizeZ(MakeModuleCurve(label)),
      startRotationX(MakeModuleCurve(label)), startRotationY(MakeModuleCurve(label)), startRotation(MakeModuleCurve(label)),
      gravityModifier(MakeModuleCurve(label))
{
    m_Random.SetSeed(0);
    Reset();
}

// Restores defaults, including state that isn't a setting: inherited start values from an earlier
// use are dropped, so the next StartParticles sees default-constructed ones.
void InitialModule::Reset()
{
    enabled = true;
    startLifetime.Reset(kModeScalar, 5.0f);
    startSpeed.Reset(kModeScalar, 5.0f);
    startColor.Reset(kGradientModeColor);
    for (MinMaxCurve* size : {&startSize, &startSizeY, &startSizeZ})
        size->Reset(kModeScalar, 1.0f);
    for (MinMaxCurve* curve : {&startRotationX, &startRotationY, &startRotation, &gravityModifier})
        curve->Reset(kModeScalar, 0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = false;
    rotation3D = false;
    m_Inherited = InheritedStartValues();
    m_LegacyInheritVelocity = 0.0f;
}

void InitialModule::Clamp()
{
    // Only the lower end is limited here; the upper bound is infinity. The floor matters because
    // lifetimes are divided by later.
    ClampCurveConstants(startLifetime, 0.0001f, __builtin_inff());
    ClampCurveConstantsSigned(startSpeed);
    for (MinMaxCurve* size : {&startSize, &startSizeY, &startSizeZ})
        ClampCurveConstantsPositive(*size);
    for (MinMaxCurve* rotation : {&startRotationX, &startRotationY, &startRotation})
        ClampCurveConstants(*rotation, -kRotationLimit, kRotationLimit);
    ClampCurveConstantsSigned(gravityModifier);
    // Written as a greater-than test so that NaN, which fails the comparison, ends up as 0 instead
    // of passing through std::min.
    randomizeRotationDirection = randomizeRotationDirection > 0.0f ? std::min(randomizeRotationDirection, 1.0f) : 0.0f;
    maxNumParticles = std::max(maxNumParticles, 0);
}

// One body serves reading, writing, type tree building and pointer remapping, so the order of the
// calls is the stream layout. A field added or moved here changes the format and needs the version
// number raised together with a conversion for older data.
template<class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    // Runs before the base transfer and for every transfer type, so the module is switched on when
    // writing too.
    enabled = true;
    ParticleSystemModule::Transfer(transfer);
    TransferMinMaxCurveField(startLifetime, "startLifetime", transfer);
    TransferMinMaxCurveField(startSpeed, "startSpeed", transfer);
    transfer.Transfer(startColor, "startColor");
    TransferMinMaxCurveField(startSize, "startSize", transfer);
    TransferMinMaxCurveField(startSizeY, "startSizeY", transfer);
    TransferMinMaxCurveField(startSizeZ, "startSizeZ", transfer);
    TransferMinMaxCurveField(startRotationX, "startRotationX", transfer);
    TransferMinMaxCurveField(startRotationY, "startRotationY", transfer);
    TransferMinMaxCurveField(startRotation, "startRotation", transfer);
    transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
    transfer.Transfer(size3D, "size3D");
    transfer.Transfer(rotation3D, "rotation3D");
    // Pads after the flags so that the next field starts on an aligned offset; readers and writers
    // share the call and stay in step.
    transfer.Align();
    bool converted = false;
    // Only SafeBinaryRead handles older versions. The other transfer types take the current layout
    // as given and go straight to the curve below.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
            transfer.Transfer(m_LegacyInheritVelocity, "inheritVelocity");
        // Up to version 2 the gravity modifier was a single float, so it's read as one and turned
        // into a constant curve. A version 1 stream passes through both branches.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            float modifier = 0.0f;
            transfer.Transfer(modifier, "gravityModifier");
            gravityModifier.Reset(kModeScalar, modifier);
            converted = true;
        }
    }
    // Skipped after a conversion, since the same field name would otherwise be read a second time,
    // now as a curve, over the value just converted.
    if (!converted)
        TransferMinMaxCurveField(gravityModifier, "gravityModifier", transfer);
    // Clamping comes last, when all fields have arrived, so values out of range in the data don't
    // reach the start functions.
    if constexpr (kTransferClampsFields<TransferFunction>)
        Clamp();
}

// Copies the physics setting, or the default when there is no physics module. The copy is a plain
// vector without a lock, so this has to run while no update job is reading it; later changes to
// the setting stay unseen until the next call.
void InitialModule::CaptureProjectGravity()
{
    IPhysics* physics = GetIPhysics();
    s_ProjectGravity = physics != nullptr ? physics->GetGravity() : kDefaultGravity;
}

// Lets the warning in GetGravity be logged once more.
void InitialModule::ResetDefaultGravityWarning()
{
    s_GravityWarningLogged.store(false, std::memory_order_relaxed);
}

// Returns the captured gravity unscaled, so callers still multiply by the evaluated
// gravityModifier. The result is zero when the modifier's scalar is zero.
Vector3f InitialModule::GetGravity() const
{
    // This exit comes before the physics check, so systems that use no gravity never trigger the
    // warning.
    if (gravityModifier.scalar == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    // The exchange hands false to exactly one caller, so several jobs arriving together still log
    // a single message. Relaxed order is enough because the flag guards no other data.
    if (GetIPhysics() == nullptr && !s_GravityWarningLogged.exchange(true, std::memory_order_relaxed))
        TRELM_WARNING_AT_LINE(kGravityWarningLine, 0,
                              "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of "
                              "9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.");
    return s_ProjectGravity;
}

// Initialises slots from first to the particle count, which the caller has already raised. Work
// goes in fours: with first 0 and count 6 the second group fills slots 4 to 7, so stream storage
// must extend past the count. Velocity receives only a unit direction; startSpeed isn't applied
// here.
void InitialModule::StartParticles(ParticleBuffer& particles, const Matrix4x4f& emission, size_t first, float time)
{
    const size_t count = particles.GetParticleCount();
    if (first >= count)
        return;
    const ParticleBufferStreams& streams = particles.GetStreams();
    const InheritedStartValues& inherited = m_Inherited;
    // An infinite ageFraction means no inherited value is present, and the curves are then read at
    // the time passed in.
    const float4 t = Splat(std::isinf(inherited.ageFraction) ? time : inherited.ageFraction);
    Vector3f direction = emission.GetAxisZ();
    const float lengthSquared = SqrMagnitude(direction);
    // A matrix with a collapsed Z axis gives a zero direction instead of a division by zero that
    // would spread NaN into every velocity.
    direction = lengthSquared > 1e-30f ? direction * (1.0f / std::sqrt(lengthSquared)) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f origin = emission.GetPosition();
    const float4 zero = Splat(0.0f);
    CurveEvaluationCaches caches;
    for (size_t i = first; i < count; i += 4)
    {
        uint32_t seeds[4];
        m_Random.Get(seeds);
        // The seeds are stored with the particles and also kept locally, as the rotation sign
        // below is derived from them.
        std::memcpy(particles.randomSeed.data() + i, seeds, sizeof(seeds));
        Store3(particles.position, i, Splat(origin.x), Splat(origin.y), Splat(origin.z));
        Store3(particles.velocity, i, Splat(direction.x), Splat(direction.y), Splat(direction.z));
        Store3(particles.animatedVelocity, i, zero, zero, zero);
        Store(particles.agePercent.data() + i, zero);

        // The floor is applied after the inherited factor, so a factor of zero still can't lead to
        // dividing by zero. A lifetime of 5 is stored as 0.2.
        const float4 lifetime = Max(EvaluateCurve(startLifetime, t, Draw(m_Random), caches) * Splat(inherited.lifetime), Splat(kShortestLifetime));
        Store(particles.invStartLifetime.data() + i, Splat(1.0f) / lifetime);

        const float4 sx = Splat(inherited.size[0]) * Max(EvaluateCurve(startSize, t, Draw(m_Random), caches), zero);
        float4 sy = sx;
        float4 sz = sx;
        Store(particles.startSize.x.data() + i, sx);
        // Optional streams are written whenever the buffer has them, even if the module's own
        // option is off, so a slot never keeps an earlier value.
        if (streams.hasSize3D)
        {
            if (size3D)
            {
                sy = Splat(inherited.size[1]) * Max(EvaluateCurve(startSizeY, t, Draw(m_Random), caches), zero);
                sz = Splat(inherited.size[2]) * Max(EvaluateCurve(startSizeZ, t, Draw(m_Random), caches), zero);
            }
            else
            {
                sy = Splat(inherited.size[1]) * Max(sx, zero);
                sz = Splat(inherited.size[2]) * Max(sx, zero);
            }
            Store(particles.startSize.y.data() + i, sy);
            Store(particles.startSize.z.data() + i, sz);
        }
        if (streams.hasNoiseSize)
        {
            Store(particles.noiseSize.x.data() + i, sx);
            if (streams.hasSize3D)
            {
                Store(particles.noiseSize.y.data() + i, sy);
                Store(particles.noiseSize.z.data() + i, sz);
            }
        }

        alignas(16) float sign[4];
        // The sign comes from the seed and a salt, costing no draw from m_Random. With
        // randomizeRotationDirection at 0.25, a value of 0.6 keeps +1 and 0.1 gives -1. All axes
        // of a particle share the one sign.
        for (int k = 0; k < 4; ++k)
            sign[k] = ParticleRandom01(seeds[k], kRotationDirectionSalt).value > randomizeRotationDirection ? 1.0f : -1.0f;
        const float4 signs = Load(sign);
        const float4 rz = (Splat(inherited.rotation[2]) + EvaluateCurve(startRotation, t, Draw(m_Random), caches)) * signs;
        Store(particles.rotation.z.data() + i, rz);
        if (streams.hasRotation3D)
        {
            float4 rx = zero;
            float4 ry = zero;
            if (rotation3D)
            {
                rx = (Splat(inherited.rotation[0]) + EvaluateCurve(startRotationX, t, Draw(m_Random), caches)) * signs;
                ry = (Splat(inherited.rotation[1]) + EvaluateCurve(startRotationY, t, Draw(m_Random), caches)) * signs;
            }
            Store(particles.rotation.x.data() + i, rx);
            Store(particles.rotation.y.data() + i, ry);
        }
        if (streams.hasAngularVelocity)
        {
            Store(particles.angularVelocity.z.data() + i, zero);
            if (streams.hasRotation3D)
            {
                Store(particles.angularVelocity.x.data() + i, zero);
                Store(particles.angularVelocity.y.data() + i, zero);
            }
        }
        if (streams.hasBirthVelocity)
            Store3(particles.birthVelocity, i, zero, zero, zero);
        if (streams.hasNoiseSum)
            Store3(particles.noiseSum, i, zero, zero, zero);
        if (streams.hasNoiseImpulse)
            Store3(particles.noiseImpulse, i, zero, zero, zero);
        if (streams.hasSpeedModifier)
            Store(particles.speedModifier.data() + i, Splat(1.0f));

        // The gradient is evaluated one particle at a time, so the random values and times are
        // first spilled from their vectors into arrays. The inherited colour then tints the
        // result.
        alignas(16) float colorRandom[4];
        Store(colorRandom, Draw(m_Random));
        alignas(16) float times[4];
        Store(times, t);
        for (int k = 0; k < 4; ++k)
            particles.color[i + k] = MultiplyColors(PackColor(startColor.Evaluate(times[k], colorRandom[k])), inherited.color);

        // Unlike the grouped stores above, these writes stop at the particle count, so the last
        // group may handle fewer than four.
        for (size_t k = i; k < std::min(i + 4, count); ++k)
        {
            if (streams.hasAxisOfRotation)
            {
                particles.axisOfRotation.x[k] = inherited.axisOfRotation[0];
                particles.axisOfRotation.y[k] = inherited.axisOfRotation[1];
                particles.axisOfRotation.z[k] = inherited.axisOfRotation[2];
            }
            for (int a = 0; a < particles.GetAccumulatorCount(); ++a)
                particles.emitAccumulator[a][k] = 0.0f;
            // The size test is needed because the bit set may be shorter than the particle count;
            // the trigger bits follow the same rule.
            if (streams.hasLightBits && k < particles.lightBits.size())
                particles.lightBits.reset(k);
            if (streams.hasTriggerBits && k < particles.triggerBits.size())
                particles.triggerBits.reset(k);
            if (streams.hasTrailRings)
            {
                // An empty ring: the count is 0 and the newest index sits on the last slot, so
                // stepping it forward by one with wrap-around lands on slot 0.
                particles.trails.m_Newest[k] = particles.trails.GetPointsPerTrail() - 1;
                particles.trails.m_Oldest[k] = 0;
                particles.trails.m_Count[k] = 0;
            }
            if (streams.hasRibbonSplitKey)
                particles.ribbonSplitKey[k] = uint32_t(inherited.parentRandomSeed);
            for (int c = 0; c < 2; ++c)
                if (streams.hasCustomData[c])
                    particles.customData[c][k] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
            if (streams.hasMeshIndex)
                particles.meshIndex[k] = -1;
        }
    }
}

// Appends particles as if they had been emitted earlier, working out how far each has aged instead
// of simulating it. Lifetimes are drawn first, and a group of four with nobody left alive is
// dropped before its other values are drawn. Inherited start values aren't used here.
void InitialModule::StartParticlesProcedural(ParticleBuffer& particles, const Matrix4x4f& emission, const Vector3f& birthVelocity, float time,
                                             float age, float carry, float spacing, size_t count, size_t spreadCount)
{
    const ParticleBufferStreams& streams = particles.GetStreams();
    const float4 t = Splat(time);
    const float4 zero = Splat(0.0f);
    Vector3f direction = emission.GetAxisZ();
    const float lengthSquared = SqrMagnitude(direction);
    direction = lengthSquared > 1e-30f ? direction * (1.0f / std::sqrt(lengthSquared)) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f origin = emission.GetPosition();
    CurveEvaluationCaches caches;
    for (size_t group = 0; group < count; group += 4)
    {
        alignas(16) float lifetime[4];
        alignas(16) float remaining[4];
        Store(lifetime, Max(EvaluateCurve(startLifetime, t, Draw(m_Random), caches), Splat(kShortestProceduralLifetime)));
        bool anyAlive = false;
        for (int k = 0; k < 4; ++k)
        {
            const size_t i = group + size_t(k);
            // Particles below spreadCount are spaced out in time, the rest share one moment. With
            // spacing 0.1 and carry 0.5, particle 2 adds 0.25; at age 1 and lifetime 2 it has 0.75
            // left.
            const float born = float(i) < float(spreadCount) ? spacing * (carry + float(i)) : 0.0f;
            remaining[k] = lifetime[k] - (age + born);
            // Lanes past count are filler and mustn't keep a group alive.
            anyAlive = anyAlive || (i < count && remaining[k] > 0.0f);
        }
        // A group dead already draws nothing more.
        if (!anyAlive)
            continue;
        uint32_t seeds[4];
        m_Random.Get(seeds);
        alignas(16) float sx[4], sy[4], sz[4], rx[4] = {0, 0, 0, 0}, ry[4] = {0, 0, 0, 0}, rz[4], colorRandom[4];
        Store(sx, Max(EvaluateCurve(startSize, t, Draw(m_Random), caches), zero));
        // Y and Z start as copies of X, so uniform sizes need no extra draws; separate curves
        // overwrite them only when both the stream and the option are present.
        std::memcpy(sy, sx, sizeof(sx));
        std::memcpy(sz, sx, sizeof(sx));
        if (streams.hasSize3D && size3D)
        {
            Store(sy, Max(EvaluateCurve(startSizeY, t, Draw(m_Random), caches), zero));
            Store(sz, Max(EvaluateCurve(startSizeZ, t, Draw(m_Random), caches), zero));
        }
        Store(rz, EvaluateCurve(startRotation, t, Draw(m_Random), caches));
        if (streams.hasRotation3D && rotation3D)
        {
            Store(rx, EvaluateCurve(startRotationX, t, Draw(m_Random), caches));
            Store(ry, EvaluateCurve(startRotationY, t, Draw(m_Random), caches));
        }
        Store(colorRandom, Draw(m_Random));

        // Only the batch's own particles are written, at the buffer's end.
        const size_t written = std::min<size_t>(4, count - group);
        // The count is read again for each group, so dropped groups leave no gaps. Resize may move
        // storage, which is why the streams are indexed afresh afterwards rather than through
        // saved pointers.
        const size_t first = particles.GetParticleCount();
        particles.Resize(first + written);
        for (size_t k = 0; k < written; ++k)
        {
            const size_t i = first + k;
            const float sign = ParticleRandom01(seeds[k], kRotationDirectionSalt).value > randomizeRotationDirection ? 1.0f : -1.0f;
            particles.randomSeed[i] = seeds[k];
            particles.position.x[i] = origin.x;
            particles.position.y[i] = origin.y;
            particles.position.z[i] = origin.z;
            particles.velocity.x[i] = direction.x;
            particles.velocity.y[i] = direction.y;
            particles.velocity.z[i] = direction.z;
            particles.animatedVelocity.x[i] = particles.animatedVelocity.y[i] = particles.animatedVelocity.z[i] = 0.0f;
            // Age as a percentage: 0.75 left of 2 gives 62.5. A dead particle in a group with a
            // living one is still appended, with a value of 100 or more; the lower bound catches a
            // remaining time longer than the lifetime.
            particles.agePercent[i] = std::max(1.0f - remaining[k] / lifetime[k], 0.0f) * 100.0f;
            particles.invStartLifetime[i] = 1.0f / lifetime[k];
            particles.startSize.x[i] = sx[k];
            if (streams.hasSize3D)
            {
                particles.startSize.y[i] = sy[k];
                particles.startSize.z[i] = sz[k];
            }
            particles.rotation.z[i] = rz[k] * sign;
            if (streams.hasRotation3D)
            {
                particles.rotation.x[i] = rx[k] * sign;
                particles.rotation.y[i] = ry[k] * sign;
            }
            if (streams.hasAngularVelocity)
            {
                // The x and y columns exist only with 3-D rotation.
                particles.angularVelocity.z[i] = 0.0f;
                if (streams.hasRotation3D)
                    particles.angularVelocity.x[i] = particles.angularVelocity.y[i] = 0.0f;
            }
            if (streams.hasBirthVelocity)
            {
                particles.birthVelocity.x[i] = birthVelocity.x;
                particles.birthVelocity.y[i] = birthVelocity.y;
                particles.birthVelocity.z[i] = birthVelocity.z;
            }
            if (streams.hasAxisOfRotation)
            {
                particles.axisOfRotation.x[i] = particles.axisOfRotation.y[i] = 0.0f;
                particles.axisOfRotation.z[i] = 1.0f;
            }
            if (streams.hasSpeedModifier)
                particles.speedModifier[i] = 1.0f;
            particles.color[i] = PackColor(startColor.Evaluate(time, colorRandom[k]));
        }
    }
}

// Fills the fields of n records whose set flag is off and leaves the caller's values alone. Since
// a set field skips its draws, overriding one also changes the random values that later fields
// receive.
void InitialModule::FillEmitParams(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, const ParticleBuffer& particles,
                                   const Matrix4x4f& emission, const ParticleEmitParams& params, ParticleRecord* records, size_t n)
{
    const ParticleBufferStreams& streams = particles.GetStreams();
    // Curves take time as a fraction of the system's length, 2.5 of 5 seconds being 0.5, so
    // lengthInSec must not be zero.
    const float t = state.playbackTime / settings.lengthInSec;
    const float4 times = Splat(t);
    CurveEvaluationCaches caches;
    // Field by field, each for all records four at a time; a set flag draws nothing.
    auto forGroups = [n](auto&& f) {
        // The second argument is how many records the group really has: for n = 6 the calls are
        // (0, 4) and (4, 2).
        for (size_t i = 0; i < n; i += 4)
            f(i, std::min<size_t>(4, n - i));
    };
    auto lanes = [](float4 v, float out[4]) { Store(out, v); };
    if (!params.positionSet)
    {
        const Vector3f origin = emission.GetPosition();
        for (size_t i = 0; i < n; ++i)
            std::memcpy(records[i].position, &origin, sizeof(float) * 3);
    }
    if (!params.velocitySet)
    {
        // The axis goes through the matrix without being normalised, so any scale in the emission
        // matrix shows in the length.
        const Vector3f axis = emission.MultiplyVector3x3(Vector3f(0.0f, 0.0f, 1.0f));
        for (size_t i = 0; i < n; ++i)
            std::memcpy(records[i].velocity, &axis, sizeof(float) * 3);
    }
    if (!params.axisOfRotationSet && streams.hasAxisOfRotation)
        for (size_t i = 0; i < n; ++i)
        {
            records[i].axisOfRotation[0] = 0.0f;
            records[i].axisOfRotation[1] = 0.0f;
            records[i].axisOfRotation[2] = 1.0f;
        }
    if (!params.rotationSet)
        forGroups([&](size_t i, size_t m) {
            alignas(16) float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4];
            if (streams.hasRotation3D)
            {
                lanes(EvaluateCurve(startRotationX, times, Draw(m_Random), caches), x);
                lanes(EvaluateCurve(startRotationY, times, Draw(m_Random), caches), y);
            }
            lanes(EvaluateCurve(startRotation, times, Draw(m_Random), caches), z);
            for (size_t k = 0; k < m; ++k)
            {
                records[i + k].rotation[0] = x[k];
                records[i + k].rotation[1] = y[k];
                records[i + k].rotation[2] = z[k];
            }
        });
    if (!params.rotationalSpeedSet)
        for (size_t i = 0; i < n; ++i)
            std::memset(records[i].angularVelocity, 0, sizeof(records[i].angularVelocity));
    if (!params.startSizeSet)
        forGroups([&](size_t i, size_t m) {
            // Without the 3-D size stream y and z stay uninitialised, so the copy loop below has
            // to choose x in their place.
            alignas(16) float x[4], y[4], z[4];
            const float4 zero = Splat(0.0f);
            lanes(Max(EvaluateCurve(startSize, times, Draw(m_Random), caches), zero), x);
            if (streams.hasSize3D)
            {
                lanes(Max(EvaluateCurve(startSizeY, times, Draw(m_Random), caches), zero), y);
                lanes(Max(EvaluateCurve(startSizeZ, times, Draw(m_Random), caches), zero), z);
            }
            for (size_t k = 0; k < m; ++k)
            {
                records[i + k].startSize[0] = x[k];
                records[i + k].startSize[1] = streams.hasSize3D ? y[k] : x[k];
                records[i + k].startSize[2] = streams.hasSize3D ? z[k] : x[k];
            }
        });
    if (!params.startColorSet)
        forGroups([&](size_t i, size_t m) {
            alignas(16) float r[4];
            lanes(Draw(m_Random), r);
            for (size_t k = 0; k < m; ++k)
                records[i + k].color = PackColor(startColor.Evaluate(t, r[k]));
        });
    if (!params.randomSeedSet)
        forGroups([&](size_t i, size_t m) {
            uint32_t seeds[4];
            m_Random.Get(seeds);
            for (size_t k = 0; k < m; ++k)
                records[i + k].randomSeed = seeds[k];
        });
    if (!params.startLifetimeSet)
        forGroups([&](size_t i, size_t m) {
            alignas(16) float lifetime[4];
            lanes(Max(EvaluateCurve(startLifetime, times, Draw(m_Random), caches), Splat(kShortestLifetime)), lifetime);
            // Both lifetimes start equal, so the particle begins at age zero. The else branch does
            // the same for a lifetime supplied by the caller.
            for (size_t k = 0; k < m; ++k)
                records[i + k].remainingLifetime = records[i + k].startLifetime = lifetime[k];
        });
    else
        for (size_t i = 0; i < n; ++i)
            records[i].remainingLifetime = records[i].startLifetime;
    if (!params.meshIndexSet)
        for (size_t i = 0; i < n; ++i)
            records[i].meshIndex = -1;
}

namespace
{
    // Takes a bare pointer and the amount by value, leaving the loop nothing to reload between
    // stores, so it can be vectorised.
    void AddToStream(float* values, float amount, size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i)
            values[i] += amount;
    }
}

// Works out the velocity change that all particles share for one step. False means the modifier is
// random per particle and neither output was written. True with applies false means gravity is
// negligible and change is still unset, so callers check both before reading it.
bool InitialModule::GetUniformGravityChange(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, float step,
                                            Vector3f& change, bool& applies) const
{
    const int mode = gravityModifier.minMaxState;
    if (mode == kModeRandomBetweenCurves || mode == kModeRandomBetweenScalars)
        return false;
    const Vector3f g = GetGravity();
    // Compares the squared length, so gravity weaker than 0.0001 counts as none.
    applies = SqrMagnitude(g) > 1e-8f;
    if (!applies)
        return true;
    CurveEvaluationCaches caches;
    const float t = state.playbackTime / settings.lengthInSec;
    // With gravity -9.81, a modifier of 0.5 and a step of 0.02 the change on Y is -0.0981.
    const Vector3f d = g * gravityModifier.Evaluate(t, 0.0f, &caches.max, &caches.min) * step;
    // Velocities are kept in simulation space, so outside world space the world gravity is turned
    // into that frame first.
    change = settings.moveWithTransform == kSimulationSpaceWorld ? d : state.frame.worldToSimulation.MultiplyVector3x3(d);
    return true;
}

// Adds gravity to particles from up to, but not including, to, then clears the per-step
// velocities. It takes one of three routes: a factor per particle for random modes, one shared
// change for a common step, or a shared factor with individual steps.
void InitialModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles, size_t from,
                           size_t to, const float* steps, float step, bool clearAngularVelocity) const
{
    // The steps array starts at the range, not at the buffer: with from = 8, particle 10 uses
    // steps[2]. A null array means the single step applies to all.
    auto stepOf = [steps, step, from](size_t i) { return steps != nullptr ? steps[i - from] : step; };
    const float t = state.playbackTime / settings.lengthInSec;
    const Vector3f g = GetGravity();
    const bool world = settings.moveWithTransform == kSimulationSpaceWorld;
    const Matrix4x4f& toLocal = state.frame.worldToSimulation;
    auto intoFrame = [&](const Vector3f& d) { return world ? d : toLocal.MultiplyVector3x3(d); };
    ParticleStream3& velocity = particles.velocity;
    const int mode = gravityModifier.minMaxState;
    CurveEvaluationCaches caches;
    if (mode == kModeRandomBetweenCurves || mode == kModeRandomBetweenScalars)
    {
        for (size_t i = from; i < to; ++i)
        {
            const Vector3f d = intoFrame(g * stepOf(i));
            // The blend comes from the stored seed and a fixed salt, so a particle keeps the same
            // place between the two limits on every update instead of jittering.
            const float m = gravityModifier.Evaluate(t, ParticleRandom01(particles.randomSeed[i], kGravityModifierSalt).value, &caches.max, &caches.min);
            velocity.x[i] += d.x * m;
            velocity.y[i] += d.y * m;
            velocity.z[i] += d.z * m;
        }
    }
    else if (steps == nullptr)
    {
        // One change for all particles of a step: worked out per particle, with every store
        // into the streams possibly changing the frame's matrix, the loop stayed scalar.
        Vector3f d;
        // The return value can be ignored because random modes were handled above; only applies
        // decides whether d holds a value.
        bool applies = false;
        GetUniformGravityChange(settings, state, step, d, applies);
        if (applies)
        {
            AddToStream(velocity.x.data(), d.x, from, to);
            AddToStream(velocity.y.data(), d.y, from, to);
            AddToStream(velocity.z.data(), d.z, from, to);
        }
    }
    else if (SqrMagnitude(g) > 1e-8f)
    {
        // Time is the same for all particles, so the curve is evaluated once outside the loop and
        // only the step varies inside.
        const Vector3f scaled = g * gravityModifier.Evaluate(t, 0.0f, &caches.max, &caches.min);
        for (size_t i = from; i < to; ++i)
        {
            const Vector3f d = intoFrame(scaled * steps[i - from]);
            velocity.x[i] += d.x;
            velocity.y[i] += d.y;
            velocity.z[i] += d.z;
        }
    }
    // With from beyond to, std::fill would run past the end of the data, so the range is checked
    // first. The clearing happens whichever gravity route ran, even with no gravity at all.
    if (from < to)
    {
        std::fill(particles.animatedVelocity.x.data() + from, particles.animatedVelocity.x.data() + to, 0.0f);
        std::fill(particles.animatedVelocity.y.data() + from, particles.animatedVelocity.y.data() + to, 0.0f);
        std::fill(particles.animatedVelocity.z.data() + from, particles.animatedVelocity.z.data() + to, 0.0f);
    }
    const ParticleBufferStreams& streams = particles.GetStreams();
    // Clearing is left to the caller's choice, and x and y are touched only when the 3-D rotation
    // columns exist.
    if (clearAngularVelocity && streams.hasAngularVelocity)
        for (size_t i = from; i < to; ++i)
        {
            particles.angularVelocity.z[i] = 0.0f;
            if (streams.hasRotation3D)
            {
                particles.angularVelocity.x[i] = 0.0f;
                particles.angularVelocity.y[i] = 0.0f;
            }
        }
}

// The template's body lives in this source file, so other files can link only against the types
// listed here; a further transfer type needs its own line.
template void InitialModule::Transfer(SafeBinaryRead&);
template void InitialModule::Transfer(BinaryStreamRead&);
template void InitialModule::Transfer(BinaryStreamWrite&);
template void InitialModule::Transfer(TypeTreeBuilder&);
template void InitialModule::Transfer(PPtrRemapper&);
