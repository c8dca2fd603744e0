#pragma once
// The internal calls through which the script API's default log handler writes a formatted
// message or an exception to the engine log, with the context object (any thread; the context
// counts only on the main thread), the debug lines (ignored) and the development-build flag.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetDebugBindings();
