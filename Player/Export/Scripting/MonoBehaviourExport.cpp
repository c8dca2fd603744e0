#include "Player/Export/Scripting/MonoBehaviourExport.h"

#include "Runtime/Core/Containers/String.h"
#include "Player/Export/InternalCallBindings.h"
#include "Runtime/GameCode/Coroutine.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Player/Export/Marshalling/ListResult.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/GameCode/Scripting.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

using Marshalling::ScriptingBool;

namespace
{
    const char* const kMonoBehaviourExportFile = "Runtime/Export/Scripting/MonoBehaviourExport";

    MonoBehaviour& SelfBehaviour(ScriptingObjectPtr self)
    {
        return *ScriptingObjectOfType<MonoBehaviour>(self).GetPtr();
    }

    // --- TrelmEngine.MonoBehaviour: coroutines --------------------------------------------------

    // A null name arrives as a null text, which names no method.
    ScriptingObjectPtr Bind_MonoBehaviour_StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value)
    {
        MonoBehaviour& behaviour = SelfBehaviour(self);
        Marshalling::StringArgument name(methodName);
        return behaviour.StartCoroutine(name.ToCStringOrNull(), value);
    }

    ScriptingObjectPtr Bind_MonoBehaviour_StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
    {
        return SelfBehaviour(self).StartCoroutine(enumerator);
    }

    void Bind_MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
    {
        MonoBehaviour& behaviour = SelfBehaviour(self);
        Marshalling::StringArgument name(methodName);
        behaviour.StopCoroutine(name.ToCStringOrNull());
    }

    // The handle's record is read without a check: a live handle keeps its record allocated.
    void Bind_MonoBehaviour_StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr routine)
    {
        MonoBehaviour& behaviour = SelfBehaviour(self);
        behaviour.StopCoroutine(static_cast<Coroutine*>(Marshalling::GetHandleBackedPtr(routine)));
    }

    void Bind_MonoBehaviour_StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
    {
        SelfBehaviour(self).StopCoroutine(enumerator);
    }

    void Bind_MonoBehaviour_StopAllCoroutines(ScriptingObjectPtr self)
    {
        SelfBehaviour(self).StopAllCoroutines();
    }

    // --- TrelmEngine.MonoBehaviour: invokes (static, the behaviour as first argument) -----------

    void Bind_MonoBehaviour_InvokeDelayed(ScriptingObjectPtr target, ScriptingStringPtr methodName, float delay, float repeatRate)
    {
        MonoBehaviour& behaviour = SelfBehaviour(target);
        Marshalling::StringArgument name(methodName);
        Scripting::InvokeDelayed(behaviour, name.ToCStringOrNull(), delay, repeatRate);
    }

    void Bind_MonoBehaviour_CancelInvoke(ScriptingObjectPtr target, ScriptingStringPtr methodName)
    {
        MonoBehaviour& behaviour = SelfBehaviour(target);
        Marshalling::StringArgument name(methodName);
        Scripting::CancelInvoke(behaviour, name.ToCStringOrNull());
    }

    void Bind_MonoBehaviour_Internal_CancelInvokeAll(ScriptingObjectPtr target)
    {
        Scripting::CancelInvokeAll(SelfBehaviour(target));
    }

    ScriptingBool Bind_MonoBehaviour_IsInvoking(ScriptingObjectPtr target, ScriptingStringPtr methodName)
    {
        MonoBehaviour& behaviour = SelfBehaviour(target);
        Marshalling::StringArgument name(methodName);
        return Scripting::IsInvoking(behaviour, name.ToCStringOrNull());
    }

    ScriptingBool Bind_MonoBehaviour_Internal_IsInvokingAll(ScriptingObjectPtr target)
    {
        return Scripting::IsInvokingAny(SelfBehaviour(target));
    }

    // --- TrelmEngine.MonoBehaviour: the rest -----------------------------------------------------

    ScriptingBool Bind_MonoBehaviour_get_useGUILayout(ScriptingObjectPtr self)
    {
        return SelfBehaviour(self).GetUseGUILayout();
    }

    void Bind_MonoBehaviour_set_useGUILayout(ScriptingObjectPtr self, ScriptingBool use)
    {
        SelfBehaviour(self).SetUseGUILayout(Marshalling::BoolArgument(use));
    }

    ScriptingBool Bind_MonoBehaviour_IsObjectMonoBehaviour(ScriptingObjectPtr object)
    {
        const Object* native = ScriptingObjectOfType<Object>(object).GetPtr();
        return native->GetInstanceID() != 0 && native->IsDerivedFrom(MonoBehaviour::GetTypeStatic());
    }

    ScriptingStringPtr Bind_MonoBehaviour_GetScriptClassName(ScriptingObjectPtr self)
    {
        return Marshalling::StringResult(SelfBehaviour(self).m_Ref.GetClassName());
    }

    // --- TrelmEngine.Coroutine -----------------------------------------------------------------

    // The handle's finaliser, on the main-thread finaliser pump.
    void Bind_Coroutine_ReleaseCoroutine(void* record)
    {
        Coroutine::ReleaseFromScript(static_cast<Coroutine*>(record));
    }

    // --- TrelmEngine.ScriptableObject ----------------------------------------------------------

    void Bind_ScriptableObject_CreateScriptableObject(ScriptingObjectPtr instance)
    {
        Scripting::CreateScriptableObject(instance);
    }

    ScriptingObjectPtr Bind_ScriptableObject_CreateScriptableObjectInstanceFromType(ScriptingObjectPtr type, ScriptingBool applyDefaults)
    {
        // The service answers the object's own script instance, its wrapper.
        return Scripting::CreateScriptableObjectInstanceFromType(Scripting::GetClassFromTypeObject(type), Marshalling::BoolArgument(applyDefaults));
    }

    // --- TrelmEngine.NoAllocHelpers ------------------------------------------------------------

    // The list's own storage, so the engine can fill it without a copy.
    ScriptingArrayPtr Bind_NoAllocHelpers_ExtractArrayFromList(ScriptingObjectPtr list)
    {
        return list != nullptr ? Marshalling::GetListItems(list) : nullptr;
    }

    const InternalCallBinding kMonoBehaviourBindings[] = {
        {"TrelmEngine.MonoBehaviour::StopCoroutine(System.String)", BindingFunction(&Bind_MonoBehaviour_StopCoroutine)},
        {"TrelmEngine.MonoBehaviour::StopAllCoroutines()", BindingFunction(&Bind_MonoBehaviour_StopAllCoroutines)},
        {"TrelmEngine.MonoBehaviour::get_useGUILayout()", BindingFunction(&Bind_MonoBehaviour_get_useGUILayout)},
        {"TrelmEngine.MonoBehaviour::set_useGUILayout(System.Boolean)", BindingFunction(&Bind_MonoBehaviour_set_useGUILayout)},
        {"TrelmEngine.MonoBehaviour::Internal_CancelInvokeAll(TrelmEngine.MonoBehaviour)", BindingFunction(&Bind_MonoBehaviour_Internal_CancelInvokeAll)},
        {"TrelmEngine.MonoBehaviour::Internal_IsInvokingAll(TrelmEngine.MonoBehaviour)", BindingFunction(&Bind_MonoBehaviour_Internal_IsInvokingAll)},
        {"TrelmEngine.MonoBehaviour::InvokeDelayed(TrelmEngine.MonoBehaviour,System.String,System.Single,System.Single)", BindingFunction(&Bind_MonoBehaviour_InvokeDelayed)},
        {"TrelmEngine.MonoBehaviour::CancelInvoke(TrelmEngine.MonoBehaviour,System.String)", BindingFunction(&Bind_MonoBehaviour_CancelInvoke)},
        {"TrelmEngine.MonoBehaviour::IsInvoking(TrelmEngine.MonoBehaviour,System.String)", BindingFunction(&Bind_MonoBehaviour_IsInvoking)},
        {"TrelmEngine.MonoBehaviour::IsObjectMonoBehaviour(TrelmEngine.Object)", BindingFunction(&Bind_MonoBehaviour_IsObjectMonoBehaviour)},
        {"TrelmEngine.MonoBehaviour::StartCoroutineManaged(System.String,System.Object)", BindingFunction(&Bind_MonoBehaviour_StartCoroutineManaged)},
        {"TrelmEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)", BindingFunction(&Bind_MonoBehaviour_StartCoroutineManaged2)},
        {"TrelmEngine.MonoBehaviour::StopCoroutineManaged(TrelmEngine.Coroutine)", BindingFunction(&Bind_MonoBehaviour_StopCoroutineManaged)},
        {"TrelmEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)", BindingFunction(&Bind_MonoBehaviour_StopCoroutineFromEnumeratorManaged)},
        {"TrelmEngine.MonoBehaviour::GetScriptClassName()", BindingFunction(&Bind_MonoBehaviour_GetScriptClassName)},
        {"TrelmEngine.Coroutine::ReleaseCoroutine(System.IntPtr)", BindingFunction(&Bind_Coroutine_ReleaseCoroutine)},
        {"TrelmEngine.ScriptableObject::CreateScriptableObject(TrelmEngine.ScriptableObject)", BindingFunction(&Bind_ScriptableObject_CreateScriptableObject)},
        {"TrelmEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type,System.Boolean)", BindingFunction(&Bind_ScriptableObject_CreateScriptableObjectInstanceFromType)},
        {"TrelmEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)", BindingFunction(&Bind_NoAllocHelpers_ExtractArrayFromList)},
    };

    const InternalCallBindingTable kMonoBehaviourTable = {kMonoBehaviourExportFile, kMonoBehaviourBindings,
                                                          sizeof(kMonoBehaviourBindings) / sizeof(kMonoBehaviourBindings[0])};
}

const InternalCallBindingTable& GetMonoBehaviourBindings()
{
    return kMonoBehaviourTable;
}
