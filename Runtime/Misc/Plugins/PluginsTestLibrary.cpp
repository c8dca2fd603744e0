// Opened by the plug-in tests and the script-message tests.
#include <dlfcn.h>

#include <thread>

extern "C" __attribute__((visibility("default"))) int TrelmTestPluginAnswer()
{
    return 42;
}

// As a plug-in's own thread would: the host's SendMessageToScripts, called from a new thread,
// which is joined before the call returns. 0 when the host exports no such entry.
extern "C" __attribute__((visibility("default"))) int TrelmTestPluginSendFromThread(const char* object, const char* method, const char* message)
{
    typedef void (*SendMessageToScripts)(const char*, const char*, const char*);
    SendMessageToScripts send = reinterpret_cast<SendMessageToScripts>(dlsym(RTLD_DEFAULT, "SendMessageToScripts"));
    if (send == nullptr)
        return 0;
    std::thread thread([=] { send(object, method, message); });
    thread.join();
    return 1;
}
