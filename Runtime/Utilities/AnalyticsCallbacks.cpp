/*
 * Every caller gets a ref made from the one static array in this process.
 */
#include "Runtime/Utilities/AnalyticsCallbacks.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
    RuntimeStatic<CallbackArrayBase> s_AnalyticsCallbacks(kMemDefault);
}

CallbackArrayRef<> GetAnalyticsCallbacks()
{
    return CallbackArrayRef<>(*s_AnalyticsCallbacks);
}
