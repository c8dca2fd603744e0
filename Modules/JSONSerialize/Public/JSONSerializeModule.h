#pragma once
// The JSON module's script-field transfer kinds (9 reads, 8 writes): registered once the script
// manager has loaded the assemblies (the rows look up the loaded core classes), removed at
// clean-up. A second call of either does nothing.

void InitializeJSONSerializeModule();
void CleanupJSONSerializeModule();
// Registers the kinds when their tables are missing (never registered, or freed with the other
// kinds at shut-down): the JSON entry points call it, so a conversion never runs without them.
void EnsureJSONSerializeKinds();
