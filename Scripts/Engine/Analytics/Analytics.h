#pragma once
// TrelmEngine.Analytics.Analytics: purchases and custom events reported by scripts to the
// analytics service. The arguments are checked here (ArgumentException); while the service is
// not initialised every report answers NotInitialized and sends nothing; otherwise the
// service's own answer comes back unchanged. Main thread.
#include "Platform/Tarnix/Decimal.h"
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
template<class K, class V> class Dictionary;
}

namespace TrelmEngine::Analytics
{
class CustomEventData;

// The analytics operations' answer: 0 success, 1 (given here) analytics not initialised; the
// others are the service's refusals.
enum class AnalyticsResultCode : int32_t
{
    Ok = 0,
    NotInitialized = 1,
    AnalyticsDisabled = 2,
    TooManyItems = 3,
    SizeLimitReached = 4,
    TooManyRequests = 5,
    InvalidData = 6,
};
TARNIX_ENUM(AnalyticsResultCode)

class Analytics : public Tarnix::Object
{
    TARNIX_CLASS(Analytics, Tarnix::Object)
public:
    // A null or empty product id or currency raises ArgumentException; a null receipt or
    // signature is sent as empty; the amount goes as the decimal type's double.
    static AnalyticsResultCode Transaction(Tarnix::String* productId, Tarnix::Decimal amount, Tarnix::String* currency,
                                           Tarnix::String* receiptPurchaseData, Tarnix::String* signature, bool usingIAPService);
    // A null or empty name raises ArgumentException. Without parameters (null) the event has the
    // name only; otherwise each entry is added as CustomEventData::AddFromDictionary adds it, and
    // an entry it refuses raises before anything is sent.
    static AnalyticsResultCode ReportCustomEvent(Tarnix::String* customEventName, Tarnix::Dictionary<Tarnix::String*, Tarnix::Object*>* eventData);

    // The internal calls.
    static bool IsInitialized();
    static AnalyticsResultCode SendTransaction(Tarnix::String* productId, double amount, Tarnix::String* currency,
                                               Tarnix::String* receiptPurchaseData, Tarnix::String* signature, bool usingIAPService);
    static AnalyticsResultCode SendCustomEventName(Tarnix::String* customEventName);
    static AnalyticsResultCode SendCustomEvent(CustomEventData* eventData);
};

// TrelmEngine.Analytics.ContinuousEvent, the class the engine's analytics table names; no script
// here uses its members. (Its C++ name keeps clear of the native continuous events.)
class ContinuousEventClass : public Tarnix::Object
{
    TARNIX_CLASS(ContinuousEventClass, Tarnix::Object)
};

void RegisterAnalytics(Tarnix::Image* module);
} // namespace TrelmEngine::Analytics
