/*
 * Builds small transform trees for a test and clears them away by their roots. Make creates an
 * active game object, hangs it below a parent or notes it as a root, and AddConstraint puts a
 * constraint on one. A parent must be made before its children, and the returned references are
 * good until TearDown.
 */
#pragma once
// A fixture that builds transform hierarchies out of game objects and hangs test constraints on
// them; everything it made is destroyed after the test.

#include "Modules/Animation/Constraints/ConstraintTestTypes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The rotation of degrees about axis (normalised here).
inline Quaternionf AxisAngle(Vector3f axis, float degrees)
{
    // The axis may have any length but zero, which would divide by zero. For 90 degrees half is pi
    // / 4, so a unit axis is scaled by 0.707 and w is 0.707.
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const double half = double(degrees) * 3.14159265358979323846 / 360.0;
    const float s = float(std::sin(half)) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, float(std::cos(half)));
}

class ConstraintScene : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Looked up by id, so a root that a test has already destroyed is simply skipped.
        for (int32_t id : m_Roots)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
    }

    Transform& Make(const char* name, Transform* parent = nullptr, const Vector3f& position = Vector3f::zero, const Quaternionf& rotation = Quaternionf::identity,
                    const Vector3f& scale = Vector3f::one)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        Transform& transform = *gameObject->GetTransformPtr();
        // Children are not noted, as they go with their root.
        if (parent != nullptr)
            transform.SetParent(parent, Transform::kLocalPositionStays);
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(rotation);
        transform.SetLocalScale(scale);
        gameObject->Activate();
        return transform;
    }

    template<class T>
    T& AddConstraint(Transform& target)
    {
        core::string error;
        // A refused component leaves its reason in error, which the failure message prints.
        T* constraint = static_cast<T*>(GameObjectUtility::AddComponent(target.GetGameObject(), T::GetTypeStatic(), nullptr, &error));
        EXPECT_NE(nullptr, constraint) << error.c_str();
        return *constraint;
    }

    std::vector<int32_t> m_Roots;
};
