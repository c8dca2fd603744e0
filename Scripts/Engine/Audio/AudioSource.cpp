/*
 * Forwards script calls on audio sources and the listener to the engine, each through a call site
 * tied to a signature string. Simple properties pass the source itself, while pitch, play and
 * one-shot calls go through static helpers that take the source as an ordinary argument. Nothing
 * is cached here, so each getter asks the engine again. PlayOneShot is the one method here that
 * decides something before forwarding, as it stops null clips. Registration then publishes the
 * public members and the internal helpers under their script names.
 */
#include "Scripts/Engine/Audio/AudioSource.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioMixer.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace AudioSourceCalls
{
using Tarnix::InternalCallSite;

// For an instance method the string leaves out the source, though the C++ type starts with it:
// set_volume lists only System.Single, while its call type is (AudioSource*, float).
InternalCallSite<float(AudioSource*)> s_GetVolume("TrelmEngine.AudioSource::get_volume()");
InternalCallSite<void(AudioSource*, float)> s_SetVolume("TrelmEngine.AudioSource::set_volume(System.Single)");
// A static method on the script side, so the source appears in the string as well. The C++ types
// of the pitch and volume getters are the same, and only the string tells the two forms apart; a
// mix-up would still compile.
InternalCallSite<float(AudioSource*)> s_GetPitch("TrelmEngine.AudioSource::GetPitch(TrelmEngine.AudioSource)");
InternalCallSite<void(AudioSource*, float)> s_SetPitch("TrelmEngine.AudioSource::SetPitch(TrelmEngine.AudioSource,System.Single)");
InternalCallSite<AudioClip*(AudioSource*)> s_GetClip("TrelmEngine.AudioSource::get_clip()");
InternalCallSite<void(AudioSource*, AudioClip*)> s_SetClip("TrelmEngine.AudioSource::set_clip(TrelmEngine.AudioClip)");
InternalCallSite<Audio::AudioMixerGroup*(AudioSource*)> s_GetOutputAudioMixerGroup("TrelmEngine.AudioSource::get_outputAudioMixerGroup()");
InternalCallSite<void(AudioSource*, Audio::AudioMixerGroup*)> s_SetOutputAudioMixerGroup(
    "TrelmEngine.AudioSource::set_outputAudioMixerGroup(TrelmEngine.Audio.AudioMixerGroup)");
// The delay is an unsigned 64-bit integer on both sides; uint64_t and System.UInt64 have to change
// together.
InternalCallSite<void(AudioSource*, uint64_t)> s_PlayHelper("TrelmEngine.AudioSource::PlayHelper(TrelmEngine.AudioSource,System.UInt64)");
InternalCallSite<void(AudioSource*, AudioClip*, float)> s_PlayOneShotHelper(
    "TrelmEngine.AudioSource::PlayOneShotHelper(TrelmEngine.AudioSource,TrelmEngine.AudioClip,System.Single)");
InternalCallSite<void(AudioSource*, bool)> s_Stop("TrelmEngine.AudioSource::Stop(System.Boolean)");
InternalCallSite<bool(AudioSource*)> s_GetIsPlaying("TrelmEngine.AudioSource::get_isPlaying()");
InternalCallSite<void(AudioSource*, bool)> s_SetLoop("TrelmEngine.AudioSource::set_loop(System.Boolean)");
InternalCallSite<void(AudioSource*, bool)> s_SetPlayOnAwake("TrelmEngine.AudioSource::set_playOnAwake(System.Boolean)");
InternalCallSite<void(AudioSource*, float)> s_SetSpatialBlend("TrelmEngine.AudioSource::set_spatialBlend(System.Single)");
InternalCallSite<void(AudioSource*, int32_t)> s_SetPriority("TrelmEngine.AudioSource::set_priority(System.Int32)");
// Takes no object, so the answer does not depend on a particular listener. It shares the name
// get_volume with the source's getter and is told apart by the type before the colons.
InternalCallSite<float()> s_GetListenerVolume("TrelmEngine.AudioListener::get_volume()");
} // namespace AudioSourceCalls

namespace Calls = AudioSourceCalls;

float AudioSource::GetVolume() { return Calls::s_GetVolume(this); }
void AudioSource::SetVolume(float value) { Calls::s_SetVolume(this, value); }
AudioClip* AudioSource::GetClip() { return Calls::s_GetClip(this); }
void AudioSource::SetClip(AudioClip* clip) { Calls::s_SetClip(this, clip); }
Audio::AudioMixerGroup* AudioSource::GetOutputAudioMixerGroup() { return Calls::s_GetOutputAudioMixerGroup(this); }
void AudioSource::SetOutputAudioMixerGroup(Audio::AudioMixerGroup* group) { Calls::s_SetOutputAudioMixerGroup(this, group); }
bool AudioSource::GetIsPlaying() { return Calls::s_GetIsPlaying(this); }
void AudioSource::SetLoop(bool value) { Calls::s_SetLoop(this, value); }
void AudioSource::SetPlayOnAwake(bool value) { Calls::s_SetPlayOnAwake(this, value); }
void AudioSource::SetSpatialBlend(float value) { Calls::s_SetSpatialBlend(this, value); }
void AudioSource::SetPriority(int32_t value) { Calls::s_SetPriority(this, value); }

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    // Asks CompareEngineObjects instead of testing the pointer, so the rules for engine objects
    // decide what counts as null.
    if (CompareEngineObjects(clip, nullptr))
    {
        // A null clip ends in a warning and a normal return, so the calling script carries on and
        // the engine is not asked to play anything.
        Debug::LogWarning(Tarnix::String::New("PlayOneShot was called with a null AudioClip."));
        return;
    }
    PlayOneShotHelper(this, clip, volumeScale);
}

// Static overload that shares its name with a member taking no arguments; the explicit source
// selects this one.
float AudioSource::GetPitch(AudioSource* source) { return Calls::s_GetPitch(source); }
void AudioSource::SetPitch(AudioSource* source, float pitch) { Calls::s_SetPitch(source, pitch); }
void AudioSource::PlayHelper(AudioSource* source, uint64_t delay) { Calls::s_PlayHelper(source, delay); }
// Does not look at the clip itself. PlayOneShot has done so before it calls this, and a direct
// call goes past that check and its warning.
void AudioSource::PlayOneShotHelper(AudioSource* source, AudioClip* clip, float volumeScale) { Calls::s_PlayOneShotHelper(source, clip, volumeScale); }
// The flag goes to the engine unchanged. Scripts see this overload as internal and the one without
// arguments as public.
void AudioSource::Stop(bool stopOneShots) { Calls::s_Stop(this, stopOneShots); }

float AudioListener::GetVolume() { return Calls::s_GetListenerVolume(); }

void RegisterAudioSource(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<AudioBehaviour>(module, "TrelmEngine", "AudioBehaviour");
    // GetPitch, SetPitch, PlayOneShot and Stop are overloaded, so a bare &AudioSource::Stop could
    // mean Stop() or Stop(bool). Member and Static name the wanted signature: Member<AudioSource,
    // float()> picks the getter behind get_pitch, and Static<float(AudioSource*)> picks the helper
    // GetPitch. Script names may repeat too, as the two PlayOneShot entries differ only in their
    // parameters.
    ClassBuilder<AudioSource>(module, "TrelmEngine", "AudioSource", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("get_volume", &AudioSource::GetVolume, kAccessor)
        .Method("set_volume", &AudioSource::SetVolume, kAccessor)
        .Method("get_pitch", Member<AudioSource, float()>(&AudioSource::GetPitch), kAccessor)
        .Method("set_pitch", Member<AudioSource, void(float)>(&AudioSource::SetPitch), kAccessor)
        .Method("get_clip", &AudioSource::GetClip, kAccessor)
        .Method("set_clip", &AudioSource::SetClip, kAccessor)
        .Method("get_outputAudioMixerGroup", &AudioSource::GetOutputAudioMixerGroup, kAccessor)
        .Method("set_outputAudioMixerGroup", &AudioSource::SetOutputAudioMixerGroup, kAccessor)
        .Method("Play", &AudioSource::Play)
        .Method("PlayOneShot", Member<AudioSource, void(AudioClip*)>(&AudioSource::PlayOneShot))
        .Method("PlayOneShot", Member<AudioSource, void(AudioClip*, float)>(&AudioSource::PlayOneShot))
        .Method("Stop", Member<AudioSource, void()>(&AudioSource::Stop))
        .Method("Stop", Member<AudioSource, void(bool)>(&AudioSource::Stop), kInternal)
        .Method("get_isPlaying", &AudioSource::GetIsPlaying, kAccessor)
        .Method("set_loop", &AudioSource::SetLoop, kAccessor)
        .Method("set_playOnAwake", &AudioSource::SetPlayOnAwake, kAccessor)
        .Method("set_spatialBlend", &AudioSource::SetSpatialBlend, kAccessor)
        .Method("set_priority", &AudioSource::SetPriority, kAccessor)
        .Method("GetPitch", Static<float(AudioSource*)>(&AudioSource::GetPitch), kInternal)
        .Method("SetPitch", Static<void(AudioSource*, float)>(&AudioSource::SetPitch), kInternal)
        .Method("PlayHelper", &AudioSource::PlayHelper, kInternal)
        .Method("PlayOneShotHelper", &AudioSource::PlayOneShotHelper, kInternal);
    ClassBuilder<AudioListener>(module, "TrelmEngine", "AudioListener", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("get_volume", &AudioListener::GetVolume, kAccessor);
}
} // namespace TrelmEngine
