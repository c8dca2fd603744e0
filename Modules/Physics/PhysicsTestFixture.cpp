#include "Modules/Physics/PhysicsTestFixture.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

void PhysicsTestFixture::SetUp()
{
    m_Manager = CreateObjectFromCode<PhysicsManager>();
    SetManagerBySlot(ManagerContext::kPhysicsManager, m_Manager);
    m_Time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, m_Time);
}

void PhysicsTestFixture::TearDown()
{
    for (int32_t id : m_Roots)
        if (Object* root = Object::IDToPointer(id))
            GameObjectUtility::DestroyObjectFully(root);
    SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
    SetManagerBySlot(ManagerContext::kPhysicsManager, nullptr);
    Object::DestroyObject(m_Time);
    Object::DestroyObject(m_Manager);
}

GameObject& PhysicsTestFixture::MakeObject(const char* name, const Vector3f& position, GameObject* parent)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name);
    Transform& transform = *static_cast<Transform*>(GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic()));
    if (parent != nullptr)
        transform.SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays);
    else
        m_Roots.push_back(gameObject->GetInstanceID());
    transform.SetPosition(position);
    gameObject->Activate();
    return *gameObject;
}

void* PhysicsTestFixture::AddComponentOfType(GameObject& gameObject, const TypeRecord* type)
{
    return GameObjectUtility::AddComponent(gameObject, type);
}
