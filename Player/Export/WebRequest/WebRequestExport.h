#pragma once
// The internal calls of TrelmEngine.Networking's request and handlers: the native request and
// handler pointers live in the script objects' first fields; instance calls on a null object or
// a zero pointer raise ArgumentNullException "_trelm_self". Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetWebRequestBindings();
