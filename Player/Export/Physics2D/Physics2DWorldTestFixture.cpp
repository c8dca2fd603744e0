/*
 * Sets up and takes down the world that the 2-D binding tests run in. SetUp puts freshly created
 * settings and clock into their manager slots and only then fetches the 2-D physics manager, so
 * tests find all three ready, and Box adds colliders to that world.
 */
#include "Player/Export/Physics2D/Physics2DWorldTestFixture.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace Physics2DTest
{
void WorldFixture::SetUp()
{
    ExportTest::Fixture::SetUp();
    settings = CreateObjectFromCode<Physics2DSettings>();
    SetManagerBySlot(ManagerContext::kPhysics2DSettings, settings);
    time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    manager = GetPhysicsManager2D();
    ASSERT_NE(nullptr, manager);
}

void WorldFixture::TearDown()
{
    // The base teardown runs while the settings and the clock still exist; both are destroyed only
    // after it.
    ExportTest::Fixture::TearDown();
    Object::DestroyObject(settings);
    Object::DestroyObject(time);
}

BoxCollider2D& WorldFixture::Box(const char* name, const Vector3f& at, int layer)
{
    GameObject& gameObject = NewGameObject(name);
    gameObject.GetTransformPtr()->SetPosition(at);
    gameObject.SetLayer(layer);
    BoxCollider2D& box = *static_cast<BoxCollider2D*>(GameObjectUtility::AddComponent(gameObject, BoxCollider2D::GetTypeStatic()));
    // Half a unit on each side, so a box placed at x = 1 spans 0.75 to 1.25 while its transform is
    // unscaled.
    box.SetSize(Vector2f(0.5f, 0.5f));
    return box;
}
} // namespace Physics2DTest
