#pragma once
// The shared holder of the server's analytics configuration: the last applied text's values by
// section, the modules' callbacks per section, the callbacks run before every configuration
// request and when a configuration is ready. A text is applied only when its 128-bit hash
// differs from the last one's; the ready callbacks run either way. Reference-counted (atomic);
// the value map is read and replaced under the store's mutex.
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsNameLess.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class JSONRead;

// One value of a parsed configuration.
struct AnalyticsConfigValue
{
    enum Kind : int32_t
    {
        kNull = 0,
        kInt32 = 1,
        kInt64 = 2,
        kUInt64 = 3,
        kDouble = 4,
        kBool = 5,
        kString = 6,
        kArray = 7,
        kObject = 8,
    };
    Kind kind = kNull;
    int64_t integer = 0;      // kinds 1 and 2
    uint64_t unsignedValue = 0; // kind 3
    double number = 0.0;      // kind 4
    bool boolean = false;     // kind 5
    core::string text;        // kind 6
    std::vector<AnalyticsConfigValue> elements;                              // kind 7
    std::map<core::string, AnalyticsConfigValue, AnalyticsNameLess> members; // kind 8; a later duplicate wins

    // Kind 8's member of that name, null when absent.
    const AnalyticsConfigValue* Find(const char* key) const;
};

class AnalyticsConfigStore
{
public:
    // (section key, the reader at the document's root, responded, the section is in the text)
    using SectionCallbacks = CallbackArray<const core::string&, JSONRead&, bool, bool>;
    using RequestCallbacks = CallbackArray<>;
    // (responded, changed, response code)
    using ReadyCallbacks = CallbackArray<bool, bool, int32_t>;

    // One reference, the creator's (made with TRELM_NEW under the cloud-service label; Release,
    // not the destructor, ends it).
    AnalyticsConfigStore();
    ~AnalyticsConfigStore() = default;
    AnalyticsConfigStore(const AnalyticsConfigStore&) = delete;
    AnalyticsConfigStore& operator=(const AnalyticsConfigStore&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last one destroys the store.
    void Release();

    // Created empty on first use.
    SectionCallbacks& GetSectionCallbacks(const char* key);
    RequestCallbacks& GetBeforeRequestCallbacks() { return m_BeforeRequest; }
    ReadyCallbacks& GetReadyCallbacks() { return m_Ready; }

    // With success and a text whose hash is new: the values replaced and every section's
    // callbacks told; then the ready callbacks with changed telling whether that happened.
    void ApplyText(const core::string& text, bool responded, bool success, int32_t responseCode);
    // The next text is applied even when unchanged.
    void ForgetHash();

    // The section's value when it is an object, else null. Under GetMutex().
    const AnalyticsConfigValue* FindObject(const char* key) const;
    std::recursive_mutex& GetMutex() { return m_Mutex; }
    // The responded flag the last changed text was applied with.
    bool GetResponded() const { return m_Responded; }
    int32_t GetLastResponseCode() const { return m_LastResponseCode; }

private:
    std::map<core::string, std::unique_ptr<SectionCallbacks>, AnalyticsNameLess> m_Sections;
    RequestCallbacks m_BeforeRequest;
    ReadyCallbacks m_Ready;
    uint64_t m_Hash[2] = {0, 0};
    bool m_HasHash = false;
    AnalyticsConfigValue m_Values; // the document's root object
    std::atomic<int32_t> m_RefCount{1};
    mutable std::recursive_mutex m_Mutex;
    bool m_Responded = false;
    int32_t m_LastResponseCode = 0;
};
