/*
 * Turns script calls into analytics events and answers each with a result code. Every call first
 * looks for the core, and nothing is queued unless GetScriptCallStatus answers kScriptOk. A
 * purchase learns from the queue whether the limit dropped it, while a custom event has its limits
 * checked before it is queued.
 */
#include "Modules/TrelmAnalytics/Public/AnalyticsScriptCalls.h"

#include "Modules/TrelmAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/TrelmAnalytics/CoreStats/TrelmAnalytics.h"
#include "Modules/TrelmAnalytics/Public/Events/TransactionEvent.h"
#include "Modules/TrelmAnalytics/Public/Events/UserCustomEvent.h"

using namespace TrelmEngine::Analytics;

namespace Analytics
{
    int32_t Transaction(const char* productId, const char* currency, const char* receiptData, const char* signature, bool usesPurchaseService,
                        double amount)
    {
        TrelmAnalytics* core = GetTrelmAnalytics();
        if (core == nullptr)
            return kScriptNotInitialized;
        // Comes before the argument checks, so a bad product on a core that is not ready gets the
        // core's status, not kScriptInvalidData.
        const int32_t status = core->GetScriptCallStatus();
        if (status != kScriptOk)
            return status;
        if (productId == nullptr || productId[0] == '\0' || currency == nullptr || currency[0] == '\0')
            return kScriptInvalidData;
        // Each call gets a new random id, so two calls with the same purchase make two distinct
        // events. The receipt and signature are passed on unchecked.
        TransactionEvent event(productId, amount, currency, AnalyticsSessionService::NewRandomId(), usesPurchaseService, receiptData, signature);
        // A script is told when its purchase was thrown away by the limit, not that it went.
        const QueueOutcome outcome = core->QueueEventOutcome(event, "analytics", core->GetProtocolVersion(), false, false);
        // Only a drop by the limit is reported; any other outcome answers kScriptOk.
        return outcome == QueueOutcome::kDroppedByLimit ? kScriptHourlyLimitReached : kScriptOk;
    }

    int32_t SendCustomEventName(const char* name)
    {
        TrelmAnalytics* core = GetTrelmAnalytics();
        if (core == nullptr)
            return kScriptNotInitialized;
        const int32_t status = core->GetScriptCallStatus();
        if (status != kScriptOk)
            return status;
        UserCustomEvent event(name);
        // Goes through the same limits as an event with parameters; the core and its status are
        // simply checked a second time there.
        return SendCustomEvent(&event);
    }

    int32_t SendCustomEvent(UserCustomEvent* event)
    {
        TrelmAnalytics* core = GetTrelmAnalytics();
        if (core == nullptr)
            return kScriptNotInitialized;
        // Unlike in Transaction, this precedes the status check, so a null event gets
        // kScriptInvalidData whatever the status is.
        if (event == nullptr)
            return kScriptInvalidData;
        const int32_t status = core->GetScriptCallStatus();
        if (status != kScriptOk)
            return status;
        // Has to run before queueing: an event over its limit returns here and never reaches the
        // queue.
        const int32_t limit = core->CheckCustomEventLimits(*event);
        if (limit != kScriptOk)
            return limit;
        core->QueueEvent(*event, "analytics", core->GetProtocolVersion(), false, true);
        return kScriptOk;
    }
}
