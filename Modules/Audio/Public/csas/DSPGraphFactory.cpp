/*
 * Keeps the graphs in a table of slots and names each one by a handle whose payload is its slot
 * index. CreateGraph fills an empty slot, GetGraph turns a handle back into a pointer, and
 * DestroyGraph empties the slot before it deletes the graph and frees the handle. The constructor
 * registers three global callbacks that reach the factory through one static pointer, and the
 * destructor unregisters them. The graphs share the factory's handle allocator, so they are
 * deleted before it goes.
 */
#include "Modules/Audio/Public/csas/DSPGraphFactory.h"

#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/csas/DSPGraphFactory.cpp"

namespace
{
DSPGraphFactory* s_Factory = nullptr;
constexpr int32_t kSlotGrowth = 8;
} // namespace

DSPGraphFactory& DSPGraphFactory::Get()
{
    if (s_Factory == nullptr)
        s_Factory = TRELM_NEW(DSPGraphFactory, kMemAudio)();
    return *s_Factory;
}

void DSPGraphFactory::Shutdown()
{
    if (s_Factory == nullptr)
        return;
    // The static pointer is cleared only after the destructor has run, so code called while the
    // graphs are destroyed still gets this factory from Get.
    TRELM_DELETE(s_Factory, kMemAudio);
    s_Factory = nullptr;
}

DSPGraphFactory::DSPGraphFactory()
    : m_Handles(128, 32, kMemAudio)
{
    GlobalCallbacks::Get().ExitPlayMode().Register(&DSPGraphFactory::OnExitPlayMode);
    GlobalCallbacks::Get().BeforeScriptDomainUnload().Register(&DSPGraphFactory::OnBeforeDomainUnload);
    GlobalCallbacks::Get().AfterObjectCleanup().Register(&DSPGraphFactory::OnAfterObjectCleanup);
}

DSPGraphFactory::~DSPGraphFactory()
{
    bool any = false;
    for (size_t i = 0; i < m_Graphs.size(); ++i)
    {
        if (DSPGraph* graph = m_Graphs[i])
        {
            any = true;
            // Copied before the delete, because the handle is freed only after the graph that
            // carries it is gone.
            const AudioHandle handle = graph->GetOwnHandle();
            m_Graphs[i] = nullptr;
            TRELM_DELETE(graph, kMemAudio);
            m_Handles.Free(handle);
        }
    }
    if (any)
        TRELM_ERROR("One or more DSPGraph's still exists on shutdown, destroy all graphs before program shutdown");
    GlobalCallbacks::Get().ExitPlayMode().Unregister(&DSPGraphFactory::OnExitPlayMode);
    GlobalCallbacks::Get().BeforeScriptDomainUnload().Unregister(&DSPGraphFactory::OnBeforeDomainUnload);
    GlobalCallbacks::Get().AfterObjectCleanup().Unregister(&DSPGraphFactory::OnAfterObjectCleanup);
}

void DSPGraphFactory::OnAfterObjectCleanup()
{
    // The audio manager destroyed its graph with itself: what is left was never destroyed.
    Shutdown();
}

AudioHandle DSPGraphFactory::CreateGraph(int32_t format, int32_t channels, uint32_t bufferFrames, uint32_t sampleRate, int32_t flag)
{
    int32_t slot = -1;
    // Searches from the end: with slots 1 and 3 empty out of four, slot 3 is taken.
    for (size_t i = m_Graphs.size(); i-- > 0;)
    {
        if (m_Graphs[i] == nullptr)
        {
            slot = int32_t(i);
            break;
        }
    }
    if (slot < 0)
    {
        if (m_Graphs.size() == m_Graphs.capacity())
            m_Graphs.reserve(m_Graphs.size() + kSlotGrowth, true);
        slot = int32_t(m_Graphs.size());
        m_Graphs.push_back(nullptr);
    }
    AudioHandle handle = m_Handles.Allocate();
    // The payload is what GetGraph reads, so it is set before the graph is made. The slot is
    // filled before Initialize, so the handle already resolves while that runs.
    handle.SetPayload(slot);
    DSPGraph* graph = TRELM_NEW(DSPGraph, kMemAudio)(handle, m_Handles);
    m_Graphs[slot] = graph;
    graph->Initialize(format, channels, bufferFrames, sampleRate, flag);
    return handle;
}

DSPGraph* DSPGraphFactory::GetGraph(const AudioHandle& handle) const
{
    if (!handle.IsValid())
        return nullptr;
    // The payload is checked against the table, and an emptied slot gives null as well.
    const int32_t slot = handle.GetPayload();
    return slot >= 0 && size_t(slot) < m_Graphs.size() ? m_Graphs[slot] : nullptr;
}

void DSPGraphFactory::DestroyGraph(const AudioHandle& handle)
{
    DSPGraph* graph = GetGraph(handle);
    if (graph == nullptr)
        return;
    // Emptied first: a callback the destruction runs finds the graph gone.
    m_Graphs[handle.GetPayload()] = nullptr;
    TRELM_DELETE(graph, kMemAudio);
    m_Handles.Free(handle);
}

void DSPGraphFactory::OnExitPlayMode()
{
    if (s_Factory == nullptr)
        return;
    for (DSPGraph* graph : s_Factory->m_Graphs)
    {
        if (graph != nullptr)
            graph->RequestCleanup();
    }
}

void DSPGraphFactory::OnBeforeDomainUnload()
{
    if (s_Factory == nullptr)
        return;
    // Disposing processes events, whose callbacks may destroy graphs: walk by index.
    for (size_t i = 0; i < s_Factory->m_Graphs.size(); ++i)
    {
        if (DSPGraph* graph = s_Factory->m_Graphs[i])
            graph->Dispose();
        // A callback may also have shut the factory down, so the pointer is tested again before
        // the loop reads the table.
        if (s_Factory == nullptr)
            return;
    }
}
