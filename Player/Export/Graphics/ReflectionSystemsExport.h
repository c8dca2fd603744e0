#pragma once
// The internal calls of TrelmEngine.Experimental.Rendering's runtime reflection systems: the
// built-in system's probe update and the settings' dirty flag. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetReflectionSystemsBindings();
