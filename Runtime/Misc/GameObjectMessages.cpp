/*
 * Broadcasts a message from a snapshot of instance IDs, resolving each ID just before its turn:
 * game objects destroyed or inactive by then are skipped, and ones created by receivers are not
 * reached.
 */
#include "Runtime/Misc/GameObjectMessages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, void* data)
{
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetTypeStatic(), instanceIDs, true);
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            continue;
        GameObject& gameObject = *static_cast<GameObject*>(object);
        if (gameObject.IsActive())
            gameObject.SendMessageAny(message, data);
    }
}
