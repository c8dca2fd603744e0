/*
 * Checks the module's load and clean-up guards through the interface slot: a repeated load keeps
 * the same pointer, and a repeated clean-up leaves it null.
 */
#include "Modules/ParticleSystem/ParticlesModule.h"

#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <gtest/gtest.h>

// The test main initialises the module; each case leaves it initialised again.
TEST(ParticlesModuleTests, InitialisationAndCleanUpEachActOnce)
{
    IParticleSystem* first = GetIParticleSystem();
    ASSERT_NE(nullptr, first);
    InitializeParticleModule();
    EXPECT_EQ(first, GetIParticleSystem()) << "a second initialisation makes no second interface";
    CleanupParticleModule();
    EXPECT_EQ(nullptr, GetIParticleSystem());
    CleanupParticleModule();
    EXPECT_EQ(nullptr, GetIParticleSystem()) << "clean-up of an uninitialised module does nothing";
    InitializeParticleModule();
    ASSERT_NE(nullptr, GetIParticleSystem());
    // A call through the new object shows that it works after a reload, not merely that it exists.
    GetIParticleSystem()->SyncAllJobs();
}
