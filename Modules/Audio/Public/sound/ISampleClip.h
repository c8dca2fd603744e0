#pragma once
// What the sound layer asks of the clip a sound belongs to; the audio clip class implements it.
// Sounds hold their clip through the clip's own weak record, so a clip destroyed first reads as
// none. Main thread.

#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/WeakPtr.h"

#include <cstdint>

class SoundHandle;
struct StreamedResource;

class ISampleClip
{
public:
    // Counted by every sound made for the clip; the clip clears its target when it goes.
    virtual WeakPtr<ISampleClip>::SharedData* GetClipWeakData() = 0;
    // For the log lines about the clip's sounds.
    virtual int32_t GetClipInstanceID() const = 0;
    virtual const StreamedResource& GetClipResource() const = 0;
    // A clip made from a download stream.
    virtual bool HasLegacyData() const = 0;
    virtual int32_t GetCompressionFormat() const = 0;
    virtual float GetLengthSeconds() const = 0; // the stored length
    virtual int32_t GetFrequency() const = 0;   // Hz
    // A streamed channel's end gives the clip's handle back when it is still that one.
    virtual void ReleaseSoundIfSame(const SoundHandle& handle) = 0;
    // What the end of play mode does to a clip left in the modified-clips list: a preloaded one
    // goes back to its stored state, any other gives its sounds back.
    virtual bool GetPreloadAudioData() const = 0;
    virtual void RestoreFromDisk() = 0;
    virtual bool UnloadSound() = 0;
    // In the sound manager's modified-clips list while linked.
    ListNode<ISampleClip>& GetModifiedClipsNode() { return m_ModifiedClipsNode; }

protected:
    ISampleClip() : m_ModifiedClipsNode(this) {}
    ~ISampleClip() = default;

private:
    ListNode<ISampleClip> m_ModifiedClipsNode;
};
