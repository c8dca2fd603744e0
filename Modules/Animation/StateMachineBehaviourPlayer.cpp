/*
 * Delivers state and state machine messages to the script behaviours attached to them.
 * SendStateMessage and SendStateMachineMessage pack the leading arguments, then SendMessage finds
 * the behaviour range for the path hash and layer and invokes the matching method on each live,
 * active behaviour. Methods are found by slot, so RegisterStateMachineBehaviourMessages must have
 * tied names and checkers to the same slots that SlotOfMessage returns. Script calls may destroy
 * the playable or this player, so the loop works from local copies and checks the handle before
 * each behaviour.
 */
#include "Modules/Animation/StateMachineBehaviourPlayer.h"

#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Animation/AnimatorStateInfo.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/Animation/StateMachineBehaviourPlayer"

// A method's AnimatorControllerPlayable parameter is one script PlayableHandle (pointer, version):
// the native handle's layout.
static_assert(sizeof(PlayableHandle) == 16, "the script AnimatorControllerPlayable value");

namespace
{
// The full parameter counts serve twice: the checkers cap their comparison at them, and
// SendMessage appends the playable only for methods that reach them.
const int kStateParameterCount = 4;        // Animator, AnimatorStateInfo, int, AnimatorControllerPlayable
const int kStateMachineParameterCount = 3; // Animator, int, AnimatorControllerPlayable

// These offsets have to agree with the registrations at the end, otherwise a message would run
// another handler. An unknown message gives -1.
int SlotOfMessage(uint32_t messageID)
{
    switch (messageID)
    {
        case kStateMachineBehaviourStateEnter: return kFirstModuleSlot;
        case kStateMachineBehaviourStateExit: return kFirstModuleSlot + 1;
        case kStateMachineBehaviourStateUpdate: return kFirstModuleSlot + 2;
        case kStateMachineBehaviourStateMove: return kFirstModuleSlot + 3;
        case kStateMachineBehaviourStateIK: return kFirstModuleSlot + 4;
        case kStateMachineBehaviourMachineEnter: return kFirstModuleSlot + 5;
        case kStateMachineBehaviourMachineExit: return kFirstModuleSlot + 6;
        default: return -1;
    }
}

// Accepts the full parameter list, or a leading part of it (the controller playable left out,
// or fewer): the call passes the leading arguments only. A longer list is refused, as the call
// has nothing to pass for the rest.
ScriptingMethodPtr CheckBehaviourMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script, bool isStateMessage)
{
    using namespace AnimationScriptingClasses;
    // The base class's handlers do nothing: only a script's own count.
    ScriptingClassPtr base = GetClass(kStateMachineBehaviour);
    ScriptingClassPtr owner = Scripting::GetMethodClass(method);
    // True when the method is declared by StateMachineBehaviour or a class above it, meaning the
    // script does not override it. Returning null leaves the slot empty, so no call is spent on
    // it.
    if (base != nullptr && owner != nullptr && Scripting::HasParentClass(base, owner))
        return nullptr;
    ScriptingManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr integer = manager != nullptr ? manager->GetCommonClasses().int32 : nullptr;
    const ScriptingClassPtr stateParameters[kStateParameterCount] = { GetClass(kAnimator), GetClass(kAnimatorStateInfo), integer,
                                                                      GetClass(kAnimatorControllerPlayable) };
    const ScriptingClassPtr machineParameters[kStateMachineParameterCount] = { GetClass(kAnimator), integer, GetClass(kAnimatorControllerPlayable) };
    const ScriptingClassPtr* expected = isStateMessage ? stateParameters : machineParameters;
    const int full = isStateMessage ? kStateParameterCount : kStateMachineParameterCount;
    // A handler taking just Animator and AnimatorStateInfo is compared with the first two expected
    // types. One with five parameters is still compared with four, so the lengths differ.
    const int count = std::min(Scripting::GetMethodParamCount(method), full);
    return CheckMethodParameters(method, klass, expected, count, script) ? method : nullptr;
}

// The registration callback has no argument for the kind of message, so each kind gets its own
// wrapper.
ScriptingMethodPtr CheckStateMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script)
{
    return CheckBehaviourMethod(method, klass, script, true);
}

ScriptingMethodPtr CheckStateMachineMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script)
{
    return CheckBehaviourMethod(method, klass, script, false);
}

// Orders by id, then by layer: (5, 1) comes before (5, 2), and both before (7, 0).
bool RangeBefore(const StateMachineBehaviourRange& range, const StateMachineBehaviourRange& key)
{
    return range.id != key.id ? range.id < key.id : range.layer < key.layer;
}

// The ranges must be sorted as RangeBefore orders them, or the binary search can miss an entry.
const StateMachineBehaviourRange* FindRange(const StateMachineBehaviourDescription& description, uint32_t id, int32_t layer)
{
    const StateMachineBehaviourRange key{ id, layer, 0, 0 };
    const StateMachineBehaviourRange* end = description.ranges.end();
    const StateMachineBehaviourRange* found = std::lower_bound(description.ranges.begin(), end, key, &RangeBefore);
    // The search gives the first range not before the key, which may be the end or belong to
    // another id or layer.
    return found != end && found->id == id && found->layer == layer ? found : nullptr;
}

// Behaviours live outside any game object: one attached to an inactive game object counts as
// inactive, a detached one as active.
bool IsEnabledAndActive(const MonoBehaviour& behaviour)
{
    if (!behaviour.GetEnabled())
        return false;
    const GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject == nullptr || gameObject->IsActive();
}
} // namespace

bool StateMachineBehaviourPlayer::SendStateMessage(const AnimatorStateInfo& stateInfo, int32_t layer, uint32_t messageID) const
{
    // Passed by address: a copy outlives a caller's record that a call destroys.
    AnimatorStateInfo info = stateInfo;
    ScriptCallArguments arguments;
    // Arguments go in script parameter order. Without an animator the script receives null.
    arguments.AddObject(animator != nullptr ? Scripting::ScriptingWrapperFor(animator) : nullptr);
    arguments.AddStruct(&info);
    arguments.AddInt(layer);
    return SendMessage(uint32_t(info.fullPath), layer, arguments, messageID, true);
}

bool StateMachineBehaviourPlayer::SendStateMachineMessage(uint32_t pathHash, int32_t layer, uint32_t messageID) const
{
    ScriptCallArguments arguments;
    arguments.AddObject(animator != nullptr ? Scripting::ScriptingWrapperFor(animator) : nullptr);
    // The script parameter is a signed int, so the bits are kept and a hash of 4294967295 arrives
    // as -1. The layer is not passed to the script; it only helps select the range.
    arguments.AddInt(int32_t(pathHash));
    return SendMessage(pathHash, layer, arguments, messageID, false);
}

// Returns true if at least one behaviour's method ran without an exception; false also covers a
// missing range or no suitable method.
bool StateMachineBehaviourPlayer::SendMessage(uint32_t id, int32_t layer, const ScriptCallArguments& arguments, uint32_t messageID,
                                              bool isStateMessage) const
{
    if (controllerPlayable == nullptr || sender == nullptr)
        return false;
    // Copies of what the loop needs: a call may destroy the controller playable and this player.
    // The sender is the controller playable, asked only while the handle still reaches it.
    PlayableHandle handle = controllerPlayable->GetHandle();
    IStateMachineBehaviourSender* const owner = sender;
    // Taken now for the warning in the loop, since a script call may destroy the animator.
    const int32_t animatorID = animator != nullptr ? animator->GetInstanceID() : 0;
    const StateMachineBehaviourDescription* description = owner->GetBehaviourRanges();
    const StateMachineBehaviourRange* range = description != nullptr ? FindRange(*description, id, layer) : nullptr;
    if (range == nullptr)
        return false;
    // Copied out because the description the range lies in may be replaced during a call.
    const uint64_t first = range->first;
    const uint64_t count = range->count;
    const int slot = SlotOfMessage(messageID);
    const int withPlayable = isStateMessage ? kStateParameterCount : kStateMachineParameterCount;
    bool invoked = false;
    for (uint64_t i = 0; i < count; ++i)
    {
        // The handle is tested first: once it no longer resolves, owner may dangle and must not be
        // touched.
        if (handle.Resolve() == nullptr || !owner->IsValid())
            break;
        // Fetched again on each pass, as the previous call may have changed the controller's data.
        description = owner->GetBehaviourRanges();
        if (description == nullptr)
            break;
        // The range covers entries of the index list, which in turn point into the behaviours:
        // first 3 and count 2 read indices[3] and indices[4]. Both steps are bounds-checked
        // because the data may have shrunk since the range was read.
        if (first + i >= description->indices.size())
            continue;
        const uint32_t index = description->indices[size_t(first + i)];
        const dynamic_array<PPtr<MonoBehaviour>>& behaviours = owner->GetBehaviours();
        if (index >= behaviours.size())
            continue;
        MonoBehaviour* behaviour = behaviours[index].Get();
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetLiveInstance() : nullptr;
        if (instance == nullptr || !IsEnabledAndActive(*behaviour))
            continue;
        // Checked this late so that an unknown message warns only when a live, active behaviour
        // would have received it.
        if (slot < 0)
        {
            TRELM_WARNING_OBJECT(animatorID, "Unknow Message ID: %x", messageID);
            continue;
        }
        ScriptingMethodPtr method = behaviour->GetMethod(slot);
        if (method == nullptr)
            continue;
        ScriptingInvocation invocation(instance, method);
        // Copies just the argument part, giving each invocation its own list; the playable added
        // below never reaches the next behaviour.
        static_cast<ScriptCallArguments&>(invocation) = arguments;
        const int parameters = Scripting::GetMethodParamCount(method);
        // A state message starts with three arguments, so a four-parameter handler gets the handle
        // as its fourth. The local handle is passed by address and outlives the call.
        if (parameters == withPlayable)
            invocation.AddStruct(&handle);
        // The checkers refuse longer lists; a cache filled by other checkers must not make the
        // call read past its arguments.
        if (parameters > invocation.GetCount())
            continue;
        // The list can still be longer than the method's: a two-parameter OnStateEnter starts with
        // three arguments here.
        invocation.AdjustArgumentsToMatchMethod();
        invocation.contextInstanceID = behaviour->GetInstanceID();
        invocation.logException = true;
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // An exception in one behaviour does not stop the loop; the remaining ones still get the
        // message.
        if (exception == nullptr)
            invoked = true;
    }
    return invoked;
}

// Must run before script methods are looked up by these slots. The two machine handlers use the
// other checker because their parameters have no AnimatorStateInfo.
void RegisterStateMachineBehaviourMessages()
{
    RegisterScriptMessageMethod(kFirstModuleSlot, &CheckStateMethod, "OnStateEnter");
    RegisterScriptMessageMethod(kFirstModuleSlot + 1, &CheckStateMethod, "OnStateExit");
    RegisterScriptMessageMethod(kFirstModuleSlot + 2, &CheckStateMethod, "OnStateUpdate");
    RegisterScriptMessageMethod(kFirstModuleSlot + 3, &CheckStateMethod, "OnStateMove");
    RegisterScriptMessageMethod(kFirstModuleSlot + 4, &CheckStateMethod, "OnStateIK");
    RegisterScriptMessageMethod(kFirstModuleSlot + 5, &CheckStateMachineMethod, "OnStateMachineEnter");
    RegisterScriptMessageMethod(kFirstModuleSlot + 6, &CheckStateMachineMethod, "OnStateMachineExit");
}
