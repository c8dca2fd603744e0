// The game-object services of GameObjectUtility (GameObjectUtility.h): broadcasts, component
// searches, tags and hierarchy paths.

#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

#define TRELM_LOG_SOURCE "./Runtime/Misc/GameObjectUtility"

namespace
{
    const GameObject* GameObjectOf(const Object* object)
    {
        if (object == nullptr)
            return nullptr;
        if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
            return static_cast<const GameObject*>(object);
        if (object->IsDerivedFrom(Component::GetTypeStatic()))
            return static_cast<const Component*>(object)->GetGameObjectPtr();
        return nullptr;
    }

    void AppendDerivedComponents(const GameObject& gameObject, const TypeRecord* type, dynamic_array<Component*>& result)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component->GetType()->IsDerivedFrom(type))
                result.push_back(component);
        }
    }

    void CollectInChildren(const GameObject& gameObject, bool includeInactive, const TypeRecord* type, dynamic_array<Component*>& result)
    {
        if (includeInactive || gameObject.IsActive())
            AppendDerivedComponents(gameObject, type, result);
        const Transform* transform = gameObject.GetTransformPtr();
        if (transform == nullptr)
            return;
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            CollectInChildren(transform->GetChild(i).GetGameObject(), includeInactive, type, result);
    }
}

namespace GameObjectUtility
{
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, void* data)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (Object* object : objects)
        ids.push_back(object->GetInstanceID());
    // A receiver may destroy other game objects: each one is looked up again.
    for (int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& result)
{
    const GameObjectLists* lists = GetGameObjectLists();
    if (lists == nullptr)
        return;
    for (const GameObjectNode* node = lists->taggedNodes.first(); node != lists->taggedNodes.end(); node = node->GetNext())
    {
        if (node->GetOwner()->GetTag() == tag)
            result.push_back(node->GetOwner());
    }
}

Component* FindComponentOfType(GameObject& gameObject, const TypeRecord* type)
{
    for (const GameObject* current = &gameObject; current != nullptr;)
    {
        for (int i = 0; i < current->GetComponentCount(); ++i)
        {
            Component* component = current->GetComponentPtrAtIndex(i);
            if (component->GetType()->IsDerivedFrom(type))
                return component;
        }
        const Transform* transform = current->GetTransformPtr();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

void GetComponentsInChildren(const GameObject& gameObject, bool includeInactive, const TypeRecord* type, dynamic_array<Component*>& result)
{
    CollectInChildren(gameObject, includeInactive, type, result);
}

int32_t TagStringToTag(const char* tagName, const Object* context)
{
    const int32_t contextID = context != nullptr ? context->GetInstanceID() : 0;
    if (tagName == nullptr || tagName[0] == '\0')
    {
        TRELM_ERROR_OBJECT(contextID, "Tag: tag name is null or empty.");
        return -1;
    }
    TagManager* tags = GetTagManager();
    const uint32_t tag = tags != nullptr ? tags->StringToTag(tagName) : TagManager::kUnknownTag;
    if (tag == TagManager::kUnknownTag)
    {
        TRELM_ERROR_OBJECT(contextID, "Tag: %s is not defined.", tagName);
        return -1;
    }
    return int32_t(tag);
}

core::string GetHierarchyPath(const Object* object)
{
    const GameObject* gameObject = GameObjectOf(object);
    // Names leaf first, joined root first.
    dynamic_array<const char*> names(kMemTempAlloc);
    for (const GameObject* current = gameObject; current != nullptr;)
    {
        names.push_back(current->GetName());
        const Transform* transform = current->GetTransformPtr();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    core::string path;
    for (size_t i = names.size(); i-- > 0;)
    {
        path += names[i];
        if (i > 0)
            path += "/";
    }
    return path;
}

core::string GetHierarchyPathDescription(const Object* object)
{
    const core::string path = GetHierarchyPath(object);
    return path.empty() ? core::string() : Format("Scene hierarchy path \"%s\"", path.c_str());
}

Transform* GetTransformOfObject(const Object* object)
{
    const GameObject* gameObject = GameObjectOf(object);
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

core::string ObjectToString(const Object* object)
{
    if (object == nullptr)
        return core::string("null");
    const SerializableManagedRef* reference = GetSerializableManagedRef(const_cast<Object*>(object));
    if (reference != nullptr && reference->GetClass() != nullptr)
        return Format("%s (%s)", object->GetName(), reference->GetScriptFullClassName().c_str());
    return Format("%s (TrelmEngine.%s)", object->GetName(), object->GetType()->className);
}

void ResetAndAwakeFromLoad(Object& object)
{
    object.Reset();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}
}
