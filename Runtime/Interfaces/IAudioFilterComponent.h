#pragma once
// What an audio source or listener asks of a component of its game object that filters its
// sound: the built-in filter components (the audio module's AudioBuiltInFilter) and script
// behaviours with an "OnAudioFilterRead" filter. A component class that implements this
// interface takes part in the filter chain in component order. Callers and implementers
// include the audio kit. Main thread.

namespace AudioKit
{
class Dsp;
}
class AudioSource;

class IAudioFilterComponent
{
public:
    // Built-in filters set their units' active state with the source's effects and cannot play
    // as a source; script filters can (the generator).
    virtual bool IsBuiltInAudioFilter() const = 0;
    // The filter's kit unit, made on demand; null when it cannot be made. May call anything,
    // the source's destruction included.
    virtual AudioKit::Dsp GetOrCreateAudioFilterDSP() = 0;
    // The unit when it exists, else null; calls nothing.
    virtual AudioKit::Dsp GetAudioFilterDSP() const = 0;
    // Gives the kit unit back (the source's clean-up).
    virtual void ReleaseAudioFilterDSP() = 0;
    // A script filter played as a source: the filter stops that source when it releases its
    // unit (AudioSource::Stop(true)). Null: no longer played.
    virtual void SetGeneratorSource(AudioSource* source) = 0;

protected:
    ~IAudioFilterComponent() = default;
};
