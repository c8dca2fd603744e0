#pragma once
// The audio module over its memory output (48 kHz, blocks of 1024) for the script kits' tests:
// clips of constant samples, told apart by their levels in the peak of the next mixed block.
#include "TestSupport/Core/ScratchFolder.h"

#include <cstdint>
#include <vector>

class AudioManager;
namespace TrelmEngine
{
class AudioClip;
}

namespace AudioTest
{
class MemoryAudio
{
public:
    // The file system, reads, the module and its manager, started.
    void Start();
    // The clips made here, then what Start made.
    void Stop();

    // A one-second mono clip of that constant sample, decompressed on load.
    TrelmEngine::AudioClip* Clip(float level);
    // The audio update, then the peak of the block mixed after it.
    float MixPeak();

    AudioManager* Manager() const { return m_Audio; }

private:
    AudioManager* m_Audio = nullptr;
    ScratchFolder m_Scratch;
    std::vector<int32_t> m_Clips;
};
} // namespace AudioTest
