// The audio manager's DSP graph: made for the running output's format, mixed into every block
// of the kit's output, destroyed with the manager.
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioManagerInternal.h"
#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Modules/Audio/Public/AudioManager"

void AudioManager::ConfigureDSPGraph(AudioHandle& graph, bool onlyWhenMissing)
{
    if (m_FMODSystem == nullptr)
        return;
    AudioKit::System* fmodSystem = m_FMODSystem;
    uint32_t dspBufferSize = 0;
    int samplerate = 0;
    int numChannels = 0;
    int32_t mode = 0;
    LogFailedAudioCall(fmodSystem->GetDSPBufferSize(&dspBufferSize, nullptr), "fmodSystem->getDSPBufferSize(&dspBufferSize, NULL)", __LINE__);
    LogFailedAudioCall(fmodSystem->GetSoftwareFormat(&samplerate, nullptr, &numChannels, nullptr, nullptr, nullptr),
        "fmodSystem->getSoftwareFormat(&samplerate, NULL, &numChannels, NULL, NULL, NULL)", __LINE__);
    LogFailedAudioCall(fmodSystem->GetSpeakerMode(&mode), "fmodSystem->getSpeakerMode(&mode)", __LINE__);
    DSPGraphFactory& factory = DSPGraphFactory::Get();
    if (DSPGraph* existing = factory.GetGraph(graph))
    {
        if (onlyWhenMissing)
            return;
        existing->Initialize(mode, numChannels, dspBufferSize, uint32_t(samplerate), 1);
    }
    else
    {
        graph = factory.CreateGraph(mode, numChannels, dspBufferSize, uint32_t(samplerate), 1);
    }
    // Where the mixer thread reads the graph's block before adding it to the kit's.
    m_GraphMix.resize_initialized(size_t(numChannels > 0 ? numChannels : 0) * dspBufferSize, 0.0f, true);
}

void AudioManager::SetDSPGraph(const AudioHandle& graph)
{
    m_DSPGraph = graph;
    m_MixedGraph.store(DSPGraphFactory::Get().GetGraph(graph), std::memory_order_release);
}

void AudioManager::BeginGraphMix(uint32_t frames)
{
    DSPGraph* graph = m_MixedGraph.load(std::memory_order_acquire);
    if (graph == nullptr)
        return;
    graph->BeginMix(frames * uint32_t(graph->GetOutputChannels()));
    m_GraphMixBegun = true;
}

void AudioManager::ReadGraphMix(float* block, uint32_t frames)
{
    DSPGraph* graph = m_MixedGraph.load(std::memory_order_acquire);
    if (graph == nullptr || !m_GraphMixBegun)
        return;
    m_GraphMixBegun = false;
    const uint32_t count = frames * uint32_t(graph->GetOutputChannels());
    // The graph plays beside the kit's own sounds: its block is added to the kit's.
    if (count > m_GraphMix.size() || !graph->ReadMix(m_GraphMix.data(), count))
        return;
    // Four samples a step in vector lanes (each sum as the scalar one).
    typedef float Lanes __attribute__((vector_size(16)));
    const float* mixed = m_GraphMix.data();
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Lanes sum, add;
        std::memcpy(&sum, block + i, sizeof(sum));
        std::memcpy(&add, mixed + i, sizeof(add));
        sum += add;
        std::memcpy(block + i, &sum, sizeof(sum));
    }
    for (; i < count; ++i)
        block[i] += mixed[i];
}

void AudioManager::DestroyDSPGraph()
{
    if (m_DSPGraph.IsNull())
        return;
    const AudioHandle graph = m_DSPGraph;
    SetDSPGraph(AudioHandle());
    DSPGraphFactory::Get().DestroyGraph(graph);
}
