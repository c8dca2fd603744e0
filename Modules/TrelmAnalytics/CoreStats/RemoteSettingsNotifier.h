#pragma once
// Tells scripts about remote-settings changes of one configuration section ("prefs"): each
// applied text with that section as an object queues the update function on the main thread
// ("RemoteSettingsUpdated"); unless told not to, every configuration request calls the
// before-fetch function at once ("RemoteSettingsBeforeFetchFromServer") and every ready
// configuration queues the completion function with (responded, changed, response code) on the
// main thread ("RemoteSettingsUpdateCompleted"). The functions are the core's: they reach the
// script class RemoteSettings.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class AnalyticsConfigStore;
struct AnalyticsConfigValue;
class JSONRead;

struct RemoteSettingsCalls
{
    void (*updated)(bool responded) = nullptr;    // on the main thread
    void (*beforeFetch)() = nullptr;              // on the requesting thread
    void (*updateCompleted)(bool responded, bool changed, int32_t responseCode) = nullptr; // on the main thread
};

class RemoteSettingsNotifier
{
public:
    // skipRequests: no before-fetch and no completion notices.
    RemoteSettingsNotifier(const char* section, const RemoteSettingsCalls& calls, bool skipRequests);
    // Detaches.
    ~RemoteSettingsNotifier();
    RemoteSettingsNotifier(const RemoteSettingsNotifier&) = delete;
    RemoteSettingsNotifier& operator=(const RemoteSettingsNotifier&) = delete;

    // Holds a reference on the store, registers its callbacks and refreshes; nothing when the
    // store is null or one is attached already.
    void Attach(AnalyticsConfigStore* store);
    // Takes the section's current object (under the store's mutex) and, when there is one, queues
    // the update notice.
    void Refresh();
    void Detach();

    // The section's current value; null when the store has none that is an object.
    const AnalyticsConfigValue* GetSection() const { return m_Section; }

private:
    static void OnSectionChanged(const void* notifier, const core::string& key, JSONRead& reader, bool responded, bool present);
    static void OnRequest(const void* notifier);
    static void OnReady(const void* notifier, bool responded, bool changed, int32_t responseCode);
    // A queued notice carries its own copy of what it tells: it runs after the notifier went too.
    struct Notice;
    void Queue(void (*job)(void* notice), bool responded, bool changed, int32_t responseCode);
    static void UpdatedJob(void* notice);
    static void CompletedJob(void* notice);

    const AnalyticsConfigValue* m_Section = nullptr;
    core::string m_SectionName;
    RemoteSettingsCalls m_Calls;
    bool m_SkipRequests;
    AnalyticsConfigStore* m_Store = nullptr;
    bool m_StoreResponded = false;
};
