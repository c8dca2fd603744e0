#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    const char* const kSourceFile = "Runtime/Misc/GameObjectUtility";

    void DestroyGameObjectRecursive(GameObject& gameObject)
    {
        // Shut down first: the activation pass rewrites the activation state, and the
        // being-destroyed mark must stay once set.
        gameObject.Deactivate(GameObject::kWillDestroyDeactivate);
        gameObject.WillDestroyGameObject();

        // Children first, from the last one, so the walk never sees a moved entry.
        if (Transform* transform = gameObject.GetTransformPtr())
        {
            while (transform->GetChildrenCount() != 0)
            {
                Transform& child = transform->GetChild(transform->GetChildrenCount() - 1);
                if (GameObject* childObject = child.GetGameObjectPtr())
                    DestroyGameObjectRecursive(*childObject);
                else
                    Object::DestroyObject(&child);
            }
        }

        // Components from the back, the transform last.
        while (gameObject.GetComponentCount() != 0)
        {
            const int index = gameObject.GetComponentCount() - 1;
            Component* component = gameObject.GetComponentPtrAtIndex(index);
            gameObject.RemoveComponentAtIndex(index);
            Object::DestroyObject(component);
        }
        Object::DestroyObject(&gameObject);
    }
}

namespace GameObjectUtility
{
Component* AddComponent(GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr || !type->IsDerivedFrom(Component::GetTypeStatic()))
    {
        DebugStringToFileFormat(kSourceFile, __LINE__, LogMode::kError, gameObject.GetInstanceID(),
            "Can't add component to '%s' because '%s' is not a component class.", gameObject.GetName(), type != nullptr ? type->className : "null");
        return nullptr;
    }

    const bool isTransform = type->IsDerivedFrom(Transform::GetTypeStatic());
    Transform* present = isTransform ? gameObject.GetTransformPtr() : nullptr;
    if (present != nullptr && present->GetType() == type)
    {
        DebugStringToFileFormat(kSourceFile, __LINE__, LogMode::kError, gameObject.GetInstanceID(),
            "Can't add component '%s' to '%s' because it already has one.", type->className, gameObject.GetName());
        return nullptr;
    }

    Object* made = Object::CreateByType(Component::GetTypeStatic(), type, 0, gameObject.GetMemoryLabel(), kCreateObjectDefault);
    if (made == nullptr)
        return nullptr;
    made->Reset();
    Component* component = static_cast<Component*>(made);

    if (!isTransform)
        gameObject.AddComponentInternal(component);
    else if (present == nullptr)
        gameObject.InsertComponentFirst(component);
    else
        gameObject.ReplaceTransformComponent(static_cast<Transform*>(component));

    gameObject.SendMessageAny(EngineMessages::kOnDidAddComponentMessage, component);
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

void DestroyObjectFully(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
    {
        DestroyGameObjectRecursive(*static_cast<GameObject*>(object));
        return;
    }
    if (object->IsDerivedFrom(Component::GetTypeStatic()))
    {
        Component* component = static_cast<Component*>(object);
        if (GameObject* owner = component->GetGameObjectPtr())
        {
            if (owner->IsActive())
                component->Deactivate(GameObject::kWillDestroyDeactivate);
            const int index = owner->GetComponentIndex(component);
            if (index >= 0)
                owner->RemoveComponentAtIndex(index);
        }
    }
    Object::DestroyObject(object);
}
}
