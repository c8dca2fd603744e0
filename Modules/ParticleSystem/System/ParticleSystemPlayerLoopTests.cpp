/*
 * Drives one particle through a scene load and two frames against a fixed clock, and checks its
 * age after each stage. The clock replaces the global time source, the SceneLoaded callback gives
 * the first step, and the module's cells, called by hand in table order, give the rest. Age is the
 * only particle value checked.
 */
#include "Modules/ParticleSystem/ParticlesModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    class LoopTestClock : public TimeSource
    {
    public:
        // Construction installs the clock and destruction sets the source back to null, so it must
        // outlive every update the test runs.
        LoopTestClock() { SetTimeSource(this); }
        ~LoopTestClock() { SetTimeSource(nullptr); }
        double GetFixedTime() const override { return 0.0; }
        double GetFrameTime() const override { return 0.0; }
        double GetCurTime() const override { return 0.0; }
        int32_t GetFrameCount() const override { return 0; }
        // Kept as the inverse of GetDeltaTime: 1 / 0.1 = 10.
        float GetInvDeltaTime() const override { return 10.0f; }
        float GetDeltaTime() const override { return 0.1f; }
        float GetUnscaledDeltaTime() const override { return 0.1f; }
        float GetFixedDeltaTime() const override { return 0.02f; }
        float GetRealDeltaTime() const override { return 0.1f; }
        bool IsInFixedStep() const override { return false; }
    };
}

// A system a scene brings is brought up to date once the load integrates, then once per frame
// through the module's two player-loop cells.
TEST(ParticleSystemPlayerLoopTests, SceneLoadsAndTheCellsRunTheFrame)
{
    LoopTestClock clock;
    GameObject& gameObject = GameObjectUtility::CreateGameObject("Particles", true, "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *static_cast<ParticleSystem*>(gameObject.FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()));
    ParticleBuffer& buffer = system.GetParticles();
    buffer.Resize(1);
    for (ParticleStream3* stream : {&buffer.position, &buffer.velocity, &buffer.animatedVelocity})
        stream->x[0] = stream->y[0] = stream->z[0] = 0.0f;
    buffer.agePercent[0] = 0.0f;
    // The inverse of a ten-second life, so a 0.1 s step adds 0.1 * 0.1 * 100 = 1 percent of age.
    buffer.invStartLifetime[0] = 0.1f;

    GlobalCallbacks::Get().SceneLoaded().Invoke(nullptr);
    EXPECT_NEAR(1.0f, buffer.agePercent[0], 1e-4f) << "a tenth of a second of a ten-second life";

    const char* const order[] = {"PreLateUpdate/ParticleSystemBeginUpdateAll", "PostLateUpdate/ParticleSystemEndUpdateAll"};
    // Fatal on a mismatch, because the loop below indexes both cells.
    ASSERT_EQ(2u, kParticleSystemModule.cellCount);
    for (int frame = 0; frame < 2; ++frame)
        for (size_t c = 0; c < 2; ++c)
        {
            EXPECT_STREQ(order[c], kParticleSystemModule.cells[c].system);
            kParticleSystemModule.cells[c].run(ModuleFrame{});
        }
    // One percent from the load plus one for each of the two frames; a cell pair that stepped
    // twice would give 5.
    EXPECT_NEAR(3.0f, buffer.agePercent[0], 1e-4f);
    GameObjectUtility::DestroyObjectFully(&gameObject);
}
