#pragma once
// What the dispatcher uploads by: the body kind, the request limits, expiry, the back-to-back
// limit and its pause, the body's key names, the two end points and the retry waits.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ConfigValue;

struct DispatchConfig
{
    uint32_t bodyKind = 1;               // 1: a JSON object body; 2: one line per event
    uint32_t kilobytesPerRequest = 1;    // "max_kbytes_in_group": units of 1,024 bytes, 0 none
    uint32_t eventsPerRequest = 1;       // "max_num_in_group": 0 means 1
    uint32_t expirySeconds = 2592000;    // "archived_session_expiry_time_in_sec": 0 never
    uint32_t continuousRequestLimit = 20; // "max_continuous_request": 0 no pause
    uint32_t continuousPauseSeconds = 60; // "max_continuous_request_timeout_in_sec": 0 no pause
    core::string headerKey{"header"};
    core::string commonKey{"common"};
    core::string eventsKey{"events"};
    core::string objectBodyUrl;          // kind 1: "events_end_point", else the core's events address
    core::string lineBodyUrl;            // kind 2: "events_new_end_point", else the core's new address
    dynamic_array<int32_t> retryWaits;   // seconds, "dispatch_retry_in_sec"; the last repeats

    // The document's numbers, end points (or the fallbacks when empty) and retry waits.
    void ApplyConfig(const ConfigValue& config, const core::string& eventUrl, const core::string& newEventUrl);
};
