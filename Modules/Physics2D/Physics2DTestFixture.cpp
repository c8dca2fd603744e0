/*
 * Gives each test its own settings and time manager in the manager slots and destroys both
 * afterwards, while the world manager belongs to the module and stays.
 */
#include "Modules/Physics2D/Physics2DTestFixture.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/TimeManager.h"

void Physics2DTestFixture::SetUp()
{
    m_Manager = GetPhysicsManager2D();
    ASSERT_NE(nullptr, m_Manager);
    m_Settings = CreateObjectFromCode<Physics2DSettings>();
    SetManagerBySlot(ManagerContext::kPhysics2DSettings, m_Settings);
    m_Time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, m_Time);
    // The manager outlives the test, so its gravity is set again from the fresh settings.
    m_Manager->SetGravity(m_Settings->m_Gravity);
}

void Physics2DTestFixture::TearDown()
{
    Object::DestroyObject(m_Settings);
    Object::DestroyObject(m_Time);
}
