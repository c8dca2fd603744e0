/*
 * Carries out requests made by scripts: sending a message by method name to a game object's
 * components, scheduling delayed calls, and creating script data objects. A delayed call is
 * identified by the behaviour's instance ID, the InvokeMethodByName callback and, where one is
 * given, the method name, so scheduling, cancelling and querying must agree on that callback.
 * Script code run along the way may destroy the object being worked on, which is why IDs are saved
 * first and checked afterwards.
 */
#include "Runtime/GameCode/Scripting.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Scripting/Scripting"

namespace
{
    constexpr int kAwakeFromScriptCreation = 4;
    constexpr uint32_t kSendMessageNotPermitted = 4;

    // The name copy lives as long as its delayed call; the manager runs the clean-up when the
    // call is cancelled, dropped or done, possibly from inside the method it names.
    char* CopyMethodName(const char* name)
    {
        const size_t size = std::strlen(name) + 1;
        char* copy = static_cast<char*>(TRELM_MALLOC(kMemString, size));
        std::memcpy(copy, name, size);
        return copy;
    }

    // Must use the same memory label as the allocation in CopyMethodName.
    void FreeMethodName(void* name)
    {
        TRELM_FREE(kMemString, name);
    }

    // The name is not touched after the call: the method may cancel its own invoke.
    int InvokeMethodByName(Object* object, void* name)
    {
        // The cast relies on InvokeDelayed, which schedules this callback with a MonoBehaviour's
        // ID.
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour->GetLiveInstance() != nullptr)
            behaviour->m_Ref.CallMethodByName(*behaviour, static_cast<const char*>(name));
        return 1;
    }

    // Compares the text and not the pointers, because the stored name is a private copy.
    int MatchInvokeName(void* name, void* wanted)
    {
        return std::strcmp(static_cast<const char*>(name), static_cast<const char*>(wanted)) == 0 ? 1 : 0;
    }

    // Reset outside the script (a behaviour calls its script's Reset only outside play), then
    // the awake of script creation.
    void ResetAndAwake(MonoBehaviour& object, bool awake)
    {
        object.Reset();
        if (awake)
            object.AwakeFromLoad(kAwakeFromScriptCreation);
    }

    MonoBehaviour* NewScriptDataObject()
    {
        const TypeRecord* type = MonoBehaviour::GetTypeStatic();
        return static_cast<MonoBehaviour*>(Object::CreateByType(type, type, 0, kMemBaseObject, kCreateObjectDefault));
    }
}

namespace Scripting
{
    // Returns true if at least one component had the method. An inactive object gets nothing, and
    // a null method name matches nothing.
    bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
    {
        if (!gameObject.IsActive())
            return false;
        // The flag only causes a warning; the message is still sent.
        if (GetDisallowSendMessageFlags() & kSendMessageNotPermitted)
            TRELM_WARNING_OBJECT(gameObject.GetInstanceID(), "SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
        // Saved before the first call, since a receiver may destroy the game object and it could
        // not be asked afterwards.
        const int32_t gameObjectID = gameObject.GetInstanceID();
        bool found = false;
        // The count is read again before every step: a receiver may add or remove components,
        // itself included, and the walk goes on after it or with the one that was next.
        for (size_t i = 0; i < size_t(gameObject.GetComponentCount());)
        {
            Trelm::Component* component = gameObject.GetComponentPtrAtIndex(int(i));
            ScriptingMethodPtr method = nullptr;
            // Only components whose type is exactly MonoBehaviour are cast, and one without a live
            // instance is stepped over.
            if (component->GetType() == MonoBehaviour::GetTypeStatic() && methodName != nullptr)
                if (ScriptingObjectPtr instance = static_cast<MonoBehaviour*>(component)->GetLiveInstance())
                    method = FindMethod(GetObjectClass(instance), methodName, -1);
            if (method == nullptr)
            {
                ++i;
                continue;
            }
            found = true;
            // Taken before the call so that NextAfterDelivery can work out the next index from
            // what changed. A plain increment could skip a receiver: if the component at 0 removes
            // itself, the one at 1 moves to 0.
            const GameObject::DeliveryWatch watch = gameObject.WatchDelivery(i);
            static_cast<MonoBehaviour*>(component)->CallMethodAndStartCoroutine(method, value);
            // ID and address are checked together before the object is touched again. A call has
            // been made by now, so the result is true.
            if (!Object::IsRegistered(gameObjectID, &gameObject))
                return true;
            i = gameObject.NextAfterDelivery(i, watch);
        }
        return found;
    }

void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float delay, float repeatRate)
{
    if (methodName == nullptr)
    {
        TRELM_ERROR_OBJECT(behaviour.GetInstanceID(), "Invoke needs a method name; nothing was scheduled.");
        return;
    }
    // The manager receives the copy together with the function that frees it, so the caller's
    // string need not outlive this call.
    GetDelayedCallManager().CallDelayed(&InvokeMethodByName, behaviour.GetInstanceID(), CopyMethodName(methodName), &FreeMethodName,
                                        kScriptInvokeMode, delay, repeatRate);
}

// A null name cancels nothing; CancelInvokeAll is the one that ignores names.
void CancelInvoke(MonoBehaviour& behaviour, const char* methodName)
{
    // The const_cast only fits the callback's signature: MatchInvokeName just reads the name.
    if (methodName != nullptr)
        GetDelayedCallManager().CancelCallDelayed(behaviour.GetInstanceID(), &InvokeMethodByName, &MatchInvokeName, const_cast<char*>(methodName));
}

void CancelInvokeAll(MonoBehaviour& behaviour)
{
    // Without a match function the calls are chosen by ID and callback alone.
    GetDelayedCallManager().CancelCallDelayed(behaviour.GetInstanceID(), &InvokeMethodByName, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour& behaviour, const char* methodName)
{
    return methodName != nullptr &&
           GetDelayedCallManager().HasDelayedCall(behaviour.GetInstanceID(), &InvokeMethodByName, &MatchInvokeName, const_cast<char*>(methodName));
}

bool IsInvokingAny(MonoBehaviour& behaviour)
{
    return GetDelayedCallManager().HasDelayedCall(behaviour.GetInstanceID(), &InvokeMethodByName, nullptr, nullptr);
}

// Returns null for a null class, for a failed creation, and when the object's own Reset or awake
// destroyed it.
ScriptingObjectPtr CreateScriptableObjectInstanceFromType(ScriptingClassPtr klass, bool applyDefaults)
{
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* object = NewScriptDataObject();
    if (object == nullptr)
        return nullptr;
    const int32_t id = object->GetInstanceID();
    object->m_Ref.SetScriptClass(*object, klass, nullptr);
    ScriptingObjectPtr instance = object->GetLiveInstance();
    if (instance == nullptr)
    {
        // The class could not be instantiated (the reference logged why): no half-made asset.
        Object::DestroyObject(object);
        return nullptr;
    }
    // applyDefaults controls the awake alone; Reset runs either way.
    ResetAndAwake(*object, applyDefaults);
    return Object::IsRegistered(id, object) ? object->GetLiveInstance() : nullptr;
}

// Adopts an instance that a script made with new. If it already has a native object, that one is
// returned, or null when it is not a MonoBehaviour; otherwise a new native object is bound to the
// given instance.
MonoBehaviour* CreateScriptableObject(ScriptingObjectPtr instance)
{
    if (instance == nullptr)
        return nullptr;
    if (Object* bound = GetNativePtrFromScriptWrapper(instance))
        return dynamic_cast<MonoBehaviour*>(bound);
    ScriptingClassPtr klass = GetObjectClass(instance);
    const char* nameSpace = GetClassNamespace(klass);
    const char* name = GetClassName(klass);
    // The dot is dropped for an empty namespace: "Game" and "Data" give "Game.Data", while "" and
    // "Data" give "Data".
    TRELM_WARNING("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.", nameSpace,
                            nameSpace[0] != '\0' ? "." : "", name, name);
    MonoBehaviour* object = NewScriptDataObject();
    if (object == nullptr)
        return nullptr;
    const int32_t id = object->GetInstanceID();
    object->m_Ref.SetScriptClass(*object, klass, instance);
    // The native object must hold the very instance passed in; if binding left it with another or
    // none, it is discarded.
    if (object->GetLiveInstance() != instance)
    {
        Object::DestroyObject(object);
        return nullptr;
    }
    ResetAndAwake(*object, true);
    return Object::IsRegistered(id, object) ? object : nullptr;
}
}
