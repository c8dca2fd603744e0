#pragma once
// SoundHandle: the counted handle through which clips and channels hold a loaded kit sound (a
// SoundHandle::Instance, owned by the sound manager). It reads as null once the instance has
// been disposed. SoundHandleAPI is what a handle shows of its instance. Main thread, but copies
// and drops of handles count atomically.

#include "Runtime/Utilities/WeakPtr.h"

#include <cstdint>

class SoundChannel;
class SoundHandle;

class SoundHandleAPI
{
public:
    // A handle without an instance has none to ask: its state is None.
    int32_t GetLoadState() const;
    // 0 unless Loaded.
    float GetLengthMS() const;

protected:
    SoundHandleAPI() = default;
    ~SoundHandleAPI() = default;
};

class SoundHandle
{
public:
    enum LoadState : int32_t
    {
        None = 0,
        LoadingBank = 1,     // the kit is opening the sound, or its data is still being read
        LoadingSubsound = 2, // the bank is open; its sub-sound is still opening
        Loaded = 3,
        Failed = 4           // only waits to be disposed
    };
    class Instance;

    SoundHandle() : m_Data(nullptr) {}
    // A new count on the instance's record.
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    // After dropping its count, a disposable instance without handles is queued for disposal.
    ~SoundHandle();

    void Release() { *this = SoundHandle(); }
    // The instance, or null (also on another thread, after the main-thread error).
    SoundHandleAPI* operator->() const;
    // Null without an instance or when it failed; main thread.
    SoundChannel CreateChannel(bool paused);

    // The instance, without the thread check (the sound layer's own use).
    Instance* GetInstance() const;
    bool IsSameRecord(const SoundHandle& other) const { return m_Data == other.m_Data; }

private:
    void Drop();

    WeakPtr<Instance>::SharedData* m_Data;
};
