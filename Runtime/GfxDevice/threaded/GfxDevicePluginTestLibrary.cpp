// A native plug-in the threaded device's tests load through the plug-in layer: its callbacks
// note each event they get (kind, event id, the first word of the data, and whether they ran on
// the thread that loaded the plug-in), in order, for the tests to read back.
#include <pthread.h>

#include <cstdio>
#include <mutex>
#include <string>

struct PluginInterfaceRegistryTable;

namespace
{
    std::mutex s_Mutex;
    std::string s_Events;
    pthread_t s_LoadingThread;

    void Note(const char* kind, int event, const void* data)
    {
        int word = 0;
        if (data != nullptr)
            word = *static_cast<const int*>(data);
        const bool loadingThread = pthread_equal(pthread_self(), s_LoadingThread) != 0;
        char line[96];
        std::snprintf(line, sizeof(line), "%s %d %d %s\n", kind, event, word, loadingThread ? "loading-thread" : "other-thread");
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Events += line;
    }
}

extern "C" __attribute__((visibility("default"))) void TrelmPluginLoad(const PluginInterfaceRegistryTable*)
{
    s_LoadingThread = pthread_self();
}

extern "C" __attribute__((visibility("default"))) void TrelmTestRenderEvent(int event, void* data)
{
    Note("render", event, data);
}

extern "C" __attribute__((visibility("default"))) void TrelmTestCustomBlit(int event, void* data)
{
    Note("blit", event, data);
}

// The events so far, one a line; the call empties the list.
extern "C" __attribute__((visibility("default"))) int TrelmTestTakeEvents(char* out, int capacity)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    const int length = int(s_Events.size());
    if (out != nullptr && capacity > length)
        std::snprintf(out, size_t(capacity), "%s", s_Events.c_str());
    s_Events.clear();
    return length;
}
