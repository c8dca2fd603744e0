/*
 * Connects script calls on the animator to the native Animator through a table that pairs
 * signature strings with functions. Calls made on a script object first resolve it with
 * AnimatorOf, so a null or destroyed animator raises before a name is converted or a result is
 * written. The parameter calls then hand the animator's result code to ReportParameter, directly
 * with a name or through ReportID with a hash, and a script mistake becomes a warning while the
 * call still returns normally. The state and transition queries copy native records into structs
 * of fixed layout. No state is kept here between calls.
 */
#include "Player/Export/Animation/AnimatorExport.h"

#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorStateInfo.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdio>

#define TRELM_LOG_SOURCE "Runtime/Export/Animation/AnimatorExport"

using Marshalling::ScriptingBool;

// Named, not anonymous: the export files are compiled together.
namespace AnimatorExportBindings
{
// The script's records, in their stored layout (the loop flag a 32-bit field).
struct ScriptAnimatorStateInfo
{
    // The order of the fields matters as much as their sizes: Bind_GetAnimatorStateInfo fills the
    // record by position, so swapping two fields of the same type would still compile and silently
    // exchange their values.
    int32_t name, path, fullPath;
    float normalizedTime, length, speed, speedMultiplier;
    int32_t tag, loop;
};
// Three hashes, four floats and two more integers, 4 bytes each: 12 + 16 + 8 = 36. The check
// catches a changed size, but not a changed order.
static_assert(sizeof(ScriptAnimatorStateInfo) == 36);
struct ScriptAnimatorTransitionInfo
{
    // Both flags, hasFixedDuration here and anyState below, take a full 32 bits, so that no
    // padding appears and the later fields keep their offsets.
    int32_t fullPath, userName, name, hasFixedDuration;
    float duration, normalizedTime;
    int32_t anyState, transitionType;
};
// Four integers, two floats and two integers: 16 + 8 + 8 = 32 bytes.
static_assert(sizeof(ScriptAnimatorTransitionInfo) == 32);

// Raises NullReferenceException for a null or destroyed animator.
Animator& AnimatorOf(ScriptingObjectPtr self) { return *ScriptingObjectOfType<Animator>(self).GetPtr(); }

// A call that did not simply succeed: one of the three codes a script can mend is reported as a
// warning on the animator; any other code, combined ones too, says nothing.
void ReportParameter(const Animator& animator, int32_t code, const char* parameter)
{
    // Each format holds exactly one %s, filled with the parameter text. The name is passed as an
    // argument and never as the format itself, so a percent sign in a script's parameter name
    // stays plain text.
    const char* format = nullptr;
    switch (code)
    {
        case kParameterWrongType: format = "Parameter type '%s' does not match."; break;
        case kParameterNotFound: format = "Parameter '%s' does not exist."; break;
        case kParameterCurveDriven: format = "Parameter '%s' is controlled by a curve."; break;
        // Returning here also keeps the null format from reaching the log call.
        default: return;
    }
    TRELM_WARNING_OBJECT(animator.GetInstanceID(), format, parameter);
}

void ReportID(const Animator& animator, int32_t code, int32_t id)
{
    if (code == kParameterDone)
        return;
    // The longest text is "Hash -2147483648", 16 characters and the terminator, so 32 bytes never
    // truncate it.
    char text[32];
    std::snprintf(text, sizeof(text), "Hash %d", id);
    ReportParameter(animator, code, text);
}

float Bind_GetFloatID(ScriptingObjectPtr self, int32_t id)
{
    const Animator& animator = AnimatorOf(self);
    // Starts at zero so that a lookup that leaves the value unwritten gives the script 0 after the
    // warning. The getters for bool and integer follow the same pattern.
    float value = 0.0f;
    ReportID(animator, animator.GetFloat(id, value), id);
    return value;
}

void Bind_SetFloatID(ScriptingObjectPtr self, int32_t id, float value)
{
    Animator& animator = AnimatorOf(self);
    ReportID(animator, animator.SetFloat(id, value), id);
}

ScriptingBool Bind_GetBoolID(ScriptingObjectPtr self, int32_t id)
{
    const Animator& animator = AnimatorOf(self);
    bool value = false;
    // The lookup runs while the arguments are evaluated, so value is already final when ReportID
    // starts and when the return below reads it.
    ReportID(animator, animator.GetBool(id, value), id);
    return value ? 1 : 0;
}

void Bind_SetBoolID(ScriptingObjectPtr self, int32_t id, ScriptingBool value)
{
    Animator& animator = AnimatorOf(self);
    ReportID(animator, animator.SetBool(id, Marshalling::BoolArgument(value)), id);
}

int32_t Bind_GetIntegerID(ScriptingObjectPtr self, int32_t id)
{
    const Animator& animator = AnimatorOf(self);
    int32_t value = 0;
    ReportID(animator, animator.GetInteger(id, value), id);
    return value;
}

void Bind_SetIntegerID(ScriptingObjectPtr self, int32_t id, int32_t value)
{
    Animator& animator = AnimatorOf(self);
    ReportID(animator, animator.SetInteger(id, value), id);
}

void Bind_SetTriggerID(ScriptingObjectPtr self, int32_t id)
{
    Animator& animator = AnimatorOf(self);
    ReportID(animator, animator.SetTrigger(id), id);
}

// Hashes the name and sets the trigger by that hash, but keeps the text so that a warning can show
// the name itself, where Bind_SetTriggerID can only show the hash.
void Bind_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = AnimatorOf(self);
    const core::string text = Scripting::StringToCoreString(name);
    // A null script string is passed on as a null pointer, which keeps it distinct from an empty
    // one; the converted text alone could not tell the two apart.
    const int32_t code = animator.SetTrigger(Animator::StringToHash(name != nullptr ? text.c_str() : nullptr));
    if (code != kParameterDone)
        ReportParameter(animator, code, text.c_str());
}

// Works as Bind_SetTriggerString does, with the same null handling and the same warnings by name.
void Bind_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animator& animator = AnimatorOf(self);
    const core::string text = Scripting::StringToCoreString(name);
    const int32_t code = animator.ResetTrigger(Animator::StringToHash(name != nullptr ? text.c_str() : nullptr));
    if (code != kParameterDone)
        ReportParameter(animator, code, text.c_str());
}

// The script's record is written only when the query succeeds. With a null out or a failed query
// it keeps whatever the script had in it, and no warning is logged.
void Bind_GetAnimatorStateInfo(ScriptingObjectPtr self, int32_t layer, int32_t selector, ScriptAnimatorStateInfo* out)
{
    const Animator& animator = AnimatorOf(self);
    AnimatorStateInfo info{};
    if (out == nullptr || !animator.GetAnimatorStateInfo(layer, selector, info))
        return;
    *out = ScriptAnimatorStateInfo{ info.name, info.path, info.fullPath, info.normalizedTime, info.length, info.speed, info.speedMultiplier, info.tag, info.loop };
}

void Bind_GetAnimatorTransitionInfo(ScriptingObjectPtr self, int32_t layer, ScriptAnimatorTransitionInfo* out)
{
    const Animator& animator = AnimatorOf(self);
    // Left uninitialised, since it is read only after the query has reported success.
    AnimatorTransitionInfo info;
    if (out == nullptr || !animator.GetAnimatorTransitionInfo(layer, info))
        return;
    *out = ScriptAnimatorTransitionInfo{ info.fullPathHash, info.userNameHash, info.nameHash, info.hasFixedDuration, info.duration, info.normalizedTime, info.anyState,
                                         info.transitionType };
}

ScriptingBool Bind_IsInTransition(ScriptingObjectPtr self, int32_t layer) { return AnimatorOf(self).IsInTransition(layer) ? 1 : 0; }

// One script AnimatorControllerParameter per parameter, in order: name, type, default float,
// default integer, default bool.
ScriptingArrayPtr Bind_GetParameters(ScriptingObjectPtr self)
{
    const Animator& animator = AnimatorOf(self);
    // A local copy of the list, so the size used for the array and the elements read in the loop
    // come from the same snapshot.
    const dynamic_array<AnimatorControllerParameter> parameters = animator.GetParameters();
    ScriptingClassPtr klass = AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimatorControllerParameter);
    // The elements are object references, hence the pointer size. An animator without parameters
    // gives an array of length 0, not null.
    ScriptingArrayPtr array = Scripting::NewArray(klass, sizeof(void*), int(parameters.size()));
    if (array == nullptr)
        Scripting::RaiseSystemException("OutOfMemoryException", "Out of memory.");
    // The offsets are looked up once by field name, before the loop, and hold for every element
    // because all are of the same class. Renaming one of these fields in the script class means
    // changing the text here too.
    const int name = Scripting::GetFieldOffset(Scripting::FindField(klass, "m_Name"));
    const int type = Scripting::GetFieldOffset(Scripting::FindField(klass, "m_Type"));
    const int defaultFloat = Scripting::GetFieldOffset(Scripting::FindField(klass, "m_DefaultFloat"));
    const int defaultInt = Scripting::GetFieldOffset(Scripting::FindField(klass, "m_DefaultInt"));
    const int defaultBool = Scripting::GetFieldOffset(Scripting::FindField(klass, "m_DefaultBool"));
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const AnimatorControllerParameter& parameter = parameters[i];
        ScriptingObjectPtr element = Scripting::InstantiateObject(klass);
        if (element == nullptr)
            Scripting::RaiseSystemException("OutOfMemoryException", "Out of memory.");
        // The offsets count from the start of the object, so they are added to the object pointer
        // directly.
        char* fields = reinterpret_cast<char*>(element);
        // The name is an object reference and is stored through the reference wrapper; the number
        // and flag fields after it hold plain values and are written directly. The string is built
        // from pointer and length.
        ScriptingReferenceWrapper::Assign(fields + name, reinterpret_cast<ScriptingObjectPtr>(Scripting::NewStringWithLength(parameter.name.c_str(), parameter.name.size())));
        *reinterpret_cast<int32_t*>(fields + type) = parameter.type;
        *reinterpret_cast<float*>(fields + defaultFloat) = parameter.defaultFloat;
        *reinterpret_cast<int32_t*>(fields + defaultInt) = parameter.defaultInt;
        *reinterpret_cast<uint8_t*>(fields + defaultBool) = parameter.defaultBool ? 1 : 0;
        // The element enters the array only once its fields are filled, at the index of its native
        // parameter, which keeps the order.
        Scripting::SetArrayElement(array, int(i), element);
    }
    return array;
}

// The script passes (state, layer, time); the animator takes (layer, state, time) and no transition.
void Bind_Play(ScriptingObjectPtr self, int32_t stateID, int32_t layer, float normalizedTime)
{
    // State and layer are both int32_t, so the compiler would not notice if they were exchanged. A
    // script call with (hash, 0, 0.5) becomes Play(0, hash, 0.5, 0, 0).
    AnimatorOf(self).Play(layer, stateID, normalizedTime, 0.0f, 0.0f);
}

ScriptingBool Bind_GetHasBoundPlayables(ScriptingObjectPtr self) { return AnimatorOf(self).HasBoundPlayables() ? 1 : 0; }

// Needs no animator, so there is no self argument and nothing to resolve. Null is answered with 0
// here, before any conversion.
int32_t Bind_StringToHash(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    return Animator::StringToHash(Scripting::StringToCoreString(name).c_str());
}

void Bind_Update(ScriptingObjectPtr self, float deltaTime) { AnimatorOf(self).Update(deltaTime); }

// The signature text and the C++ parameter list must be kept in step by hand, because
// BindingFunction accepts functions of different types. An instance method's self is the first C++
// parameter but does not appear in the text; StringToHash has neither.
const InternalCallBinding kAnimatorBindings[] = {
    { "TrelmEngine.Animator::GetFloatID(System.Int32)", BindingFunction(&Bind_GetFloatID) },
    { "TrelmEngine.Animator::SetFloatID(System.Int32,System.Single)", BindingFunction(&Bind_SetFloatID) },
    { "TrelmEngine.Animator::GetBoolID(System.Int32)", BindingFunction(&Bind_GetBoolID) },
    { "TrelmEngine.Animator::SetBoolID(System.Int32,System.Boolean)", BindingFunction(&Bind_SetBoolID) },
    { "TrelmEngine.Animator::GetIntegerID(System.Int32)", BindingFunction(&Bind_GetIntegerID) },
    { "TrelmEngine.Animator::SetIntegerID(System.Int32,System.Int32)", BindingFunction(&Bind_SetIntegerID) },
    { "TrelmEngine.Animator::SetTriggerString(System.String)", BindingFunction(&Bind_SetTriggerString) },
    { "TrelmEngine.Animator::SetTriggerID(System.Int32)", BindingFunction(&Bind_SetTriggerID) },
    { "TrelmEngine.Animator::ResetTriggerString(System.String)", BindingFunction(&Bind_ResetTriggerString) },
    { "TrelmEngine.Animator::GetAnimatorStateInfo(System.Int32,TrelmEngine.StateInfoIndex,TrelmEngine.AnimatorStateInfo&)", BindingFunction(&Bind_GetAnimatorStateInfo) },
    { "TrelmEngine.Animator::GetAnimatorTransitionInfo(System.Int32,TrelmEngine.AnimatorTransitionInfo&)", BindingFunction(&Bind_GetAnimatorTransitionInfo) },
    { "TrelmEngine.Animator::IsInTransition(System.Int32)", BindingFunction(&Bind_IsInTransition) },
    { "TrelmEngine.Animator::get_parameters()", BindingFunction(&Bind_GetParameters) },
    { "TrelmEngine.Animator::Play(System.Int32,System.Int32,System.Single)", BindingFunction(&Bind_Play) },
    { "TrelmEngine.Animator::get_hasBoundPlayables()", BindingFunction(&Bind_GetHasBoundPlayables) },
    { "TrelmEngine.Animator::StringToHash(System.String)", BindingFunction(&Bind_StringToHash) },
    { "TrelmEngine.Animator::Update(System.Single)", BindingFunction(&Bind_Update) },
};

// The count is computed from the array, so a new entry needs no other change.
const InternalCallBindingTable kAnimatorTable = { "Runtime/Export/Animation/AnimatorExport", kAnimatorBindings, sizeof(kAnimatorBindings) / sizeof(kAnimatorBindings[0]) };
} // namespace AnimatorExportBindings

// The table has static storage, so the reference stays valid after the call.
const InternalCallBindingTable& GetAnimatorBindings()
{
    return AnimatorExportBindings::kAnimatorTable;
}
