#pragma once
// SoundChannel: a counted, weak handle of a SoundChannelInstance; it reads as null once the
// instance is gone (the kit's end callback, Stop, or its sound's destruction). Counts change
// atomically; the target is read on the main thread.

#include "Runtime/Utilities/WeakPtr.h"

class SoundChannelInstance;
class SoundHandle;

class SoundChannel
{
public:
    SoundChannel() : m_Data(nullptr) {}
    // A new count on the record.
    explicit SoundChannel(WeakPtr<SoundChannelInstance>::SharedData* data);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    // A new instance for the handle (count 2: its own and the returned one). Main thread.
    static SoundChannel Create(const SoundHandle& handle, bool paused);

    SoundChannelInstance* operator->() const { return Get(); }
    SoundChannelInstance* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    // Drops the handle's count.
    void Release() { *this = SoundChannel(); }

private:
    WeakPtr<SoundChannelInstance>::SharedData* m_Data;
};
