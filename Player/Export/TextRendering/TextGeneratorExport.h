#pragma once
// The internal calls of TrelmEngine.TextGenerator: the native generator's life cycle (its
// pointer is the script object's first field), populating it, its extents and counts, and its
// records copied into script lists. Instance calls refuse a null object or a zero pointer with
// ArgumentNullException "_trelm_self" before anything else happens. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetTextGeneratorBindings();
