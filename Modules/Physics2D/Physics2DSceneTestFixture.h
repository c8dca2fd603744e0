#pragma once
// The fixture of the tests that build game objects in the default physics scene: active game
// objects with transforms (roots destroyed with the test, which then expects the scene empty),
// rigid bodies and components on them, and one fixed step.

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class GameObject;
class PhysicsScene2D;
class Rigidbody2D;
class Transform;
struct TypeRecord;

class Physics2DSceneTestFixture : public Physics2DTestFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object at position, under parent (a root when null).
    GameObject& MakeObject(const char* name, const Vector3f& position, GameObject* parent = nullptr);
    // Such a game object with a rigid body of the type.
    Rigidbody2D& MakeBody(const char* name, const Vector3f& position, GameObject* parent = nullptr, int32_t type = 0);
    // A component of the type added to the game object.
    template<class T>
    T& Add(GameObject& gameObject) { return *static_cast<T*>(AddComponentOfType(gameObject, T::GetTypeStatic())); }

    static Transform& TransformOf(Rigidbody2D& body);
    void Step();

    PhysicsScene2D* m_Scene = nullptr;
    std::vector<int32_t> m_Roots;

private:
    static void* AddComponentOfType(GameObject& gameObject, const TypeRecord* type);
};
