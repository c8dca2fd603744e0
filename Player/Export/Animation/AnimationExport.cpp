/*
 * Lets scripts play and sample a legacy Animation component and read or change its states.
 * Component calls resolve their script object to the native component, while state calls read a
 * native pointer straight out of the state's wrapper. GetStateAtIndex links the two: it returns
 * the wrapper that the state calls then take. Both lookups raise a null reference when the native
 * side is gone, so the bindings work on a plain reference. The constant table at the end pairs
 * each function with its script signature.
 */
#include "Player/Export/Animation/AnimationExport.h"

#include "Modules/Animation/Animation.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

using Marshalling::ScriptingBool;

namespace
{
    // Raises when the script object is null or its component has been destroyed, so callers may
    // use the reference at once.
    Animation& Self(ScriptingObjectPtr self) { return *ScriptingObjectOfType<Animation>(self).GetPtr(); }

    // A state's wrapper holds the state where engine wrappers hold their object; a state gone
    // leaves it zero.
    AnimationState& StateOf(ScriptingObjectPtr self)
    {
        // The pointer sits kWrapperNativePtrOffset bytes into the managed object. Self is tested
        // first, since adding the offset to null would read from a bad address.
        AnimationState* state = self != nullptr ? *reinterpret_cast<AnimationState**>(reinterpret_cast<char*>(self) + Scripting::kWrapperNativePtrOffset) : nullptr;
        // The raise must not return, because the next line dereferences the pointer. Its text
        // reaches the script, and the tests compare it.
        if (state == nullptr)
            Scripting::RaiseNullReferenceException("GetRef");
        return *state;
    }

    void Bind_Animation_INTERNAL_CALL_Sample(ScriptingObjectPtr self) { Self(self).Sample(); }
    ScriptingBool Bind_Animation_get_isPlaying(ScriptingObjectPtr self) { return Self(self).IsPlayingAny() ? 1 : 0; }

    ScriptingBool Bind_Animation_IsPlaying(ScriptingObjectPtr self, ScriptingStringPtr name)
    {
        // The component is resolved before the name is converted, so a destroyed one raises
        // whatever the name is.
        Animation& animation = Self(self);
        Marshalling::StringArgument text(name);
        return animation.IsPlaying(text.ToCoreString().c_str()) ? 1 : 0;
    }

    // Answers 0 when nothing was played, for example for a name no state has; that is not an
    // exception. The mode arrives as the integer value of the script's PlayMode.
    ScriptingBool Bind_Animation_Play(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t mode)
    {
        Animation& animation = Self(self);
        Marshalling::StringArgument text(name);
        return animation.Play(text.ToCoreString().c_str(), mode) ? 1 : 0;
    }

    ScriptingBool Bind_Animation_PlayDefaultAnimation(ScriptingObjectPtr self, int32_t mode) { return Self(self).PlayDefault(mode) ? 1 : 0; }
    int32_t Bind_Animation_GetStateCount(ScriptingObjectPtr self) { return Self(self).GetStateCount(); }

    ScriptingObjectPtr Bind_Animation_GetStateAtIndex(ScriptingObjectPtr self, int32_t index)
    {
        Animation& animation = Self(self);
        AnimationState* state = animation.GetStateAtIndex(index);
        // With two states, 0 and 1 are valid, while -1 and 2 give no state. That becomes an
        // exception here, so the script never gets a null state.
        if (state == nullptr)
            Scripting::RaiseTrelmException("Animation State out of bounds!");
        // The state hands out the same wrapper each time, so scripts can compare states by
        // reference.
        return state->GetScriptObject();
    }

    // Cast to the float that System.Single stands for in the signature.
    float Bind_AnimationState_get_time(ScriptingObjectPtr self) { return float(StateOf(self).m_Time); }
    // Writes go through the state's setter and not straight into the field, unlike the reads.
    void Bind_AnimationState_set_time(ScriptingObjectPtr self, float value) { StateOf(self).SetTime(value); }
    float Bind_AnimationState_get_speed(ScriptingObjectPtr self) { return StateOf(self).m_Speed; }
    void Bind_AnimationState_set_speed(ScriptingObjectPtr self, float value) { StateOf(self).SetSpeed(value); }
    // This is the state's m_ClipStop as it stands; no start time is subtracted.
    float Bind_AnimationState_get_length(ScriptingObjectPtr self) { return StateOf(self).m_ClipStop; }

    ScriptingStringPtr Bind_AnimationState_get_name(ScriptingObjectPtr self)
    {
        const core::string& name = StateOf(self).m_Name;
        // The size is passed along, so the text need not be measured again up to its first zero
        // byte. Each call makes a new script string.
        return Scripting::NewStringWithLength(name.c_str(), name.size());
    }

    // Property accessors appear as get_ and set_ methods. Instance calls omit the object from the
    // text, yet the function receives it first; INTERNAL_CALL_Sample is static and names it.
    const InternalCallBinding kAnimationBindings[] = {
        {"TrelmEngine.Animation::INTERNAL_CALL_Sample(TrelmEngine.Animation)", BindingFunction(&Bind_Animation_INTERNAL_CALL_Sample)},
        {"TrelmEngine.Animation::get_isPlaying()", BindingFunction(&Bind_Animation_get_isPlaying)},
        {"TrelmEngine.Animation::IsPlaying(System.String)", BindingFunction(&Bind_Animation_IsPlaying)},
        {"TrelmEngine.Animation::Play(System.String,TrelmEngine.PlayMode)", BindingFunction(&Bind_Animation_Play)},
        {"TrelmEngine.Animation::PlayDefaultAnimation(TrelmEngine.PlayMode)", BindingFunction(&Bind_Animation_PlayDefaultAnimation)},
        {"TrelmEngine.Animation::GetStateCount()", BindingFunction(&Bind_Animation_GetStateCount)},
        {"TrelmEngine.Animation::GetStateAtIndex(System.Int32)", BindingFunction(&Bind_Animation_GetStateAtIndex)},
        {"TrelmEngine.AnimationState::get_time()", BindingFunction(&Bind_AnimationState_get_time)},
        {"TrelmEngine.AnimationState::set_time(System.Single)", BindingFunction(&Bind_AnimationState_set_time)},
        {"TrelmEngine.AnimationState::get_speed()", BindingFunction(&Bind_AnimationState_get_speed)},
        {"TrelmEngine.AnimationState::set_speed(System.Single)", BindingFunction(&Bind_AnimationState_set_speed)},
        {"TrelmEngine.AnimationState::get_length()", BindingFunction(&Bind_AnimationState_get_length)},
        {"TrelmEngine.AnimationState::get_name()", BindingFunction(&Bind_AnimationState_get_name)},
    };

    // Refers to the array above and does not copy it; both are constants that last for the whole
    // run.
    const InternalCallBindingTable kAnimationTable = {"Runtime/Export/Animation/AnimationExport", kAnimationBindings,
                                                      sizeof(kAnimationBindings) / sizeof(kAnimationBindings[0])};
}

const InternalCallBindingTable& GetAnimationBindings()
{
    return kAnimationTable;
}
