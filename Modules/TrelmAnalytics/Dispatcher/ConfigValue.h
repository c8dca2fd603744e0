#pragma once
// The analytics configuration document's records, read with the JSON reader: a key the document
// leaves out keeps its field's value, so the defaults below hold for every absent key.
//   ConfigValue ("connect"): the switch, the end points, tracking, the protocol version, the
//   "appRunning" intervals, the session and grouping numbers and the per-event limits.
//   RemoteAnalyticsConfig ("analytics"): the switch and the custom and standard event limits.
// Lists of seconds keep at most their first 20 non-zero entries, and a list without one leaves
// the old list. Maps of limits read as an object (a later duplicate wins), as an array of
// {"first", "second"} pairs (the first occurrence wins) or as null (emptied); another kind logs
// "Unexpected node type." and keeps the map.
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsNameLess.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class JSONRead;

struct EventDataConfig
{
    core::string collector_name;
    core::string histogram_thresholds;
    float interval = 0.0f;
    float period = 0.0f;
    bool custom = false;

    static const char* GetTypeString() { return "EventDataConfig"; }
    void Transfer(JSONRead& transfer);
};

// Also the content of a LimitEventConfig.
struct NamedLimitEventConfig
{
    bool enabled = true;
    uint32_t limits = 100;
    uint32_t max_event_per_hour = 100;
    uint32_t max_num_of_items = 10;
    uint32_t max_total_items_size = 500;
    EventDataConfig continuous_event_config;

    static const char* GetTypeString() { return "NamedLimitEventConfig"; }
    void Transfer(JSONRead& transfer);
};

using LimitEventConfig = NamedLimitEventConfig;
using NamedLimitEventConfigMap = std::map<core::string, NamedLimitEventConfig, AnalyticsNameLess>;

struct EventsConfig
{
    NamedLimitEventConfigMap limits;

    static const char* GetTypeString() { return "EventsConfig"; }
    void Transfer(JSONRead& transfer);
};

struct GroupingConfig
{
    uint32_t max_num_in_queue = 300;
    uint32_t max_num_in_group = 30;
    uint32_t max_kbytes_in_group = 300;
    uint32_t max_timeout_in_sec = 300;
    uint32_t archived_session_expiry_time_in_sec = 2592000;
    uint32_t max_continuous_request = 20;
    uint32_t max_continuous_request_timeout_in_sec = 60;

    static const char* GetTypeString() { return "GroupingConfig"; }
    void Transfer(JSONRead& transfer);
};

struct SessionConfig
{
    SessionConfig();

    int32_t resume_timeout_in_sec = 1800; // a 0 in the document keeps the value
    dynamic_array<int32_t> dispatch_retry_in_sec;
    GroupingConfig grouping;

    static const char* GetTypeString() { return "SessionConfig"; }
    void Transfer(JSONRead& transfer);
};

struct ConfigValue
{
    ConfigValue();

    bool enabled = true;
    core::string events_end_point;
    core::string events_new_end_point;
    core::string config_end_point;
    bool limit_user_tracking = false;
    bool player_opted_out = false; // kept; nothing acts on it
    int32_t protocol_version = -1;
    dynamic_array<int32_t> app_running_timeout_in_sec;
    SessionConfig session;
    EventsConfig events;

    static const char* GetTypeString() { return "ConfigValue"; }
    void Transfer(JSONRead& transfer);
};

struct RemoteEventsConfig
{
    LimitEventConfig custom_event;
    NamedLimitEventConfigMap custom_limits;
    NamedLimitEventConfigMap limits;

    static const char* GetTypeString() { return "EventsConfig"; }
    void Transfer(JSONRead& transfer);
};

// The "analytics" section (its type name is also "ConfigValue").
struct RemoteAnalyticsConfig
{
    bool enabled = true;
    RemoteEventsConfig events;

    static const char* GetTypeString() { return "ConfigValue"; }
    void Transfer(JSONRead& transfer);
};

// The list rule: the first 20 entries of source, zeros skipped, replace target from its first
// non-zero entry on; with none, target stays.
void ApplyConfigSecondsList(const dynamic_array<int32_t>& source, dynamic_array<int32_t>& target);
