#pragma once
// The internal calls of the script API's player connection. This player has no editor or
// profiler connection: nothing connects, registrations and messages go nowhere, polling does
// nothing. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetPlayerConnectionBindings();
