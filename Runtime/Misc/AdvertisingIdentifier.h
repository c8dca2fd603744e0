#pragma once
// The advertising identifier as the analytics service asks for it: a process-wide record
// (runtime static "AdvertisingIdentifier", label "Manager") with the identifier, the tracking
// flag and the callbacks waiting for them. A request refreshes the record from the platform
// unless one is pending and younger than 120 seconds, then answers every waiting callback once,
// in the order they came. Main thread.

#include "Runtime/Core/Containers/String.h"

// Called with the identifier, whether advertising tracking is on, and the error text ("" when
// none).
struct AdvertisingIdentifierCallback
{
    void (*function)(void* userData, const core::string& identifier, bool trackingEnabled, const core::string& error) = nullptr;
    void* userData = nullptr;
};

// How the platform last answered.
enum class AdvertisingIdentifierState : int32_t
{
    kNotAsked = 0,
    // The platform could not answer; the request stays pending.
    kUnavailable = 1,
    kAnswered = 2
};

// Seconds a pending request holds back further refreshes.
constexpr double kAdvertisingRequestHoldSeconds = 120.0;

// Adds the callback, refreshes the record (see above), calls the waiting callbacks; false while
// the platform cannot answer.
bool RequestAdvertisingIdentifier(const AdvertisingIdentifierCallback& callback);
AdvertisingIdentifierState GetAdvertisingIdentifierState();
