// Delivery of one animation event into the script behaviours of a game object, and the
// script-side event object handed to methods that take one.

#include "Modules/Animation/AnimationEvent.h"

#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Animation/AnimatorStateInfo.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Coroutine.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreTableSlots.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstddef>

#define TRELM_LOG_SOURCE "Modules/Animation/AnimationEvent"

namespace
{

// The fields of a TrelmEngine.AnimationEvent object, after its 16-byte object header.
struct ScriptingAnimationEventFields
{
    // Offsets count from the end of the object header. With 8-byte references, time sits at 0 with
    // four bytes of padding after it, functionName at 8 and stringParameter at 16. Reordering or
    // resizing a field makes every later one read or write the wrong script field.
    float time;
    ScriptingObjectPtr functionName;
    ScriptingObjectPtr stringParameter;
    ScriptingObjectPtr objectReferenceParameter;
    float floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    int32_t source;
    ScriptingObjectPtr stateSender;
    AnimatorStateInfo stateInfo;
    AnimatorClipInfo clipInfo;
};
// The script constructor clears the 32 bytes from the object reference to the state sender.
static_assert(offsetof(ScriptingAnimationEventFields, objectReferenceParameter) == 24 && offsetof(ScriptingAnimationEventFields, stateInfo) == 56);

// Nothing is checked here: the object must be a non-null instance of the script event class, or
// the cast lands on unrelated memory.
ScriptingAnimationEventFields& FieldsOf(ScriptingObjectPtr object)
{
    return *reinterpret_cast<ScriptingAnimationEventFields*>(reinterpret_cast<char*>(object) + 16);
}

// Null while there is no scripting manager; PrepareArgument then refuses a method with a
// parameter, and CallBehaviour starts no coroutine.
const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// Fills the call's one argument by the parameter's class; false when the method cannot take
// the event (the caller reports it). The values live in the caller's frame until the call.
struct Argument
{
    ScriptingObjectPtr object = nullptr;
    float floatValue = 0.0f;
    int32_t intValue = 0;
};

bool PrepareArgument(const AnimationEvent& event, ScriptingMethodPtr method, ScriptingInvocation& invocation, Argument& argument)
{
    const int count = Scripting::GetMethodParamCount(method);
    if (count == 0)
        return true;
    if (count != 1)
        return false;
    const CommonScriptingClasses* common = CommonClasses();
    ScriptingClassPtr parameter = Scripting::GetTypeClassOrElementClass(Scripting::GetMethodParamType(method, 0));
    if (parameter == nullptr || common == nullptr)
        return false;
    if (parameter == common->floatSingle)
    {
        invocation.AddFloat(event.floatParameter);
        return true;
    }
    // An enum parameter receives intParameter unchanged; whether the number names a member of the
    // enum is not checked.
    if (parameter == common->int32 || Scripting::IsEnum(parameter))
    {
        invocation.AddInt(event.intParameter);
        return true;
    }
    if (parameter == common->string)
    {
        invocation.AddString(event.data.c_str());
        return true;
    }
    ScriptingClassPtr eventClass = AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimationEvent);
    if (eventClass != nullptr && parameter == eventClass)
    {
        argument.object = Scripting::InstantiateObject(eventClass);
        if (argument.object == nullptr)
            return false;
        AnimationEvent::ToScriptObject(event, argument.object);
        invocation.AddObject(argument.object);
        return true;
    }
    ScriptingClassPtr engineObject = GetCoreTableSlots().objectClass;
    if (engineObject != nullptr && Scripting::HasParentClass(parameter, engineObject))
    {
        // A reference that resolves to nothing is still a valid argument: the method is called
        // with null. Only an object of an unfitting class is refused.
        Object* target = event.objectReferenceParameter.Get();
        if (target != nullptr)
        {
            // A behaviour's wrapper is its script instance, of its script's class.
            argument.object = Scripting::ScriptingWrapperFor(target);
            // The method would otherwise run with an object its parameter type rules out, for
            // example a plain scripted object where a GameObject is declared.
            if (argument.object == nullptr || !Scripting::HasParentClass(Scripting::GetObjectClass(argument.object), parameter))
                return false;
        }
        invocation.AddObject(argument.object);
        return true;
    }
    // Exact class comparisons above mean that a near match, such as a double parameter, ends here
    // and is reported.
    return false;
}

// One behaviour's call, when its script class has the method.
void CallBehaviour(MonoBehaviour& behaviour, const AnimationEvent& event)
{
    // A behaviour without a live instance or a script class is passed over without a report, as is
    // one whose class lacks the method.
    ScriptingObjectPtr instance = behaviour.GetLiveInstance();
    ScriptingClassPtr klass = behaviour.m_Ref.GetClass();
    if (instance == nullptr || klass == nullptr)
        return;
    // The lookup is by name with -1 in place of a parameter count, and PrepareArgument judges the
    // parameters afterwards. A method with two parameters is therefore found and reported instead
    // of being taken for a missing one.
    ScriptingMethodPtr method = Scripting::FindMethod(klass, event.functionName.c_str(), -1);
    if (method == nullptr)
        return;
    // Read before the call, because afterwards the behaviour may no longer exist to be asked.
    const int32_t id = behaviour.GetInstanceID();
    ScriptingInvocation invocation(instance, method);
    invocation.contextInstanceID = id;
    invocation.logException = true;
    Argument argument;
    if (!PrepareArgument(event, method, invocation, argument))
    {
        TRELM_ERROR_OBJECT(id,
            "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.",
            Scripting::GetMethodName(method), Scripting::GetClassName(klass));
        return;
    }
    // The previous flags are kept and put back after the call, so an event fired from inside
    // another event's method leaves the outer call's setting as it was.
    const uint32_t disallowed = SetDisallowSendMessageFlags(1);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    SetDisallowSendMessageFlags(disallowed);
    const CommonScriptingClasses* common = CommonClasses();
    // The method may have destroyed its own behaviour, so the ID and address are checked against
    // the object registry before the reference is used again.
    if (exception != nullptr || result == nullptr || common == nullptr || !Object::IsRegistered(id, &behaviour))
        return;
    // The declared return type decides, not the class of the returned object: a method declared to
    // return something else has its result dropped even if that object is an enumerator.
    if (Scripting::GetTypeClassOrElementClass(Scripting::GetMethodReturnType(method)) == common->iEnumerator)
        CreateCoroutine(behaviour, result, method, nullptr);
}
} // namespace

// The result tells only whether the game object was active. It is true even when no behaviour has
// the method, or when each one refuses the event or throws.
bool AnimationEvent::FireEvent(const AnimationEvent& stored, Component& component, AnimationEventSender* stateSender, const AnimatorStateInfo* stateInfo,
                               const AnimatorClipInfo* clipInfo)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // Calls may destroy any behaviour, the game object or the clip holding the event: the
    // behaviours are taken by ID up front and the event is a copy.
    dynamic_array<int32_t> behaviours(kMemTempAlloc);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* candidate = gameObject->GetComponentPtrAtIndex(i);
        // Only the exact native type is collected, which is what makes the later cast to
        // MonoBehaviour valid.
        if (candidate->GetType() == MonoBehaviour::GetTypeStatic())
            behaviours.push_back(candidate->GetInstanceID());
    }
    // Leaves before the copy, so an object without script behaviours does not pay for duplicating
    // the event's texts.
    if (behaviours.empty())
        return true;
    AnimationEvent event(stored);
    // The run-time fields are set on the copy alone; the event stored in the clip stays unchanged.
    event.stateSender = stateSender;
    event.stateInfo = stateInfo;
    event.clipInfo = clipInfo;
    // Each ID is resolved just before its turn, so a behaviour destroyed by an earlier call is
    // skipped.
    for (int32_t id : behaviours)
        if (Object* behaviour = Object::IDToPointer(id))
            CallBehaviour(*static_cast<MonoBehaviour*>(behaviour), event);
    return true;
}

void AnimationEvent::ToScriptObject(const AnimationEvent& event, ScriptingObjectPtr destination)
{
    ScriptingAnimationEventFields& fields = FieldsOf(destination);
    fields.time = event.time;
    ScriptingReferenceWrapper::Assign(&fields.functionName, reinterpret_cast<ScriptingObjectPtr>(Scripting::NewString(event.functionName.c_str())));
    ScriptingReferenceWrapper::Assign(&fields.stringParameter, reinterpret_cast<ScriptingObjectPtr>(Scripting::NewString(event.data.c_str())));
    Object* target = event.objectReferenceParameter.Get();
    ScriptingReferenceWrapper::Assign(&fields.objectReferenceParameter, target != nullptr ? Scripting::ScriptingWrapperFor(target) : nullptr);
    fields.floatParameter = event.floatParameter;
    fields.intParameter = event.intParameter;
    fields.messageOptions = event.messageOptions;
    // The sender takes precedence: with both a sender and a state info given, source is 1.
    fields.source = event.stateSender != nullptr ? 1 : event.stateInfo != nullptr ? 2 : 0;
    ScriptingReferenceWrapper::Assign(&fields.stateSender, event.stateSender != nullptr ? event.stateSender->GetScriptObject() : nullptr);
    // An absent state or clip info is written as an empty value, so the script object never keeps
    // what these fields held before.
    fields.stateInfo = event.stateInfo != nullptr ? *event.stateInfo : AnimatorStateInfo{};
    fields.clipInfo = event.clipInfo != nullptr ? *event.clipInfo : AnimatorClipInfo{};
    // Only the ID is cleared. A vanished clip passed with weight 0.5 reaches the script as ID 0
    // with 0.5 still in place.
    if (fields.clipInfo.clipInstanceID != 0 && Object::IDToPointer(fields.clipInfo.clipInstanceID) == nullptr)
        fields.clipInfo.clipInstanceID = 0;
}
