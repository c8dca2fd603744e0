/*
 * Forwards the script side of MonoBehaviour to the engine through a set of internal-call sites,
 * each bound to a managed signature. The methods add only what the engine call doesn't cover: a
 * repeat-rate test before a delayed call is scheduled, and argument tests before a coroutine is
 * started, or stopped by enumerator or handle. Those tests raise before anything is scheduled,
 * started or stopped. Two array helpers at the end serve callers that hand whole arrays or list
 * storage to the engine.
 */
#include "Scripts/Engine/Core/EngineObjects.h"

#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/Debug.h"

namespace TrelmEngine
{
namespace
{
namespace MonoBehaviourCalls
{
// Booleans cross the internal-call boundary as one byte, so results are compared with 0 and any
// nonzero byte counts as true.
typedef unsigned char NativeBool;
using Tarnix::InternalCallSite;
using Tarnix::String;

// The last float is the repeat rate, and 0 there means a single call. Where a signature lists
// MonoBehaviour first, the managed method is static and takes the behaviour as an argument.
InternalCallSite<void(MonoBehaviour*, String*, float, float)> s_InvokeDelayed(
    "TrelmEngine.MonoBehaviour::InvokeDelayed(TrelmEngine.MonoBehaviour,System.String,System.Single,System.Single)");
InternalCallSite<void(MonoBehaviour*)> s_CancelInvokeAll("TrelmEngine.MonoBehaviour::Internal_CancelInvokeAll(TrelmEngine.MonoBehaviour)");
InternalCallSite<void(MonoBehaviour*, String*)> s_CancelInvoke("TrelmEngine.MonoBehaviour::CancelInvoke(TrelmEngine.MonoBehaviour,System.String)");
InternalCallSite<NativeBool(MonoBehaviour*)> s_IsInvokingAll("TrelmEngine.MonoBehaviour::Internal_IsInvokingAll(TrelmEngine.MonoBehaviour)");
InternalCallSite<NativeBool(MonoBehaviour*, String*)> s_IsInvoking("TrelmEngine.MonoBehaviour::IsInvoking(TrelmEngine.MonoBehaviour,System.String)");
// For an instance method the signature leaves out the receiver, while the C++ function type still
// has it as its first parameter.
InternalCallSite<Coroutine*(MonoBehaviour*, String*, Tarnix::Object*)> s_StartCoroutineManaged(
    "TrelmEngine.MonoBehaviour::StartCoroutineManaged(System.String,System.Object)");
InternalCallSite<Coroutine*(MonoBehaviour*, Tarnix::IEnumerator*)> s_StartCoroutineManaged2(
    "TrelmEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)");
InternalCallSite<void(MonoBehaviour*, Tarnix::IEnumerator*)> s_StopCoroutineFromEnumerator(
    "TrelmEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)");
InternalCallSite<void(MonoBehaviour*, Coroutine*)> s_StopCoroutineManaged("TrelmEngine.MonoBehaviour::StopCoroutineManaged(TrelmEngine.Coroutine)");
InternalCallSite<void(MonoBehaviour*, String*)> s_StopCoroutine("TrelmEngine.MonoBehaviour::StopCoroutine(System.String)");
InternalCallSite<void(MonoBehaviour*)> s_StopAllCoroutines("TrelmEngine.MonoBehaviour::StopAllCoroutines()");
InternalCallSite<NativeBool(Object*)> s_IsObjectMonoBehaviour("TrelmEngine.MonoBehaviour::IsObjectMonoBehaviour(TrelmEngine.Object)");
InternalCallSite<NativeBool(MonoBehaviour*)> s_GetUseGUILayout("TrelmEngine.MonoBehaviour::get_useGUILayout()");
InternalCallSite<void(MonoBehaviour*, NativeBool)> s_SetUseGUILayout("TrelmEngine.MonoBehaviour::set_useGUILayout(System.Boolean)");
InternalCallSite<String*(MonoBehaviour*)> s_GetScriptClassName("TrelmEngine.MonoBehaviour::GetScriptClassName()");
InternalCallSite<Tarnix::Array*(Tarnix::Object*)> s_ExtractArrayFromList("TrelmEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)");

// The 32-bit float nearest to 0.00001.
constexpr float kSmallestRepeatRate = 1e-5f;
} // namespace MonoBehaviourCalls
} // namespace

// --- invocation by name ------------------------------------------------------------------------

void MonoBehaviour::Invoke(Tarnix::String* methodName, float time)
{
    MonoBehaviourCalls::s_InvokeDelayed(this, methodName, time, 0.0f);
}

void MonoBehaviour::InvokeRepeatedly(Tarnix::String* methodName, float time, float repeatRate)
{
    // Zero is let through because it means "call once". Otherwise the bound is inclusive: 0.00001
    // and -1 raise, 0.0001 passes.
    if (repeatRate <= MonoBehaviourCalls::kSmallestRepeatRate && repeatRate != 0.0f)
        RaiseTrelmException("Invoke repeat rate has to be larger than 0.00001F");
    MonoBehaviourCalls::s_InvokeDelayed(this, methodName, time, repeatRate);
}

void MonoBehaviour::CancelInvoke() { MonoBehaviourCalls::s_CancelInvokeAll(this); }
void MonoBehaviour::CancelInvoke(Tarnix::String* methodName) { MonoBehaviourCalls::s_CancelInvoke(this, methodName); }
bool MonoBehaviour::IsInvoking() { return MonoBehaviourCalls::s_IsInvokingAll(this) != 0; }
bool MonoBehaviour::IsInvoking(Tarnix::String* methodName) { return MonoBehaviourCalls::s_IsInvoking(this, methodName) != 0; }

// --- coroutines --------------------------------------------------------------------------------

void MonoBehaviour::CheckCoroutineArgument(Tarnix::Object* argument)
{
    // The null test needs no engine call, so a null routine is reported as such even when the
    // receiver is destroyed.
    if (argument == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "routine is null");
    // This asks the engine about the receiver, so a destroyed behaviour raises
    // NullReferenceException from within the call and doesn't reach the ArgumentException.
    if (!IsObjectMonoBehaviour(this))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "Coroutines can only be started or stopped on a MonoBehaviour");
}

Coroutine* MonoBehaviour::StartCoroutine(Tarnix::String* methodName, Tarnix::Object* value)
{
    // Tested ahead of the shared check so that a null name gets this message and not "routine is
    // null". The null test must stay first, since GetLength reads the string.
    if (methodName == nullptr || methodName->GetLength() == 0)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "methodName is null or empty");
    // The name is known to be non-null here, so only the receiver test can still raise.
    CheckCoroutineArgument(methodName);
    return MonoBehaviourCalls::s_StartCoroutineManaged(this, methodName, value);
}

Coroutine* MonoBehaviour::StartCoroutine(Tarnix::IEnumerator* routine)
{
    // The cast serves the null test alone; the check never reads through the pointer.
    CheckCoroutineArgument(reinterpret_cast<Tarnix::Object*>(routine));
    return MonoBehaviourCalls::s_StartCoroutineManaged2(this, routine);
}

void MonoBehaviour::StopCoroutine(Tarnix::IEnumerator* routine)
{
    CheckCoroutineArgument(reinterpret_cast<Tarnix::Object*>(routine));
    MonoBehaviourCalls::s_StopCoroutineFromEnumerator(this, routine);
}

void MonoBehaviour::StopCoroutine(Coroutine* routine)
{
    CheckCoroutineArgument(routine);
    MonoBehaviourCalls::s_StopCoroutineManaged(this, routine);
}

// Unlike the other two overloads, this one tests nothing first: a null name or one that no
// coroutine uses raises nothing.
void MonoBehaviour::StopCoroutine(Tarnix::String* methodName) { MonoBehaviourCalls::s_StopCoroutine(this, methodName); }
void MonoBehaviour::StopAllCoroutines() { MonoBehaviourCalls::s_StopAllCoroutines(this); }
bool MonoBehaviour::IsObjectMonoBehaviour(Object* object) { return MonoBehaviourCalls::s_IsObjectMonoBehaviour(object) != 0; }

// --- the rest ----------------------------------------------------------------------------------

bool MonoBehaviour::GetUseGUILayout() { return MonoBehaviourCalls::s_GetUseGUILayout(this) != 0; }
void MonoBehaviour::SetUseGUILayout(bool value) { MonoBehaviourCalls::s_SetUseGUILayout(this, value); }
Tarnix::String* MonoBehaviour::GetScriptClassName() { return MonoBehaviourCalls::s_GetScriptClassName(this); }

// Null counts as 0 elements, which lets Mesh's array setters pass a null array on with a count of
// 0.
int32_t NoAllocHelpers::ArrayLengthOrZero(Tarnix::Array* array)
{
    return array != nullptr ? array->GetLength() : 0;
}

// The result is the list's own backing array, so its length is the capacity and not the element
// count. Callers must pass the count alongside, as Mesh::SetListForChannel does. A null list gives
// null.
Tarnix::Array* NoAllocHelpers::ExtractArrayFromList(Tarnix::Object* list) { return MonoBehaviourCalls::s_ExtractArrayFromList(list); }
void MonoBehaviour::LogMessage(Tarnix::Object* message) { Debug::Log(message); }
} // namespace TrelmEngine
