#pragma once
// Sounds decoded while they play (streams, and compressed samples, whose kept bytes each channel
// decodes for itself) and the loader thread that decodes them and opens non-blocking sounds.
//
// A playing voice owns a decoder and a ring of float frames: the loader thread fills the ring
// ahead of the mixer, the mixer drains it (one writer, one reader, two counters). The loader
// calls the file hooks with no lock held, so a hook may release sounds or stop channels; what
// it runs is marked (`running`), so a release from another thread waits until the loader has
// left the sound whose bytes it reads. Lock order: the system's lock, then the loader's.
#include "Platform/AudioKit/AudioKitDecoder.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace AudioKit
{
struct SystemState;
struct SoundRecord;
struct HandleId;

// Where a sound decoded while playing finds its bytes. Memory: the sound's kept copy or the
// caller's (point mode). A file: the path through the hooks, opened again by every voice.
struct SoundSource
{
    const uint8_t* bytes = nullptr;
    uint64_t size = 0;
    char* path = nullptr; // kit memory, owned
    FileHooks hooks;
    uint32_t offset = 0, length = 0;
    uint32_t mode = 0;
    CreateSoundInfo raw; // open-raw: the format, channels and rate
};
bool CopySource(const SoundSource& from, SoundSource* to); // false: out of memory
void FreeSource(SoundSource& source);
Result OpenDecoder(const SoundSource& source, Decoder& decoder);

struct DecodeVoice
{
    // Set at creation, read by the loader.
    uint32_t soundIndex = 0, soundGeneration = 0; // the sound it plays (`running` while filled)
    SoundSource source;
    uint64_t startFrame = 0;
    uint32_t loopStart = 0, loopEnd = 0;
    int channels = 1;
    uint32_t capacity = 0; // ring frames
    float* ring = nullptr;

    // Loader side.
    Decoder* decoder = nullptr;
    uint64_t nextFrame = 0; // the decoder's position in the sound

    // Shared.
    std::atomic<bool> opened{false}; // the loader has opened (or failed to open) its decoder
    std::atomic<uint64_t> written{0};  // frames the loader put in the ring
    std::atomic<uint64_t> consumed{0}; // frames the mixer is done with
    std::atomic<bool> ended{false};    // nothing more will be written
    std::atomic<int32_t> error{ResultOk};
    std::atomic<bool> loop{false};     // the channel's loop mode (kept current by its parameters)
    std::atomic<bool> cancelled{false};
    bool closed = false; // loader lock: its decoder is gone and the loader has let it go
};

struct OpenJob;

struct LoaderState
{
    std::mutex lock;
    std::condition_variable wake;   // work arrived, or stop
    std::condition_variable filled; // a fill or a job finished (pumped mixes and releases wait)
    std::thread thread;
    bool started = false; // a thread runs (Close clears it once the thread is gone)
    bool stop = false;
    OpenJob* opens = nullptr; // queue of non-blocking opens, first in first
    DecodeVoice** voices = nullptr;
    uint32_t voiceCount = 0, voiceCapacity = 0;
    uint32_t runningIndex = 0, runningGeneration = 0; // the sound whose job runs (0: none)
};

bool OnLoaderThread(const SystemState& s);
void StartLoader(SystemState& s);
// Joins the loader: lock not held. Every decoder and pending open is closed on its way out.
void StopLoader(SystemState& s);

// Lock held. A voice for a channel of sound from frame, looping as the channel does; null
// when out of memory.
DecodeVoice* NewVoice(SystemState& s, SoundRecord& sound, uint64_t frame, bool loop);
// Lock held: the channel let it go; freed by CollectRetired once mixer and loader are done.
void CancelVoice(SystemState& s, DecodeVoice* voice);
bool VoiceFreeable(SystemState& s, DecodeVoice* voice); // lock held
void FreeVoice(DecodeVoice* voice);
// Lock not held: returns once the loader runs nothing of this sound (at once on the loader).
void WaitForLoaderToLeave(SystemState& s, const HandleId& sound);
// Pumped mixes: waits until every live voice's ring is full or ended (bounded).
void WaitForVoicesFilled(SystemState& s);

// Non-blocking open: queued for the loader, which fills in the sound (made loading, lock
// held) if it is still there. The job keeps its own copy of the source; false when out of
// memory. Lock not held.
bool QueueOpen(SystemState& s, const HandleId& sound, const SoundSource& source, bool decodesWhilePlaying, bool keepBytes);
// Lock not held: drops the sound's queued opens (a release).
void CancelOpens(SystemState& s, const HandleId& sound);
// The resource's bytes read whole into kit memory (a compressed sample from a file).
Result ReadWhole(const SoundSource& source, uint8_t** bytes, uint64_t* size);

// Mixer thread: renders a voice over frames [from, to) of a block (out null: advances only).
// Returns false once the voice's data has ended.
struct VoiceCursor;
bool RenderDecodeVoice(DecodeVoice& voice, VoiceCursor& cursor, double step, const float gains[8][8], int outputChannels,
                       float* out, uint32_t from, uint32_t to);
uint64_t VoiceSoundFrame(const DecodeVoice& voice, int64_t consumed);
} // namespace AudioKit
