/*
 * Keeps one list of rendering-extension entries and walks it in order to send events and ask
 * queries. An entry without the needed function is passed over.
 */
#include "Runtime/PluginInterface/RenderingExtPlugins.h"

std::vector<RenderingExtPluginEntry>& GetRenderingExtPlugins()
{
    static std::vector<RenderingExtPluginEntry> s_Plugins;
    return s_Plugins;
}

void SendRenderingExtEvent(int event, void* data)
{
    for (const RenderingExtPluginEntry& plugin : GetRenderingExtPlugins())
        if (plugin.event != nullptr)
            plugin.event(event, data);
}

bool QueryRenderingExt(int query, int kind)
{
    // An unknown kind is refused before any plug-in's query function runs.
    if (kind < kRenderingExtQueryNone || kind > kRenderingExtQueryAll)
        return false;
    bool any = false;
    for (const RenderingExtPluginEntry& plugin : GetRenderingExtPlugins())
    {
        if (plugin.query == nullptr)
            continue;
        // There is no early exit: the remaining entries are asked even after one has answered
        // true.
        if (plugin.query(query))
            any = true;
    }
    switch (kind)
    {
    case kRenderingExtQueryNone: return !any;
    case kRenderingExtQueryAny: return any;
    default: return false;
    }
}

bool RenderingExtDrawsBothEyes()
{
    constexpr int kBothEyesDrawQuery = 8;
    return QueryRenderingExt(kBothEyesDrawQuery, kRenderingExtQueryAny);
}
