#pragma once
// The internal calls of TrelmEngine.PlayerPrefs over the platform's preference store. A delete-all
// raises the preferences delete-all callbacks (PreferencesCallbacks.h) with false before every key is deleted and with
// true after. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetPlayerPrefsBindings();

// The callbacks with false, every key deleted, the callbacks with true, then the store written.
void DeleteAllPlayerPrefsWithCallbacks();
