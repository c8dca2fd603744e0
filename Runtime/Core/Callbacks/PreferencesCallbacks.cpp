/*
 * Builds the callback array on the first call and then shares it.
 */
#include "Runtime/Core/Callbacks/PreferencesCallbacks.h"

CallbackArray<bool>& GetPreferencesDeleteAllCallbacks()
{
    static CallbackArray<bool> s_Callbacks;
    return s_Callbacks;
}
