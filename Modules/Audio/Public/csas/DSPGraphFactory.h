#pragma once
// DSPGraphFactory: the process-wide table of DSP graphs and the handle pool every graph's
// objects are named from (128 records, growing by 32). Made on first use; leaving play mode
// asks every graph for a cleanup, unloading the script domain disposes of them, and the player's
// object clean-up (after every manager is gone) shuts the factory down. Main thread.

#include "Modules/Audio/Public/csas/AtomicAudioHandleAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class DSPGraph;

class DSPGraphFactory
{
public:
    static DSPGraphFactory& Get();
    // Destroys the graphs still present (an error when there were any), then the factory; the
    // next Get makes a new one. Nothing when none was made.
    static void Shutdown();

    // A graph initialised with these values; it takes the last empty slot of the table.
    AudioHandle CreateGraph(int32_t format, int32_t channels, uint32_t bufferFrames, uint32_t sampleRate, int32_t flag);
    // Safe from a callback of the graph itself (the graph is gone when it returns).
    void DestroyGraph(const AudioHandle& graph);
    // Null for an invalid handle.
    DSPGraph* GetGraph(const AudioHandle& graph) const;
    AtomicAudioHandleAllocator& GetHandleAllocator() { return m_Handles; }
    // Slots of the table, empty ones included.
    int32_t GetSlotCount() const { return int32_t(m_Graphs.size()); }

    // Get and Shutdown make and destroy the one factory.
    DSPGraphFactory();
    ~DSPGraphFactory();
    DSPGraphFactory(const DSPGraphFactory&) = delete;
    DSPGraphFactory& operator=(const DSPGraphFactory&) = delete;

private:
    static void OnExitPlayMode();
    static void OnBeforeDomainUnload();
    static void OnAfterObjectCleanup();

    dynamic_array<DSPGraph*> m_Graphs{kMemAudio};
    AtomicAudioHandleAllocator m_Handles;
};
