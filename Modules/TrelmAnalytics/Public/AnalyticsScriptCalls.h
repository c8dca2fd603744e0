#pragma once
// What the script API's analytics calls do (the binding layer converts the arguments): each
// answers a ScriptCallResult code, 1 while the module's core does not exist.
#include <cstdint>

namespace TrelmEngine::Analytics
{
    class UserCustomEvent;
}

namespace Analytics
{
    // A purchase: 6 for an empty product or currency, 5 when the hourly limit dropped it, 0
    // once queued.
    int32_t Transaction(const char* productId, const char* currency, const char* receiptData, const char* signature, bool usesPurchaseService,
                        double amount);
    // A custom event without parameters.
    int32_t SendCustomEventName(const char* name);
    // The custom limits of its name apply; 6 without an event.
    int32_t SendCustomEvent(TrelmEngine::Analytics::UserCustomEvent* event);
}
