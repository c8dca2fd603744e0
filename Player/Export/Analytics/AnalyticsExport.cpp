/*
 * Connects the script-side signatures for custom events, remote configuration, analytics sends and
 * advertising settings to native functions, gathered in one constant table. The typed event adds
 * share one path: the script object yields its native event, the key becomes native text, and a
 * small lambda hands key and value to the matching add. The sends convert their script strings and
 * return the core's integer answer unchanged. An event is created here, held by the script object
 * and freed by its destroy call, so adds and sends belong between those two. The advertising
 * getters keep no state and fetch the settings record anew on every call.
 */
#include "Player/Export/Analytics/AnalyticsExport.h"

#include "Modules/TrelmAnalytics/CoreStats/TrelmAnalytics.h"
#include "Modules/TrelmAnalytics/Public/AnalyticsScriptCalls.h"
#include "Modules/TrelmAnalytics/Public/Events/UserCustomEvent.h"
#include "Modules/TrelmAnalytics/Public/RemoteConfigSettings.h"
#include "Modules/TrelmConnect/TrelmAds/TrelmAdsSettings.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"

#include <cstdint>

using Marshalling::ScriptingBool;
using Marshalling::StringArgument;
using TrelmEngine::Analytics::RemoteConfigSettings;
using TrelmEngine::Analytics::UserCustomEvent;

namespace AnalyticsCalls
{
    // Raises a script exception instead of returning when the object is null or holds a zero
    // pointer, so callers can use the reference without a check of their own.
    UserCustomEvent& EventOf(ScriptingObjectPtr self)
    {
        return *static_cast<UserCustomEvent*>(Marshalling::GetHandleBackedPtrOrRaise(self));
    }

    // The event first: a released one refuses the call before its arguments are read. A null
    // key (never passed by the script API) adds nothing.
    template<class Add>
    ScriptingBool AddParameter(ScriptingObjectPtr self, ScriptingStringPtr key, Add add)
    {
        UserCustomEvent& event = EventOf(self);
        StringArgument name(key);
        if (name.IsNull())
            return 0;
        // A 0 from the event, for example for a key it already holds, looks to the script the same
        // as the 0 for a null key. The text behind the pointer belongs to this call, so add must
        // use it before returning and not keep it.
        return add(event, name.ToCoreString().c_str()) ? 1 : 0;
    }

    // The script object comes first because the signature lists it, but it is not used here. The
    // new event goes back as a raw pointer that the caller has to store in that object, where
    // EventOf later finds it, and hand to Internal_Destroy in the end.
    void* Bind_CustomEventData_Internal_Create(ScriptingObjectPtr, ScriptingStringPtr name)
    {
        StringArgument text(name);
        return UserCustomEvent::Create(text.ToCoreString().c_str());
    }

    // Takes the raw pointer, not the script object, so it cannot clear the object's own field. The
    // caller must zero that field afterwards, or a later add would reach freed memory. A zero
    // pointer is ignored.
    void Bind_CustomEventData_Internal_Destroy(void* event)
    {
        UserCustomEvent::Destroy(static_cast<UserCustomEvent*>(event));
    }

    // The value is converted inside the lambda, so only after the event and the key have been
    // accepted. A null value is still added, as an empty text; only a null key stops the add.
    ScriptingBool Bind_CustomEventData_AddString(ScriptingObjectPtr self, ScriptingStringPtr key, ScriptingStringPtr value)
    {
        return AddParameter(self, key, [value](UserCustomEvent& event, const char* name) {
            StringArgument text(value);
            return event.AddString(name, text.ToCoreString().c_str());
        });
    }

    // Each integer width and sign has its own binding, so the value reaches the event in the type
    // the script gave it.
    ScriptingBool Bind_CustomEventData_AddInt32(ScriptingObjectPtr self, ScriptingStringPtr key, int32_t value)
    {
        return AddParameter(self, key, [value](UserCustomEvent& event, const char* name) { return event.AddInt32(name, value); });
    }

    // Unsigned values need this separate path: 4000000000 does not fit an int32_t and would turn
    // negative through AddInt32.
    ScriptingBool Bind_CustomEventData_AddUInt32(ScriptingObjectPtr self, ScriptingStringPtr key, uint32_t value)
    {
        return AddParameter(self, key, [value](UserCustomEvent& event, const char* name) { return event.AddUInt32(name, value); });
    }

    ScriptingBool Bind_CustomEventData_AddInt64(ScriptingObjectPtr self, ScriptingStringPtr key, int64_t value)
    {
        return AddParameter(self, key, [value](UserCustomEvent& event, const char* name) { return event.AddInt64(name, value); });
    }

    // Keeps the full unsigned range: 18446744073709551615 passed through the signed 64-bit add
    // would be stored as -1.
    ScriptingBool Bind_CustomEventData_AddUInt64(ScriptingObjectPtr self, ScriptingStringPtr key, uint64_t value)
    {
        return AddParameter(self, key, [value](UserCustomEvent& event, const char* name) { return event.AddUInt64(name, value); });
    }

    ScriptingBool Bind_CustomEventData_AddBool(ScriptingObjectPtr self, ScriptingStringPtr key, ScriptingBool value)
    {
        // A script bool arrives as a byte that may hold more than 0 or 1. It is reduced to a real
        // bool before the capture, so a 7 is stored as true.
        const bool flag = Marshalling::BoolArgument(value);
        return AddParameter(self, key, [flag](UserCustomEvent& event, const char* name) { return event.AddBool(name, flag); });
    }

    ScriptingBool Bind_CustomEventData_AddDouble(ScriptingObjectPtr self, ScriptingStringPtr key, double value)
    {
        return AddParameter(self, key, [value](UserCustomEvent& event, const char* name) { return event.AddDouble(name, value); });
    }

    // Frees settings that were created elsewhere. Zero is ignored, and the caller must not use the
    // pointer again.
    void Bind_RemoteConfigSettings_Internal_Destroy(void* settings)
    {
        RemoteConfigSettings::Destroy(static_cast<RemoteConfigSettings*>(settings));
    }

    // Only asks whether the core object exists. While this answers 0, the send calls answer 1.
    ScriptingBool Bind_Analytics_IsInitialized()
    {
        return TrelmEngine::Analytics::GetTrelmAnalytics() != nullptr ? 1 : 0;
    }

    // Null texts are empty: the core refuses an empty product or currency with 6.
    int32_t Bind_Analytics_Transaction(ScriptingStringPtr productId, double amount, ScriptingStringPtr currency,
                                       ScriptingStringPtr receiptPurchaseData, ScriptingStringPtr signature, ScriptingBool usingIAPService)
    {
        StringArgument product(productId);
        StringArgument money(currency);
        StringArgument receipt(receiptPurchaseData);
        StringArgument signatureText(signature);
        // The amount moves from second place in the script signature to last in the core's call,
        // while the other arguments keep their order. The answer is 0 when the transaction is
        // accepted, 1 without a core and 6 for an empty product or currency.
        return Analytics::Transaction(product.ToCoreString().c_str(), money.ToCoreString().c_str(), receipt.ToCoreString().c_str(),
                                      signatureText.ToCoreString().c_str(), Marshalling::BoolArgument(usingIAPService), amount);
    }

    // Sends an event that has a name and no parameters, so the script needs no event object for
    // it.
    int32_t Bind_Analytics_SendCustomEventName(ScriptingStringPtr customEventName)
    {
        StringArgument name(customEventName);
        return Analytics::SendCustomEventName(name.ToCoreString().c_str());
    }

    // A null event object gives a null event: the core answers 6.
    int32_t Bind_Analytics_SendCustomEvent(ScriptingObjectPtr eventData)
    {
        // Uses the lookup that does not raise, unlike the adds: a released event becomes an error
        // code here and an exception there. The event is not destroyed by sending, so its owner
        // still has to free it.
        return Analytics::SendCustomEvent(static_cast<UserCustomEvent*>(Marshalling::GetHandleBackedPtr(eventData)));
    }

    // Before the settings are loaded there is no advertising record: every switch reads off and
    // the game id is empty.
    ScriptingBool Bind_TrelmAdsSettings_get_enabled()
    {
        // Fetched on each call and not cached, because the settings can be replaced or removed
        // between calls. The null test must stay in front of the field read.
        const TrelmAdsSettings* ads = GetTrelmAdsSettings();
        return ads != nullptr && ads->m_Enabled ? 1 : 0;
    }

    ScriptingBool Bind_TrelmAdsSettings_get_initializeOnStartup()
    {
        const TrelmAdsSettings* ads = GetTrelmAdsSettings();
        return ads != nullptr && ads->m_InitializeOnStartup ? 1 : 0;
    }

    ScriptingBool Bind_TrelmAdsSettings_get_testMode()
    {
        const TrelmAdsSettings* ads = GetTrelmAdsSettings();
        return ads != nullptr && ads->m_TestMode ? 1 : 0;
    }

    ScriptingStringPtr Bind_TrelmAdsSettings_GetGameId(int32_t platform)
    {
        const TrelmAdsSettings* ads = GetTrelmAdsSettings();
        // The id is turned into a script string within this one expression, so the native text
        // does not have to outlive it.
        return Marshalling::StringResult(ads != nullptr ? ads->GetGameId(platform).c_str() : "");
    }

// Adjacent string literals are joined at compile time, so TRELM_ADS("get_testMode()") becomes
// "TrelmEngine.Advertisements.TrelmAdsSettings::get_testMode()". The prefixes are dropped again
// right after the table.
#define TRELM_EVENT(signature) "TrelmEngine.Analytics.CustomEventData::" signature
#define TRELM_ANALYTICS(signature) "TrelmEngine.Analytics.Analytics::" signature
#define TRELM_ADS(signature) "TrelmEngine.Advertisements.TrelmAdsSettings::" signature
    // The text is the key a call is resolved by, and the compiler does not compare it with the
    // function beside it, so change both together. Instance methods leave the object out of the
    // text but receive it first: AddInt32(System.String,System.Int32) pairs with (self, key,
    // int32_t). The static Internal_Create names the object as an ordinary parameter.
    const InternalCallBinding kAnalyticsBindings[] = {
        {TRELM_EVENT("Internal_Create(TrelmEngine.Analytics.CustomEventData,System.String)"), BindingFunction(&Bind_CustomEventData_Internal_Create)},
        {TRELM_EVENT("Internal_Destroy(System.IntPtr)"), BindingFunction(&Bind_CustomEventData_Internal_Destroy)},
        {TRELM_EVENT("AddString(System.String,System.String)"), BindingFunction(&Bind_CustomEventData_AddString)},
        {TRELM_EVENT("AddInt32(System.String,System.Int32)"), BindingFunction(&Bind_CustomEventData_AddInt32)},
        {TRELM_EVENT("AddUInt32(System.String,System.UInt32)"), BindingFunction(&Bind_CustomEventData_AddUInt32)},
        {TRELM_EVENT("AddInt64(System.String,System.Int64)"), BindingFunction(&Bind_CustomEventData_AddInt64)},
        {TRELM_EVENT("AddUInt64(System.String,System.UInt64)"), BindingFunction(&Bind_CustomEventData_AddUInt64)},
        {TRELM_EVENT("AddBool(System.String,System.Boolean)"), BindingFunction(&Bind_CustomEventData_AddBool)},
        {TRELM_EVENT("AddDouble(System.String,System.Double)"), BindingFunction(&Bind_CustomEventData_AddDouble)},
        {"TrelmEngine.RemoteConfigSettings::Internal_Destroy(System.IntPtr)", BindingFunction(&Bind_RemoteConfigSettings_Internal_Destroy)},
        {TRELM_ANALYTICS("IsInitialized()"), BindingFunction(&Bind_Analytics_IsInitialized)},
        {TRELM_ANALYTICS("Transaction(System.String,System.Double,System.String,System.String,System.String,System.Boolean)"),
            BindingFunction(&Bind_Analytics_Transaction)},
        {TRELM_ANALYTICS("SendCustomEventName(System.String)"), BindingFunction(&Bind_Analytics_SendCustomEventName)},
        {TRELM_ANALYTICS("SendCustomEvent(TrelmEngine.Analytics.CustomEventData)"), BindingFunction(&Bind_Analytics_SendCustomEvent)},
        {TRELM_ADS("get_enabled()"), BindingFunction(&Bind_TrelmAdsSettings_get_enabled)},
        {TRELM_ADS("get_initializeOnStartup()"), BindingFunction(&Bind_TrelmAdsSettings_get_initializeOnStartup)},
        {TRELM_ADS("get_testMode()"), BindingFunction(&Bind_TrelmAdsSettings_get_testMode)},
        {TRELM_ADS("GetGameId(TrelmEngine.RuntimePlatform)"), BindingFunction(&Bind_TrelmAdsSettings_GetGameId)},
    };
#undef TRELM_EVENT
#undef TRELM_ANALYTICS
#undef TRELM_ADS

    // The count comes from the array itself, so a new row is picked up without another edit.
    const InternalCallBindingTable kAnalyticsTable = {"Runtime/Export/Analytics/AnalyticsExport", kAnalyticsBindings,
        sizeof(kAnalyticsBindings) / sizeof(kAnalyticsBindings[0])};
}

// The table is a namespace-scope constant, so the reference stays valid for the whole run and
// nobody has to free it.
const InternalCallBindingTable& GetAnalyticsBindings()
{
    return AnalyticsCalls::kAnalyticsTable;
}
