/*
 * Gives scripts their analytics calls: checks the arguments, makes sure analytics is initialised
 * and passes the data to the engine through internal calls. Bad arguments raise an exception,
 * while the engine's own answers come back as result codes. A custom event goes out either as a
 * bare name or as a CustomEventData object filled from a dictionary. RegisterAnalytics makes the
 * class and its result codes known to the script runtime.
 */
#include "Scripts/Engine/Analytics/Analytics.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/EnumNames.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Analytics/AnalyticsTexts.h"
#include "Scripts/Engine/Analytics/CustomEventData.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine::Analytics
{
namespace
{
using Tarnix::String;

Tarnix::InternalCallSite<bool()> s_IsInitialized("TrelmEngine.Analytics.Analytics::IsInitialized()");
// The text spells out the script-side parameter types, so it has to change together with the C++
// signature. Result codes cross as int32_t and become the enum in the wrappers below.
Tarnix::InternalCallSite<int32_t(String*, double, String*, String*, String*, bool)> s_Transaction(
    "TrelmEngine.Analytics.Analytics::Transaction(System.String,System.Double,System.String,System.String,System.String,System.Boolean)");
Tarnix::InternalCallSite<int32_t(String*)> s_SendCustomEventName("TrelmEngine.Analytics.Analytics::SendCustomEventName(System.String)");
Tarnix::InternalCallSite<int32_t(CustomEventData*)> s_SendCustomEvent(
    "TrelmEngine.Analytics.Analytics::SendCustomEvent(TrelmEngine.Analytics.CustomEventData)");

bool IsMissingText(String* text)
{
    // Only null and zero length count as missing: a single space passes.
    return text == nullptr || text->GetLength() == 0;
}

String* EmptyIfNull(String* text)
{
    // The receipt and signature are optional for callers, but the internal call is given an empty
    // string rather than null.
    return text != nullptr ? text : String::Empty();
}
} // namespace

AnalyticsResultCode Analytics::Transaction(String* productId, Tarnix::Decimal amount, String* currency, String* receiptPurchaseData,
                                           String* signature, bool usingIAPService)
{
    // Arguments are checked before the state, so a missing product id raises even when analytics
    // is not initialised.
    if (IsMissingText(productId))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), AnalyticsTexts::kProductIdRequired);
    if (IsMissingText(currency))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), AnalyticsTexts::kCurrencyRequired);
    if (!IsInitialized())
        return AnalyticsResultCode::NotInitialized;
    // The internal call takes a double, which holds about 15 to 17 significant digits against a
    // decimal's 28, so very long amounts are rounded.
    return SendTransaction(productId, Tarnix::Decimal::ToDouble(amount), currency, EmptyIfNull(receiptPurchaseData), EmptyIfNull(signature),
                           usingIAPService);
}

AnalyticsResultCode Analytics::ReportCustomEvent(String* customEventName, Tarnix::Dictionary<String*, Tarnix::Object*>* eventData)
{
    if (IsMissingText(customEventName))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), AnalyticsTexts::kEventNameRequired);
    if (!IsInitialized())
        return AnalyticsResultCode::NotInitialized;
    // Only a null dictionary takes this short way. An empty one still goes through a
    // CustomEventData.
    if (eventData == nullptr)
        return SendCustomEventName(customEventName);
    // A refused entry raises out of here; the event is then left to its finaliser.
    CustomEventData* event = CustomEventData::New(customEventName);
    event->AddFromDictionary(eventData);
    // The result is held until after Dispose, because the event's data has to stay alive while it
    // is being sent.
    const AnalyticsResultCode result = SendCustomEvent(event);
    event->Dispose();
    return result;
}

bool Analytics::IsInitialized()
{
    return s_IsInitialized();
}

AnalyticsResultCode Analytics::SendTransaction(String* productId, double amount, String* currency, String* receiptPurchaseData,
                                               String* signature, bool usingIAPService)
{
    // A plain cast with no range check: a number outside the enum would reach the caller
    // unchanged.
    return AnalyticsResultCode(s_Transaction(productId, amount, currency, receiptPurchaseData, signature, usingIAPService));
}

AnalyticsResultCode Analytics::SendCustomEventName(String* customEventName)
{
    return AnalyticsResultCode(s_SendCustomEventName(customEventName));
}

AnalyticsResultCode Analytics::SendCustomEvent(CustomEventData* eventData)
{
    return AnalyticsResultCode(s_SendCustomEvent(eventData));
}

void RegisterAnalytics(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const kNamespace = "TrelmEngine.Analytics";
    const Class* result = ClassBuilder<AnalyticsResultCode>(module, kNamespace, "AnalyticsResultCode").Get();
    // Names and numbers are written out by hand, so they must be kept in step with
    // AnalyticsResultCode. An engine answer of 3, for example, shows in scripts as TooManyItems.
    RegisterEnumNames(result, {{"Ok", 0}, {"NotInitialized", 1}, {"AnalyticsDisabled", 2}, {"TooManyItems", 3}, {"SizeLimitReached", 4},
                               {"TooManyRequests", 5}, {"InvalidData", 6}});
    ClassBuilder<ContinuousEventClass>(module, kNamespace, "ContinuousEvent", TypeAttributes::Public);
    // The private Transaction is the internal call; the public one takes the decimal amount.
    ClassBuilder<Analytics>(module, kNamespace, "Analytics", kStaticClass)
        .Method("Transaction", &Analytics::Transaction)
        .Method("ReportCustomEvent", &Analytics::ReportCustomEvent)
        .Method("IsInitialized", &Analytics::IsInitialized, kInternal)
        .Method("Transaction", &Analytics::SendTransaction, kInternal)
        .Method("SendCustomEventName", &Analytics::SendCustomEventName, kInternal)
        .Method("SendCustomEvent", &Analytics::SendCustomEvent, kInternal);
}
} // namespace TrelmEngine::Analytics
