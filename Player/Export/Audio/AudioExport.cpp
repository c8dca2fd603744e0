/*
 * Connects the script's audio classes to the native sources, clips, listener volume and sample
 * providers. Calls on an AudioSource resolve it through Source before they look at their other
 * arguments, so a null or destroyed source raises whatever else was passed. Object arguments are
 * treated in two ways: PlayOneShot demands a live clip, while the clip and mixer group setters
 * accept null as a request to clear. Sample providers are addressed by number and need no native
 * object lookup here.
 */
#include "Player/Export/Audio/AudioExport.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"

#include <cmath>

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/ScriptBindings/Audio.bindings"

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace AudioExport
{
// The messages of these calls carry the script binding's own source tag.

AudioSource& Source(ScriptingObjectPtr self)
{
    // The dereference relies on GetPtr raising a script exception for a null or destroyed object,
    // so the helper never returns a null reference and its callers do not check.
    return *ScriptingObjectOfType<AudioSource>(self).GetPtr();
}

// --- AudioSource ----------------------------------------------------------------------------------

float Bind_AudioSource_GetPitch(ScriptingObjectPtr source) { return Source(source).GetPitch(); }

// Refuses values that are not finite: the source keeps its present pitch, a warning names the
// source, and no exception reaches the script. Other values, negative ones and zero included, go
// on unchanged.
void Bind_AudioSource_SetPitch(ScriptingObjectPtr source, float pitch)
{
    // Resolved before the checks because both warnings need the instance ID.
    AudioSource& native = Source(source);
    if (std::isnan(pitch))
    {
        TRELM_WARNING_OBJECT(native.GetInstanceID(), "Attempt to set pitch to NaN value from script ignored!");
        return;
    }
    // True for positive and negative infinity alike.
    if (std::isinf(pitch))
    {
        TRELM_WARNING_OBJECT(native.GetInstanceID(), "Attempt to set pitch to infinite value from script ignored!");
        return;
    }
    native.SetPitch(pitch);
}

// The delay counts samples at 44100 Hz whatever the output rate: a negative time, so the start
// is counted from the audio update that picks it up.
void Bind_AudioSource_PlayHelper(ScriptingObjectPtr source, uint64_t delay)
{
    AudioSource& native = Source(source);
    // The warning does not stop the call: a delayed start is still carried out below.
    if (delay != 0)
        TRELM_WARNING_OBJECT(native.GetInstanceID(),
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
    // A delay of 44100 becomes -1.0 and one of 22050 becomes -0.5, in seconds. A delay of 0 gives
    // negative zero, which compares equal to 0 and so does not count as a negative time.
    native.Play(double(delay) * -(1.0 / 44100.0));
}

// Both objects must be alive. A null clip raises here, unlike in the clip setter, because
// PlayOneShot takes the clip by reference and has no form for "no clip".
void Bind_AudioSource_PlayOneShotHelper(ScriptingObjectPtr source, ScriptingObjectPtr clip, float volumeScale)
{
    AudioSource& native = Source(source);
    AudioClip& nativeClip = *ScriptingObjectOfType<AudioClip>(clip).GetPtr();
    native.PlayOneShot(nativeClip, volumeScale);
}

void Bind_AudioSource_Stop(ScriptingObjectPtr self, Marshalling::ScriptingBool stopOneShots)
{
    Source(self).Stop(Marshalling::BoolArgument(stopOneShots));
}

float Bind_AudioSource_get_volume(ScriptingObjectPtr self) { return Source(self).GetVolume(); }
void Bind_AudioSource_set_volume(ScriptingObjectPtr self, float volume) { Source(self).SetVolume(volume); }

ScriptingObjectPtr Bind_AudioSource_get_clip(ScriptingObjectPtr self)
{
    // The native clip is turned back into the script object that stands for it, since a raw
    // pointer would mean nothing to the script.
    return Marshalling::ObjectResult(Source(self).GetClip());
}

// A null or destroyed clip clears the source's clip.
void Bind_AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    AudioSource& native = Source(self);
    // Reads the native pointer without raising, which is what lets null through. The cast itself
    // checks nothing; it relies on the AudioClip type in the bound signature.
    native.SetClip(static_cast<AudioClip*>(Scripting::GetNativePtrFromScriptWrapper(clip)));
}

ScriptingObjectPtr Bind_AudioSource_get_outputAudioMixerGroup(ScriptingObjectPtr self)
{
    // The source gives out the group's instance ID, not a pointer, so PPtr resolves the ID to the
    // object on each call.
    AudioMixerGroup* group = PPtr<AudioMixerGroup>(Source(self).GetOutputAudioMixerGroupID());
    return Marshalling::ObjectResult(group);
}

// A null or destroyed group routes the source to the default output group.
void Bind_AudioSource_set_outputAudioMixerGroup(ScriptingObjectPtr self, ScriptingObjectPtr group)
{
    AudioSource& native = Source(self);
    // Uses the same lookup that does not raise as the clip setter does; only the source itself has
    // to be alive.
    native.SetOutputAudioMixerGroup(static_cast<AudioMixerGroup*>(Scripting::GetNativePtrFromScriptWrapper(group)));
}

Marshalling::ScriptingBool Bind_AudioSource_get_isPlaying(ScriptingObjectPtr self) { return Source(self).IsPlaying() ? 1 : 0; }
void Bind_AudioSource_set_loop(ScriptingObjectPtr self, Marshalling::ScriptingBool loop) { Source(self).SetLoop(Marshalling::BoolArgument(loop)); }
void Bind_AudioSource_set_playOnAwake(ScriptingObjectPtr self, Marshalling::ScriptingBool play)
{
    Source(self).SetPlayOnAwake(Marshalling::BoolArgument(play));
}
// The blend, and the priority below, are forwarded as given, with no range check at this level.
void Bind_AudioSource_set_spatialBlend(ScriptingObjectPtr self, float blend) { Source(self).SetSpatialBlend(blend); }
void Bind_AudioSource_set_priority(ScriptingObjectPtr self, int32_t priority) { Source(self).SetPriority(priority); }

// --- AudioClip, AudioListener -----------------------------------------------------------------------

float Bind_AudioClip_get_length(ScriptingObjectPtr self) { return ScriptingObjectOfType<AudioClip>(self).GetPtr()->GetLength(); }

// The global listener volume: no listener object is needed; 0 without the audio manager.
float Bind_AudioListener_get_volume()
{
    // The manager is looked up on each call because the volume can be asked for when no manager
    // exists.
    const AudioManager* audio = GetAudioManagerPtr();
    return audio != nullptr ? audio->GetVolume() : 0.0f;
}

// Takes the provider's number as it is, so no script object has to be alive for the removal.
void Bind_AudioSampleProvider_InternalRemove(uint32_t id) { AudioSampleProvider::Remove(id); }

// Null unbinds. An ID no provider has binds nothing.
void Bind_AudioSampleProvider_InternalSetScriptingPtr(uint32_t id, ScriptingObjectPtr wrapper)
{
    AudioSampleProvider::SetScriptObject(id, wrapper);
}

// Some AudioSource methods, such as GetPitch, are static in the script and name the source in
// their signature, while others, such as get_volume, are instance methods and do not. Both forms
// reach C++ with the source as the first parameter, so the functions look alike although the texts
// differ.
const InternalCallBinding kAudioBindings[] = {
    {"TrelmEngine.AudioClip::get_length()", BindingFunction(&Bind_AudioClip_get_length)},
    {"TrelmEngine.AudioListener::get_volume()", BindingFunction(&Bind_AudioListener_get_volume)},
    {"TrelmEngine.AudioSource::GetPitch(TrelmEngine.AudioSource)", BindingFunction(&Bind_AudioSource_GetPitch)},
    {"TrelmEngine.AudioSource::SetPitch(TrelmEngine.AudioSource,System.Single)", BindingFunction(&Bind_AudioSource_SetPitch)},
    {"TrelmEngine.AudioSource::PlayHelper(TrelmEngine.AudioSource,System.UInt64)", BindingFunction(&Bind_AudioSource_PlayHelper)},
    {"TrelmEngine.AudioSource::PlayOneShotHelper(TrelmEngine.AudioSource,TrelmEngine.AudioClip,System.Single)",
     BindingFunction(&Bind_AudioSource_PlayOneShotHelper)},
    {"TrelmEngine.AudioSource::Stop(System.Boolean)", BindingFunction(&Bind_AudioSource_Stop)},
    {"TrelmEngine.AudioSource::get_volume()", BindingFunction(&Bind_AudioSource_get_volume)},
    {"TrelmEngine.AudioSource::set_volume(System.Single)", BindingFunction(&Bind_AudioSource_set_volume)},
    {"TrelmEngine.AudioSource::get_clip()", BindingFunction(&Bind_AudioSource_get_clip)},
    {"TrelmEngine.AudioSource::set_clip(TrelmEngine.AudioClip)", BindingFunction(&Bind_AudioSource_set_clip)},
    {"TrelmEngine.AudioSource::get_outputAudioMixerGroup()", BindingFunction(&Bind_AudioSource_get_outputAudioMixerGroup)},
    {"TrelmEngine.AudioSource::set_outputAudioMixerGroup(TrelmEngine.Audio.AudioMixerGroup)",
     BindingFunction(&Bind_AudioSource_set_outputAudioMixerGroup)},
    {"TrelmEngine.AudioSource::get_isPlaying()", BindingFunction(&Bind_AudioSource_get_isPlaying)},
    {"TrelmEngine.AudioSource::set_loop(System.Boolean)", BindingFunction(&Bind_AudioSource_set_loop)},
    {"TrelmEngine.AudioSource::set_playOnAwake(System.Boolean)", BindingFunction(&Bind_AudioSource_set_playOnAwake)},
    {"TrelmEngine.AudioSource::set_spatialBlend(System.Single)", BindingFunction(&Bind_AudioSource_set_spatialBlend)},
    {"TrelmEngine.AudioSource::set_priority(System.Int32)", BindingFunction(&Bind_AudioSource_set_priority)},
    {"TrelmEngine.Experimental.Audio.AudioSampleProvider::InternalRemove(System.UInt32)",
     BindingFunction(&Bind_AudioSampleProvider_InternalRemove)},
    {"TrelmEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr(System.UInt32,TrelmEngine.Experimental.Audio.AudioSampleProvider)",
     BindingFunction(&Bind_AudioSampleProvider_InternalSetScriptingPtr)},
};

// The table's name differs from the source tag defined at the top, so changing one does not change
// the other.
const InternalCallBindingTable kAudioTable = {"Runtime/Export/Audio/AudioExport", kAudioBindings,
                                              sizeof(kAudioBindings) / sizeof(kAudioBindings[0])};
} // namespace AudioExport

// The only function here outside the namespace; it returns a reference to a constant that lives as
// long as the program.
const InternalCallBindingTable& GetAudioBindings()
{
    return AudioExport::kAudioTable;
}
