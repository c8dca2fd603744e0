/*
 * Passes the engine's configuration-change notice to a script delegate kept in a static field, and
 * gathers the registration of the audio types into one call. The handler is shared by all scripts,
 * as there is no settings instance to hold it.
 */
#include "Scripts/Engine/Audio/AudioSettings.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioMixer.h"
#include "Scripts/Engine/Audio/AudioPlayables.h"
#include "Scripts/Engine/Audio/AudioSampleProvider.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    if (s_OnAudioConfigurationChanged == nullptr)
        return;
    // The slot holds the address of the flag, a by-value parameter that stays alive until Invoke
    // returns.
    void* arguments[] = {&deviceWasChanged};
    s_OnAudioConfigurationChanged->Invoke(arguments, nullptr);
}

void RegisterAudioSettings(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr uint32_t kDelegate = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    constexpr uint16_t kPublicStatic = FieldAttributes::Public | FieldAttributes::Static;
    Class* settings = ClassBuilder<AudioSettings>(module, "TrelmEngine", "AudioSettings", kStaticClass).Get();
    ClassBuilder<AudioSettings::AudioConfigurationChangedCallback>(settings, "AudioConfigurationChangedCallback", kDelegate);
    // StaticField takes the address of a single variable, where Field takes a member pointer that
    // needs an object.
    ClassBuilder<AudioSettings>::Extend(settings)
        .StaticField("s_OnAudioConfigurationChanged", &AudioSettings::s_OnAudioConfigurationChanged, kPublicStatic)
        .Method("InvokeOnAudioConfigurationChanged", &AudioSettings::InvokeOnAudioConfigurationChanged, kInternal);
}

// Clips and mixer groups are registered ahead of the sources, whose method signatures name them. A
// new audio type needs its own call here to be registered along with the rest.
void RegisterAudioModule(Tarnix::Image* module)
{
    RegisterAudioClip(module);
    Audio::RegisterAudioMixer(module);
    Audio::RegisterAudioPlayables(module);
    RegisterAudioSource(module);
    RegisterAudioSettings(module);
    Experimental::Audio::RegisterAudioSampleProvider(module);
}
} // namespace TrelmEngine
