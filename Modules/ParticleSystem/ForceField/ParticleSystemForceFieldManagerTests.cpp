#include "Modules/ParticleSystem/ForceField/ParticleSystemForceFieldManager.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

namespace
{
    ForceFieldSettings* MakeSettings()
    {
        ForceFieldSettings* settings = TRELM_NEW(ForceFieldSettings, kMemParticles)(kMemParticles);
        settings->voxels.push_back(Vector4f(1, 2, 3, 0));
        settings->voxelWidth = 1;
        settings->spinSpeed.Reset(kModeCurve, 2.0f);
        return settings;
    }
}

TEST(ForceFieldSettingsTests, MakeUniqueCopiesOnlyWhenShared)
{
    // One holder: the record itself, voxels kept.
    ForceFieldSettings* alone = MakeSettings();
    EXPECT_EQ(alone, ForceFieldSettings::MakeUnique(alone));
    EXPECT_EQ(1u, alone->voxels.size());
    ForceFieldSettings::Release(alone);

    // Two holders: the caller gets a deep copy with one holder, the shared record keeps one.
    ForceFieldSettings* shared = MakeSettings();
    shared->AddReference();
    ForceFieldSettings* mine = ForceFieldSettings::MakeUnique(shared);
    ASSERT_NE(shared, mine);
    EXPECT_EQ(1, mine->GetReferenceCount());
    EXPECT_EQ(1, shared->GetReferenceCount());
    EXPECT_EQ(3.0f, mine->voxels[0].z);
    EXPECT_NE(shared->voxels.data(), mine->voxels.data());
    ASSERT_NE(nullptr, mine->spinSpeed.GetMaxRecord());
    EXPECT_NE(shared->spinSpeed.GetMaxRecord(), mine->spinSpeed.GetMaxRecord()) << "curves deep-copied";
    mine->voxels.clear();
    EXPECT_EQ(1u, shared->voxels.size());
    ForceFieldSettings::Release(mine);
    ForceFieldSettings::Release(shared);  // each freed once: AddressSanitizer and leaks checked
}
