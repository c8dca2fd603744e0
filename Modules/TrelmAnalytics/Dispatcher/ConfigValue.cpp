/*
 * Reads the analytics configuration records from JSON and hands the numbers that dispatching needs
 * to a DispatchConfig. A parent's Transfer names its nested records to the reader, so one call on
 * the outermost record fills the whole tree. The constructors fill the two lists of seconds
 * beforehand, since the list rule falls back on whatever the target already holds. ApplyConfig
 * belongs after the read: it takes the record as it stands and picks a fallback address for an end
 * point that is still empty.
 */
#include "Modules/TrelmAnalytics/Dispatcher/ConfigValue.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchConfig.h"

#include <algorithm>

namespace
{
    constexpr size_t kMostListEntries = 20;

    // A list member read by the list rule: absent or without a non-zero entry, list stays.
    void TransferSecondsList(JSONRead& transfer, dynamic_array<int32_t>& list, const char* name)
    {
        // Read into a list of its own first: whether the old entries must go is known only after a
        // non-zero entry has been found.
        dynamic_array<int32_t> read(kMemTempAlloc);
        transfer.Transfer(read, name);
        ApplyConfigSecondsList(read, list);
    }
}

void ApplyConfigSecondsList(const dynamic_array<int32_t>& source, dynamic_array<int32_t>& target)
{
    // The limit counts entries looked at, not entries kept: with twenty zeros and then a 9, the 9
    // is never reached and target stays.
    const size_t count = std::min(source.size(), kMostListEntries);
    bool replaced = false;
    for (size_t i = 0; i < count; ++i)
    {
        // Only zero is skipped; a negative number is kept like any other.
        if (source[i] == 0)
            continue;
        if (!replaced)
        {
            // Clearing waits for the first non-zero entry. For [0, 5, 0, 7] the pass at index 1
            // clears and adds 5, and index 3 adds 7, giving {5, 7}. Source and target must be
            // different lists, as clearing would empty the source too.
            target.clear();
            replaced = true;
        }
        target.push_back(source[i]);
    }
}

void EventDataConfig::Transfer(JSONRead& transfer)
{
    transfer.Transfer(collector_name, "collector_name");
    transfer.Transfer(histogram_thresholds, "histogram_thresholds");
    transfer.Transfer(interval, "interval");
    transfer.Transfer(period, "period");
    transfer.Transfer(custom, "custom");
}

void NamedLimitEventConfig::Transfer(JSONRead& transfer)
{
    transfer.Transfer(enabled, "enabled");
    transfer.Transfer(limits, "limits");
    transfer.Transfer(max_event_per_hour, "max_event_per_hour");
    transfer.Transfer(max_num_of_items, "max_num_of_items");
    transfer.Transfer(max_total_items_size, "max_total_items_size");
    transfer.Transfer(continuous_event_config, "continuous_event_config");
}

void EventsConfig::Transfer(JSONRead& transfer)
{
    transfer.TransferKeyedMap(limits, "limits", true);
}

void GroupingConfig::Transfer(JSONRead& transfer)
{
    transfer.Transfer(max_num_in_queue, "max_num_in_queue");
    transfer.Transfer(max_num_in_group, "max_num_in_group");
    transfer.Transfer(max_kbytes_in_group, "max_kbytes_in_group");
    transfer.Transfer(max_timeout_in_sec, "max_timeout_in_sec");
    transfer.Transfer(archived_session_expiry_time_in_sec, "archived_session_expiry_time_in_sec");
    transfer.Transfer(max_continuous_request, "max_continuous_request");
    transfer.Transfer(max_continuous_request_timeout_in_sec, "max_continuous_request_timeout_in_sec");
}

SessionConfig::SessionConfig()
    : dispatch_retry_in_sec(kMemCloudService)
{
    // These stay in force until a document brings a list with a non-zero entry among its first
    // twenty.
    for (int32_t seconds : {1, 2, 30, 60, 120, 300})
        dispatch_retry_in_sec.push_back(seconds);
}

void SessionConfig::Transfer(JSONRead& transfer)
{
    // Goes through a local so that a 0 in the document cannot overwrite the current window. The
    // question whether the field was read concerns the latest Transfer, so it has to come before
    // the next one.
    int32_t resume = 0;
    transfer.Transfer(resume, "resume_timeout_in_sec");
    if (transfer.DidReadLastField() && resume != 0)
        resume_timeout_in_sec = resume;
    TransferSecondsList(transfer, dispatch_retry_in_sec, "dispatch_retry_in_sec");
    transfer.Transfer(grouping, "grouping");
}

ConfigValue::ConfigValue()
    : events_end_point(kMemCloudService)
    , events_new_end_point(kMemCloudService)
    , config_end_point(kMemCloudService)
    , app_running_timeout_in_sec(kMemCloudService)
{
    for (int32_t seconds : {60, 120, 120, 300, 600, 900})
        app_running_timeout_in_sec.push_back(seconds);
}

void ConfigValue::Transfer(JSONRead& transfer)
{
    transfer.Transfer(enabled, "enabled");
    transfer.Transfer(events_end_point, "events_end_point");
    transfer.Transfer(events_new_end_point, "events_new_end_point");
    transfer.Transfer(config_end_point, "config_end_point");
    transfer.Transfer(limit_user_tracking, "limit_user_tracking");
    transfer.Transfer(player_opted_out, "player_opted_out");
    transfer.Transfer(protocol_version, "protocol_version");
    TransferSecondsList(transfer, app_running_timeout_in_sec, "app_running_timeout_in_sec");
    transfer.Transfer(session, "session");
    transfer.Transfer(events, "events");
}

void RemoteEventsConfig::Transfer(JSONRead& transfer)
{
    transfer.Transfer(custom_event, "custom_event");
    transfer.TransferKeyedMap(custom_limits, "custom_limits", true);
    transfer.TransferKeyedMap(limits, "limits", true);
}

void RemoteAnalyticsConfig::Transfer(JSONRead& transfer)
{
    transfer.Transfer(enabled, "enabled");
    transfer.Transfer(events, "events");
}

// Sets the request limits, addresses and waits; other members of the dispatch record are left
// alone. Zeros pass through unchanged, so a max_num_in_group of 0 arrives as eventsPerRequest 0.
void DispatchConfig::ApplyConfig(const ConfigValue& config, const core::string& eventUrl, const core::string& newEventUrl)
{
    const GroupingConfig& grouping = config.session.grouping;
    kilobytesPerRequest = grouping.max_kbytes_in_group;
    eventsPerRequest = grouping.max_num_in_group;
    expirySeconds = grouping.archived_session_expiry_time_in_sec;
    continuousRequestLimit = grouping.max_continuous_request;
    continuousPauseSeconds = grouping.max_continuous_request_timeout_in_sec;
    // The document's address wins and the caller's is used when it is empty. The two end points
    // are decided separately, so one may come from the document and the other from the caller.
    objectBodyUrl = config.events_end_point.empty() ? eventUrl : config.events_end_point;
    lineBodyUrl = config.events_new_end_point.empty() ? newEventUrl : config.events_new_end_point;
    retryWaits = config.session.dispatch_retry_in_sec;
}
