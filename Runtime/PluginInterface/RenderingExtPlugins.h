#pragma once
// Native rendering-extension plug-ins as the graphics code consults them: a list that starts
// empty (this build registers none), their events and their queries. Main thread.

#include <cstdint>
#include <vector>

struct RenderingExtPluginEntry
{
    const void* id;
    void (*event)(int event, void* data); // may be null
    bool (*query)(int query);             // may be null
};

std::vector<RenderingExtPluginEntry>& GetRenderingExtPlugins();

// Every entry's event function, in list order.
void SendRenderingExtEvent(int event, void* data);

enum RenderingExtQueryKind
{
    kRenderingExtQueryNone = 0, // true when no query answered true (an empty list too)
    kRenderingExtQueryAny = 1,  // whether any query answered true
    kRenderingExtQueryAll = 2,  // every query asked; false
};
// Any other kind answers false.
bool QueryRenderingExt(int query, int kind);
// A plug-in draws both eyes of a stereo draw itself (query 8, any).
bool RenderingExtDrawsBothEyes();
