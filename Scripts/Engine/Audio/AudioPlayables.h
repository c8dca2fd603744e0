#pragma once
// The audio playables' script values, TrelmEngine.Audio.AudioClipPlayable and
// AudioMixerPlayable in "TrelmEngine.AudioModule.dll": one playable handle each, read back by
// GetHandle; two values are equal when their handles are (node and version). Scripts get them
// from the engine, never build them. Main thread.
#include "Scripts/Engine/Core/Playables.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Audio
{
// One handle; Kind only tells the types apart.
template<class Kind>
struct AudioPlayableValue
{
    TARNIX_VALUE_TYPE(AudioPlayableValue)
    Playables::PlayableHandle m_Handle;

    Playables::PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(AudioPlayableValue other) const { return Playables::PlayableHandle::op_Equality(m_Handle, other.m_Handle); }
};

struct ClipKind;
struct MixerKind;
using AudioClipPlayable = AudioPlayableValue<ClipKind>;
using AudioMixerPlayable = AudioPlayableValue<MixerKind>;

void RegisterAudioPlayables(Tarnix::Image* module);
} // namespace Audio
} // namespace TrelmEngine
