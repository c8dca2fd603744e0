/*
 * Lets scripts set and read a mixer's exposed parameters and ask a group for its mixer. Each
 * function turns its script object into the engine object, passes the call on and converts the
 * answer back. The table pairs every function with its script signature.
 */
#include "Player/Export/Audio/AudioMixerExport.h"

#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace AudioMixerExport
{
// A null name is looked up as the empty name, so it answers false with the mixer's warning.
Marshalling::ScriptingBool Bind_AudioMixer_SetFloat(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    // Resolved before the name is converted, so a null or destroyed mixer raises a
    // NullReferenceException whatever the name is.
    AudioMixer& mixer = *ScriptingObjectOfType<AudioMixer>(self).GetPtr();
    Marshalling::StringArgument text(name);
    return mixer.SetFloat(text.ToCoreString().c_str(), value) ? 1 : 0;
}

// For an unknown name it returns 0 and the caller's value stays as it was.
Marshalling::ScriptingBool Bind_AudioMixer_GetFloat(ScriptingObjectPtr self, ScriptingStringPtr name, float* value)
{
    AudioMixer& mixer = *ScriptingObjectOfType<AudioMixer>(self).GetPtr();
    Marshalling::StringArgument text(name);
    return mixer.GetFloat(text.ToCoreString().c_str(), value) ? 1 : 0;
}

ScriptingObjectPtr Bind_AudioMixerGroup_get_audioMixer(ScriptingObjectPtr self)
{
    // A group whose mixer has been destroyed gives null.
    return Marshalling::ObjectResult(ScriptingObjectOfType<AudioMixerGroup>(self).GetPtr()->GetAudioMixer());
}

// The ampersand marks the by-reference float, which arrives as a pointer.
const InternalCallBinding kAudioMixerBindings[] = {
    {"TrelmEngine.Audio.AudioMixer::SetFloat(System.String,System.Single)", BindingFunction(&Bind_AudioMixer_SetFloat)},
    {"TrelmEngine.Audio.AudioMixer::GetFloat(System.String,System.Single&)", BindingFunction(&Bind_AudioMixer_GetFloat)},
    {"TrelmEngine.Audio.AudioMixerGroup::get_audioMixer()", BindingFunction(&Bind_AudioMixerGroup_get_audioMixer)},
};

const InternalCallBindingTable kAudioMixerTable = {"Runtime/Export/Audio/AudioMixerExport", kAudioMixerBindings,
                                                   sizeof(kAudioMixerBindings) / sizeof(kAudioMixerBindings[0])};
} // namespace AudioMixerExport

const InternalCallBindingTable& GetAudioMixerBindings()
{
    return AudioMixerExport::kAudioMixerTable;
}
