#pragma once
// The body of a test main that runs its tests inside the engine's start-up order: memory,
// registry initialisers, the core types then registerTypes(), type and message numbering, class
// callbacks; after the tests, the object model's cleanup then the registry cleanups.

// beforeTests (optional) runs once the object model is up, before any test; afterTests
// (optional) after the tests, before any cleanup (where a job system started in beforeTests
// stops, so no worker outlives the registry cleanups).
int RunTestsInObjectModel(int argc, char** argv, void (*registerTypes)(), void (*beforeTests)() = nullptr,
                          void (*afterTests)() = nullptr);
