// libFuzzer target: a particle system read from stored bytes by the stream reader and the
// type-tree-checked reader into fresh systems, whose main settings must come out in their ranges.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree;

    bool InRange(float value, float low, float high) { return value >= low && value <= high; }

    Object* MakeSystem()
    {
        return Object::CreateByType(Object::GetTypeStatic(), ParticleSystem::GetTypeStatic(), 0, kMemDefault, kCreateObjectDefault);
    }

    void CheckRanges(Object& object)
    {
        const ParticleSystemReadOnlyState& s = static_cast<ParticleSystem&>(object).GetReadOnlyState();
        if (!InRange(s.lengthInSec, 0.05f, 100000.0f) || !InRange(s.simulationSpeed, 0.0f, 100.0f) ||
            !InRange(s.ringBufferLoopRange.x, 0.0f, 1.0f) || !InRange(s.ringBufferLoopRange.y, 0.0f, 1.0f) ||
            !(s.startDelay.scalar >= 0.0f) || !(s.startDelay.minScalar >= 0.0f))
            __builtin_trap();
        if (uint32_t(s.stopAction) > 3u || uint32_t(s.cullingMode) > 3u || uint32_t(s.ringBufferMode) > 2u ||
            uint32_t(s.moveWithTransform) > 2u || uint32_t(s.scalingMode) > 2u)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterParticleSystemTypes();
        InitializeParticleModule();
    });
    s_Tree = BuildRunningTypeTreeOf(MakeSystem);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, MakeSystem, CheckRanges);
    return 0;
}
