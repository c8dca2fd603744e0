/*
 * Gives the main settings their defaults, puts them into range and moves them between memory and
 * storage. One Transfer template serves both readers, the writer, the type tree builder and the
 * pointer remapper, so the order of its calls is the stored order. Conversions of older layouts
 * are compiled only for SafeBinaryRead; the other transfers use the current layout. Clamp ends
 * each path through Transfer, while CheckConsistency is left to the caller.
 */
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"

#include "Runtime/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <type_traits>

namespace
{
    // The comparison with lo comes first because it is false for NaN, which therefore falls
    // through to lo. ClampFloat(NaN, 0, 100) gives 0.
    float ClampFloat(float v, float lo, float hi)
    {
        return v >= lo ? (v <= hi ? v : hi) : lo;
    }

    // The loop range's node carries 0x200000 (after its children opened, so they do not).
    struct StoredLoopRange
    {
        Vector2f& range;
        static const char* GetTypeString() { return "Vector2f"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(range.x, "x");
            transfer.Transfer(range.y, "y");
            if constexpr (requires { transfer.AddCurrentMetaFlags(0u); })
                transfer.AddCurrentMetaFlags(0x200000);
        }
    };

    // A curve's scalars of 0 or less become 0 (NaN too), the fast form rebuilt.
    void ClampNonNegativeCurve(MinMaxCurve& curve)
    {
        curve.scalar = curve.scalar > 0.0f ? curve.scalar : 0.0f;
        curve.minScalar = curve.minScalar > 0.0f ? curve.minScalar : 0.0f;
        // Must follow both scalar changes, or the rebuilt form would still hold the old values.
        curve.BuildCurves();
    }
}

ParticleSystemReadOnlyState::ParticleSystemReadOnlyState(MemLabelId label)
    : startDelay(MakeModuleCurve(label))
{
    // A virtual call inside a constructor runs this class's own Reset, even when a derived object
    // is being built.
    Reset();
}

void ParticleSystemReadOnlyState::Reset()
{
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    stopAction = kStopActionNone;
    cullingMode = kCullingAutomatic;
    ringBufferMode = 0;
    ringBufferLoopRange = Vector2f(0.0f, 1.0f);
    looping = true;
    prewarm = false;
    playOnAwake = true;
    useUnscaledTime = false;
    autoRandomSeed = true;
    useRigidbodyForVelocity = true;
    startDelay.Reset(kModeScalar, 0.0f);
    moveWithTransform = kSimulationSpaceLocal;
    scalingMode = kScalingLocal;
    randomSeed = 0;
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.Reset(kModeScalar, 0.0f);
}

void ParticleSystemReadOnlyState::Clamp()
{
    lengthInSec = ClampFloat(lengthInSec, 0.05f, 100000.0f);
    simulationSpeed = ClampFloat(simulationSpeed, 0.0f, 100.0f);
    stopAction = std::clamp(stopAction, 0, 3);
    cullingMode = std::clamp(cullingMode, 0, 3);
    ringBufferMode = std::clamp(ringBufferMode, 0, 2);
    // Each end is limited on its own, so (-0.5, 2) becomes (0, 1); the two ends are not compared
    // with each other.
    ringBufferLoopRange.x = ClampFloat(ringBufferLoopRange.x, 0.0f, 1.0f);
    ringBufferLoopRange.y = ClampFloat(ringBufferLoopRange.y, 0.0f, 1.0f);
    moveWithTransform = std::clamp(moveWithTransform, 0, 2);
    scalingMode = std::clamp(scalingMode, 0, 2);
}

template<class TransferFunction>
void ParticleSystemReadOnlyState::Transfer(TransferFunction& transfer)
{
    constexpr bool kChecked = std::is_same_v<TransferFunction, SafeBinaryRead>;
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapper>)
    {
        // Remapping concerns object references only, so the one PPtr is visited and the plain
        // values are skipped.
        transfer.Transfer(moveWithCustomTransform, "moveWithCustomTransform");
        Clamp();
        return;
    }
    else
    {
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(simulationSpeed, "simulationSpeed");
        transfer.Transfer(stopAction, "stopAction");
        transfer.Transfer(cullingMode, "cullingMode");
        transfer.Transfer(ringBufferMode, "ringBufferMode");
        StoredLoopRange range{ringBufferLoopRange};
        transfer.Transfer(range, "ringBufferLoopRange");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(useUnscaledTime, "useUnscaledTime");
        transfer.Transfer(autoRandomSeed, "autoRandomSeed");
        transfer.Transfer(useRigidbodyForVelocity, "useRigidbodyForVelocity");
        // The six flags take stream bytes 28 to 33, so padding is needed before the start delay.
        transfer.Align();

        // This flag is reused by four fields and must go back to false before each, or a
        // conversion of one field would suppress the normal transfer of the next. The version
        // tests overlap: a version 1 record takes all four conversions.
        bool converted = false;
        if constexpr (kChecked)
        {
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                // A plain float then.
                float delay = startDelay.scalar;
                // The local starts from the current scalar, so a read that leaves it untouched
                // keeps that number.
                transfer.Transfer(delay, "startDelay");
                startDelay.Reset(kModeScalar, delay);
                converted = true;
            }
        }
        if (!converted)
            transfer.Transfer(startDelay, "startDelay");
        // Covers both the converted float and the full curve; Clamp does not touch the delay.
        ClampNonNegativeCurve(startDelay);
        transfer.Align();

        converted = false;
        if constexpr (kChecked)
        {
            if (transfer.IsVersionSmallerOrEqual(4))
            {
                // "Move with transform" as a bool: true is local.
                bool local = moveWithTransform == kSimulationSpaceLocal;
                // A bool can't express the custom space, so an old record ends up as local or
                // world: false gives kSimulationSpaceWorld.
                transfer.Transfer(local, "moveWithTransform");
                moveWithTransform = local ? kSimulationSpaceLocal : kSimulationSpaceWorld;
                converted = true;
            }
        }
        if (!converted)
            transfer.Transfer(moveWithTransform, "moveWithTransform");
        transfer.Align();
        transfer.Transfer(moveWithCustomTransform, "moveWithCustomTransform");

        converted = false;
        if constexpr (kChecked)
        {
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                // Nothing is read here: version 1 always gets the shape mode, whatever the default
                // is.
                scalingMode = kScalingShape;
                converted = true;
            }
        }
        if (!converted)
            transfer.Transfer(scalingMode, "scalingMode");

        converted = false;
        if constexpr (kChecked)
        {
            if (transfer.IsVersionSmallerOrEqual(3))
            {
                // No "autoRandomSeed" then: a stored 0 meant an automatic seed.
                int32_t seed = int32_t(randomSeed);
                transfer.Transfer(seed, "randomSeed");
                randomSeed = uint32_t(seed);
                // Overrides whatever the flag held before: a seed of 42 turns automatic seeding
                // off, 0 turns it on.
                autoRandomSeed = seed == 0;
                converted = true;
            }
        }
        if (!converted)
        {
            // Stored 0 while automatic; read then into a scratch value, the seed kept.
            int32_t stored = autoRandomSeed ? 0 : int32_t(randomSeed);
            transfer.Transfer(stored, "randomSeed");
            if constexpr (TransferFunction::kIsReading)
            {
                if (!autoRandomSeed)
                    randomSeed = uint32_t(stored);
            }
        }
        Clamp();
    }
}

// The template body lives in this source file, so other files can link only against the
// instantiations listed here. A new transfer type needs its own line.
template void ParticleSystemReadOnlyState::Transfer(SafeBinaryRead&);
template void ParticleSystemReadOnlyState::Transfer(BinaryStreamRead&);
template void ParticleSystemReadOnlyState::Transfer(BinaryStreamWrite&);
template void ParticleSystemReadOnlyState::Transfer(TypeTreeBuilder&);
template void ParticleSystemReadOnlyState::Transfer(PPtrRemapper&);
