#pragma once
// The JSON module's script-field transfer kinds (9 reads, 8 writes): registered once the script
// manager has loaded the assemblies (the rows look up the loaded core classes), removed at
// clean-up. A second call of either does nothing.

void InitializeJSONSerializeModule();
void CleanupJSONSerializeModule();
