/*
 * Builds active game objects in the manager's default physics scene and steps that scene by one
 * fixed step. MakeBody builds on MakeObject, which notes the instance ID of each root it makes.
 * TearDown destroys the roots that are still alive, checks that the scene is empty and only then
 * lets the base fixture destroy the settings and the time manager.
 */
#include "Modules/Physics2D/Physics2DSceneTestFixture.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

void Physics2DSceneTestFixture::SetUp()
{
    Physics2DTestFixture::SetUp();
    m_Scene = m_Manager->GetPhysicsScene(m_Manager->GetDefaultPhysicsScene());
    m_Manager->ClearTransformChanges();
}

void Physics2DSceneTestFixture::TearDown()
{
    // IDs are kept instead of pointers because a test may destroy a root itself; its ID then finds
    // no object and is skipped.
    for (int32_t id : m_Roots)
        if (Object* root = Object::IDToPointer(id))
            GameObjectUtility::DestroyObjectFully(root);
    EXPECT_TRUE(m_Scene->IsEmpty()) << "every body and fixture went with its game object";
    Physics2DTestFixture::TearDown();
}

GameObject& Physics2DSceneTestFixture::MakeObject(const char* name, const Vector3f& position, GameObject* parent)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name);
    Transform& transform = *static_cast<Transform*>(GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic()));
    if (parent != nullptr)
        transform.SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays);
    else
        m_Roots.push_back(gameObject->GetInstanceID());
    // Set after the parenting, as a world position: a child given (0, 1, 0) under a body at (0, 1,
    // 0) stays at height 1.
    transform.SetPosition(position);
    gameObject->Activate();
    return *gameObject;
}

Rigidbody2D& Physics2DSceneTestFixture::MakeBody(const char* name, const Vector3f& position, GameObject* parent, int32_t type)
{
    GameObject& gameObject = MakeObject(name, position, parent);
    Rigidbody2D& body = Add<Rigidbody2D>(gameObject);
    body.SetBodyType(type);
    return body;
}

void* Physics2DSceneTestFixture::AddComponentOfType(GameObject& gameObject, const TypeRecord* type)
{
    return GameObjectUtility::AddComponent(gameObject, type);
}

Transform& Physics2DSceneTestFixture::TransformOf(Rigidbody2D& body)
{
    return *body.GetGameObject().GetTransformPtr();
}

void Physics2DSceneTestFixture::Step()
{
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(m_Manager->Simulate(m_Scene, m_Time->GetFixedDeltaTime()));
}
