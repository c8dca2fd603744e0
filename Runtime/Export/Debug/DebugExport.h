#pragma once
// The internal call through which the script API's default log handler writes a formatted
// message to the engine log, with the script's log type and the context object. Any thread; the
// context counts only on the main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetDebugBindings();
