/*
 * Registers both audio playable values through one template, so they get the same field and
 * methods and differ only in C++ type and script name.
 */
#include "Scripts/Engine/Audio/AudioPlayables.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace Audio
{
namespace
{
template<class P>
void RegisterHandleValue(Tarnix::Image* module, const char* name)
{
    // Equals takes the same P, so a clip value cannot be compared with a mixer value.
    Tarnix::ClassBuilder<P>(module, "TrelmEngine.Audio", name, RegistrationHelpers::kValueType)
        .Field("m_Handle", &P::m_Handle, Tarnix::FieldAttributes::Private)
        .Method("GetHandle", &P::GetHandle)
        .Method("Equals", &P::Equals);
}
} // namespace

void RegisterAudioPlayables(Tarnix::Image* module)
{
    RegisterHandleValue<AudioClipPlayable>(module, "AudioClipPlayable");
    RegisterHandleValue<AudioMixerPlayable>(module, "AudioMixerPlayable");
}
} // namespace Audio
} // namespace TrelmEngine
