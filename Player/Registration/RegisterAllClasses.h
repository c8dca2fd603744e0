#pragma once
// The engine's class registration: the non-object types, then every native class the build
// has, each under its module (the engine's class list, Runtime/BaseClasses/NativeClassList.h,
// names all 92; a class whose subsystem is not built stays unregistered). Engine start-up,
// main thread, after the runtime initialisers ran and before the type manager numbers the
// types (ObjectModelStartup.h), once.
void RegisterAllClasses();
