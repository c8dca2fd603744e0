// libFuzzer target: 2-D settings read from stored bytes, the plain way and the type-tree-checked
// way, then repaired as loading repairs them. Whatever the bytes, the repaired settings keep
// their invariants and every layer pair can be asked. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    // Built once at start-up and read by every input; it is null until LLVMFuzzerInitialize has
    // run.
    TypeTree* s_Tree = nullptr;

    bool InRange(float value, float maximum)
    {
        // NaN fails both comparisons, so a tolerance left as NaN counts as out of range and traps.
        return value >= 0.0001f && value <= maximum;
    }

    // Runs on the objects that ReadByBothReaders hands over. The repair comes first because raw
    // fuzz bytes can hold any value; a trap then ends the process, which libFuzzer reports along
    // with the input.
    void CheckRepairedSettings(Physics2DSettings& settings)
    {
        settings.CheckConsistency();
        if (settings.m_VelocityIterations < 1 || settings.m_PositionIterations < 1)
            __builtin_trap();
        for (float tolerance : { settings.m_VelocityThreshold, settings.m_MaxLinearCorrection, settings.m_MaxAngularCorrection,
                                 settings.m_MaxTranslationSpeed, settings.m_MaxRotationSpeed, settings.m_BaumgarteScale,
                                 settings.m_BaumgarteTimeOfImpactScale, settings.m_TimeToSleep, settings.m_LinearSleepTolerance,
                                 settings.m_AngularSleepTolerance })
            if (!InRange(tolerance, 1000000.0f))
                __builtin_trap();
        if (!InRange(settings.m_DefaultContactOffset, 1.0f))
            __builtin_trap();
        for (int32_t PhysicsJobOptions2D::* field : PhysicsJobOptions2D::kIntegers)
            if (settings.m_JobOptions.*field < 1 || settings.m_JobOptions.*field > 1000000)
                __builtin_trap();
        // Checked ahead of the loop below, which asks all 32 x 32 = 1024 layer pairs and drops the
        // answers: the calls only have to return without reading outside the rows.
        if (settings.m_LayerCollisionMatrix.size() != 32)
            __builtin_trap();
        for (int32_t a = 0; a < 32; ++a)
            for (int32_t b = 0; b < 32; ++b)
                (void)settings.GetIgnoreLayerCollision(a, b);
        settings.ApplyTuning();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Types are registered before the tree is built, since building it creates a
    // Physics2DSettings.
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterPhysics2DTypes();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<Physics2DSettings>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Declared first, so it outlives the bytes and captures repair messages such as the matrix
    // warning.
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);

    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<Physics2DSettings>(); }, CheckRepairedSettings);
    return 0;
}
