/*
 * Forwards mixer and group calls to the engine through typed call sites and keeps no values on the
 * script side. The bool answers come back unchanged, so a caller must look at them to learn
 * whether a parameter was found.
 */
#include "Scripts/Engine/Audio/AudioMixer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace Audio
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace AudioMixerCalls
{
using Tarnix::InternalCallSite;

InternalCallSite<bool(AudioMixer*, Tarnix::String*, float)> s_SetFloat("TrelmEngine.Audio.AudioMixer::SetFloat(System.String,System.Single)");
// The & after System.Single marks a by-reference float and pairs with float* in the C++ type;
// change one only with the other.
InternalCallSite<bool(AudioMixer*, Tarnix::String*, float*)> s_GetFloat("TrelmEngine.Audio.AudioMixer::GetFloat(System.String,System.Single&)");
InternalCallSite<AudioMixer*(AudioMixerGroup*)> s_GetAudioMixer("TrelmEngine.Audio.AudioMixerGroup::get_audioMixer()");
} // namespace AudioMixerCalls

bool AudioMixer::SetFloat(Tarnix::String* name, float value) { return AudioMixerCalls::s_SetFloat(this, name, value); }
// Passes the address of the caller's own variable, so a result lands there with no copy in
// between.
bool AudioMixer::GetFloat(Tarnix::String* name, float& value) { return AudioMixerCalls::s_GetFloat(this, name, &value); }
AudioMixer* AudioMixerGroup::GetAudioMixer() { return AudioMixerCalls::s_GetAudioMixer(this); }

void RegisterAudioMixer(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr uint32_t kPublic = TypeAttributes::Public;
    // Out(1) belongs to the GetFloat line before it and marks value: counting from 0, name is 0
    // and value is 1.
    ClassBuilder<AudioMixer>(module, "TrelmEngine.Audio", "AudioMixer", kPublic)
        .Method("SetFloat", &AudioMixer::SetFloat)
        .Method("GetFloat", &AudioMixer::GetFloat)
        .Out(1);
    ClassBuilder<AudioMixerGroup>(module, "TrelmEngine.Audio", "AudioMixerGroup", kPublic)
        .Method("get_audioMixer", &AudioMixerGroup::GetAudioMixer, kAccessor);
}
} // namespace Audio
} // namespace TrelmEngine
