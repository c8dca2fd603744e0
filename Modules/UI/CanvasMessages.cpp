/*
 * Delivers one message through a transform's subtree, depth first, using a stack of instance IDs
 * in place of recursion.
 */
#include "Modules/UI/CanvasMessages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace UI
{
    void SendToTransformSubtree(int32_t rootTransformID, const MessageIdentifier& message)
    {
        dynamic_array<int32_t> pending(kMemTempAlloc);
        pending.push_back(rootTransformID);
        while (!pending.empty())
        {
            const int32_t id = pending.back();
            pending.pop_back();
            Transform* transform = static_cast<Transform*>(Object::IDToPointer(id));
            if (transform == nullptr)
                continue;
            if (GameObject* gameObject = transform->GetGameObjectPtr())
                gameObject->SendMessageAny(message, nullptr);
            // The receivers may have destroyed this transform, so the pointer from before the
            // message cannot be reused.
            transform = static_cast<Transform*>(Object::IDToPointer(id));
            if (transform == nullptr)
                continue;
            // Children go on the stack last to first: for A, B, C the push order is C, B, A, so A
            // and its whole subtree are handled before B.
            for (size_t i = transform->GetChildrenCount(); i-- > 0;)
                pending.push_back(transform->GetChild(i).GetInstanceID());
        }
    }
}
