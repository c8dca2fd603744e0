#pragma once
// The fixture of the world-manager and rigid-body tests: the module's manager, fresh 2-D
// settings (defaults) in slot 14 and a fresh time manager (fixed step 0.02) in slot 7.

#include <gtest/gtest.h>

class Physics2DSettings;
class PhysicsManager2D;
class TimeManager;

class Physics2DTestFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    PhysicsManager2D* m_Manager = nullptr;
    Physics2DSettings* m_Settings = nullptr;
    TimeManager* m_Time = nullptr;
};
