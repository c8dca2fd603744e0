#pragma once
// The custom bindings of the engine classes below this module: a script behaviour's enabled flag
// (custom type 24) and a rect transform's float properties (28), registered in the binding cache
// at the module's start-up.

class GenericAnimationBindingCache;

void RegisterBuiltinAnimationBindings(GenericAnimationBindingCache& cache);
