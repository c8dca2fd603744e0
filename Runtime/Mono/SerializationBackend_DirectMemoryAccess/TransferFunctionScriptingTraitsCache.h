#pragma once
// The per-kind tables of script-field transfer functions, indexed by kind number. Built on the
// main thread when the script manager has loaded the assemblies (kinds 1, 3, 6, 7, 5), read
// without locks by transfers on any thread afterwards, freed at shut-down.

#include <cstdint>

struct TransferScriptingTraits;

// Fills the built-in kinds from the loaded core classes; a second call rebuilds them.
void InitializeBuiltinTransferFunctionTraits();
// Stores a table at the kind number of key (the JSON module's kinds); the cache owns it.
void RegisterTransferFunctionTraits(uint16_t key, TransferScriptingTraits* traits);
// The table of the key's kind number, or null.
const TransferScriptingTraits* GetTransferFunctionTraits(uint16_t key);
// Frees every table (shut-down, or before a rebuild).
void DestroyTransferFunctionTraits();
