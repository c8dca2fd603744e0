#pragma once
// A physics manager and time manager in their slots, and game objects with transforms made for
// one test and destroyed after it.

#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class GameObject;
class PhysicsManager;
class TimeManager;
struct TypeRecord;

class PhysicsTestFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Active, at the world position, under parent when given.
    GameObject& MakeObject(const char* name, const Vector3f& position, GameObject* parent = nullptr);
    template<class T>
    T& Add(GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponentOfType(gameObject, T::GetTypeStatic()));
    }
    static void* AddComponentOfType(GameObject& gameObject, const TypeRecord* type);

    PhysicsManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
    std::vector<int32_t> m_Roots;
};
