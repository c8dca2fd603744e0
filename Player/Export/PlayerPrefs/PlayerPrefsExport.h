#pragma once
// The internal calls of TrelmEngine.PlayerPrefs over the platform's preference store, and the
// process-wide delete-all callbacks (each called with false before every key is deleted and with
// true after). Main thread.

#include "Runtime/Core/Callbacks/CallbackArray.h"

struct InternalCallBindingTable;

const InternalCallBindingTable& GetPlayerPrefsBindings();

// Registrations stay for the process.
CallbackArray<bool>& GetPlayerPrefsDeleteAllCallbacks();
// The callbacks with false, every key deleted, the callbacks with true, then the store written.
void DeleteAllPlayerPrefsWithCallbacks();
