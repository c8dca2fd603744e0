#pragma once
// TrelmEngine.Experimental.Audio.AudioSampleProvider: the script side of a native sample
// provider, named by its ID. The wrapper registers itself with the native provider, which keeps
// a weak handle on it; disposing unbinds it and removes the provider from the registry. The
// engine calls the two invokers by name on the producer's thread.
#include "Platform/Tarnix/Delegate.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Experimental
{
namespace Audio
{
class AudioSampleProvider : public Tarnix::Object
{
    TARNIX_CLASS(AudioSampleProvider, Tarnix::Object)
public:
    // void(AudioSampleProvider provider, uint sampleFrameCount)
    class SampleFramesHandler : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(SampleFramesHandler, Tarnix::MulticastDelegate)
    };

    // The wrapper of the native provider id, bound to it.
    static AudioSampleProvider* Wrap(uint32_t id);

    uint32_t GetId() { return m_Id; }
    // Unbinds the wrapper and removes the native provider; the ID reads 0 afterwards.
    void Dispose();

    static void InternalRemove(uint32_t id);
    static void InternalSetScriptingPtr(uint32_t id, AudioSampleProvider* wrapper);
    // Called by the engine when the queue's free space fell to its threshold, with the frames
    // available; nothing without a handler.
    void InvokeSampleFramesAvailable(uint32_t frameCount);
    // Called by the engine when a full queue discarded frames; nothing without a handler.
    void InvokeSampleFramesOverflow(uint32_t frameCount);

    uint32_t m_Id;
    SampleFramesHandler* sampleFramesAvailable;
    SampleFramesHandler* sampleFramesOverflow;
};

void RegisterAudioSampleProvider(Tarnix::Image* module);
} // namespace Audio
} // namespace Experimental
} // namespace TrelmEngine
