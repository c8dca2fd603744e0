#pragma once
// The 2-D binding tests' world: the 2-D settings and the clock as managers, the world manager,
// and half-unit boxes placed on a layer.
#include "Player/Export/ExportTestSupport.h"

class BoxCollider2D;
class PhysicsManager2D;
class Physics2DSettings;
class TimeManager;
struct Vector3f;

namespace Physics2DTest
{
struct WorldFixture : ExportTest::Fixture
{
    void SetUp() override;
    void TearDown() override;

    BoxCollider2D& Box(const char* name, const Vector3f& at, int layer = 0);

    Physics2DSettings* settings = nullptr;
    TimeManager* time = nullptr;
    PhysicsManager2D* manager = nullptr;
};
} // namespace Physics2DTest
