#pragma once
// TrelmEngine.AudioClip: the script side of a clip. Its length is the engine's; the two sample
// callbacks are the script's own, called by the engine by name through their invokers (nothing
// in this engine asks for them yet). Main thread, but for the invokers (see below).
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
class AudioClip : public Object
{
    TARNIX_CLASS(AudioClip, Object)
public:
    // void(float[] data): fills data with the samples the engine asks for.
    class PCMReaderCallback : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(PCMReaderCallback, Tarnix::MulticastDelegate)
    };
    // void(int position): the read position moved.
    class PCMSetPositionCallback : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(PCMSetPositionCallback, Tarnix::MulticastDelegate)
    };

    // Seconds; NullReferenceException for a destroyed clip.
    float GetLength();

    // Called by the engine by name, on the thread that reads the clip's samples; nothing when
    // no callback is set. The engine reuses one array between calls.
    void InvokePCMReaderCallback_Internal(Tarnix::ArrayOf<float>* data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);

    PCMReaderCallback* m_PCMReaderCallback;
    PCMSetPositionCallback* m_PCMSetPositionCallback;
};

void RegisterAudioClip(Tarnix::Image* module);
} // namespace TrelmEngine
