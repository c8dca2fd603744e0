#pragma once
// The process-wide callbacks of a script's delete-all of the preferences: each is called with
// false just before every key is deleted and with true just after (Player/Export raises them),
// so what must outlive it can be read before and written back after. Main thread.

#include "Runtime/Core/Callbacks/CallbackArray.h"

// Registrations stay for the process.
CallbackArray<bool>& GetPreferencesDeleteAllCallbacks();
