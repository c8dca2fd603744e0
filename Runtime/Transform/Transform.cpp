#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

#include <algorithm>

TRELM_IMPLEMENT_OBJECT_CLASS(Transform)

Transform::Transform(MemLabelId label)
    : Component(label)
    , m_Father(nullptr)
    , m_Children(label)
{
}

Transform::~Transform()
{
    DetachFromParent();
    for (Transform* child : m_Children)
        child->m_Father = nullptr;
}

void Transform::DetachFromParent()
{
    if (m_Father == nullptr)
        return;
    dynamic_array<Transform*>& siblings = m_Father->m_Children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    m_Father = nullptr;
}

bool Transform::SetParent(Transform* parent)
{
    for (const Transform* ancestor = parent; ancestor != nullptr; ancestor = ancestor->m_Father)
    {
        if (ancestor == this)
            return false;
    }
    DetachFromParent();
    if (parent != nullptr)
    {
        parent->m_Children.push_back(this);
        m_Father = parent;
    }
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->ReevaluateActivation();
    return true;
}

void Transform::TakeOverHierarchyFrom(Transform& old)
{
    if (old.m_Father != nullptr)
    {
        dynamic_array<Transform*>& siblings = old.m_Father->m_Children;
        *std::find(siblings.begin(), siblings.end(), &old) = this;
        m_Father = old.m_Father;
        old.m_Father = nullptr;
    }
    m_Children.swap(old.m_Children);
    for (Transform* child : m_Children)
        child->m_Father = this;
}
