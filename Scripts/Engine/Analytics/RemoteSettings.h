#pragma once
// TrelmEngine.RemoteSettings and TrelmEngine.RemoteConfigSettings: the remote-settings
// service's notices raised to scripts. The engine calls the three RemoteSettings methods and an
// instance's RemoteConfigSettingsUpdated on the main thread; each raises its event (handlers in
// the order they were added) and does nothing without a handler.
#include "Platform/Tarnix/Action.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class RemoteSettings : public Tarnix::Object
{
    TARNIX_CLASS(RemoteSettings, Tarnix::Object)
public:
    // void()
    class UpdateHandler : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(UpdateHandler, Tarnix::MulticastDelegate)
    public:
        void Invoke() { MulticastDelegate::Invoke(nullptr, nullptr); }
    };
    // (wasUpdatedFromServer, settingsChanged, serverResponse)
    typedef Tarnix::ActionOf<bool, bool, int32_t> CompletedHandler;

    static void AddUpdated(UpdateHandler* handler);
    static void RemoveUpdated(UpdateHandler* handler);
    static void AddBeforeFetchFromServer(Tarnix::Action* handler);
    static void RemoveBeforeFetchFromServer(Tarnix::Action* handler);
    static void AddUpdateCompleted(CompletedHandler* handler);
    static void RemoveUpdateCompleted(CompletedHandler* handler);

    // The engine's entries. Updated takes no arguments: the service's flag is not passed on.
    static void RemoteSettingsUpdated(bool wasLastUpdatedFromServer);
    static void RemoteSettingsBeforeFetchFromServer();
    static void RemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse);

    static UpdateHandler* s_Updated;
    static Tarnix::Action* s_BeforeFetchFromServer;
    static CompletedHandler* s_UpdateCompleted;
};

// A remote-configuration object: its native part (zero once disposed) freed once by Dispose or
// the finaliser, and its Updated event. Scripts get one from the engine, never make one.
class RemoteConfigSettings : public Tarnix::Object
{
    TARNIX_CLASS(RemoteConfigSettings, Tarnix::Object)
public:
    typedef Tarnix::ActionOf<bool> UpdatedHandler;

    void Dispose();
    void Finalize() { Destroy(); }
    void AddUpdated(UpdatedHandler* handler);
    void RemoveUpdated(UpdatedHandler* handler);
    // The engine's entry for this instance.
    void RemoteConfigSettingsUpdated(bool wasLastUpdatedFromServer);

    void* m_Ptr;
    UpdatedHandler* m_Updated;

private:
    void Destroy();
};

void RegisterRemoteSettings(Tarnix::Image* module);
} // namespace TrelmEngine
