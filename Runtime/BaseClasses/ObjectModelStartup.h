#pragma once
// The object model's steps in the engine's start-up and shutdown order. The player's start-up
// calls them in this order, main thread:
//
//     RunInitializations()                 // type manager and object registry exist
//     module registration routines         // RegisterCoreModuleTypes() first
//     InitializeObjectModelTypes()
//     ... "Initialize engine version: %s\n" ...
//     PostInitializeObjectModel()
//     ...
//     CleanupObjectModel()                 // before RunCleanups()

// Numbers the registered types, numbers the messages, fills the manager table's slot types and
// runs the classes' init callbacks (which register their message handlers).
void InitializeObjectModelTypes();
// Runs the post-init callbacks, then resolves the message handlers into the bit matrix.
void PostInitializeObjectModel();
// Clears the message handler, then runs the cleanup callbacks in reverse class-ID order.
void CleanupObjectModel();

// The whole order for a process with nothing to do between the steps (tests, benchmarks, tools):
// main-thread memory, RunInitializations(), the core types then registerTypes(), then
// InitializeObjectModelTypes() and PostInitializeObjectModel().
void StartObjectModel(void (*registerTypes)());
// CleanupObjectModel(), then RunCleanups().
void StopObjectModel();
