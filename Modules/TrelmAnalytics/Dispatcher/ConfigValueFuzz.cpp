// libFuzzer target: hostile configuration documents read into both analytics sections, the
// dispatch record and the configuration store's value tree (deep nesting, huge arrays, wrong
// types, every map form). Whatever the text,
// the seconds lists hold at most 20 non-zero entries and the reads end. Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/TrelmAnalytics/CoreStats/AnalyticsConfigStore.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Modules/TrelmAnalytics/Dispatcher/ConfigValue.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchConfig.h"

#include <cstdint>
#include <string>

namespace
{
    void CheckList(const dynamic_array<int32_t>& list)
    {
        if (list.empty() || list.size() > 20)
            __builtin_trap();
        for (int32_t value : list)
            if (value == 0)
                __builtin_trap();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    JSONRead reader(text.c_str(), 0, kMemTempAlloc);
    ConfigValue config;
    reader.Transfer(config, "connect");
    config.Transfer(reader);
    RemoteAnalyticsConfig remote;
    reader.Transfer(remote, "analytics");
    CheckList(config.app_running_timeout_in_sec);
    CheckList(config.session.dispatch_retry_in_sec);
    DispatchConfig dispatch;
    dispatch.ApplyConfig(config, core::string(), core::string());
    for (const auto& [name, entry] : remote.events.limits)
        (void)entry.continuous_event_config.collector_name.size();
    AnalyticsConfigStore* store = TRELM_NEW(AnalyticsConfigStore, kMemCloudService)();
    store->ApplyText(core::string(text.c_str(), text.size()), true, true, 200);
    (void)store->FindObject("prefs");
    store->Release();
    return 0;
}
