#pragma once
// The service modules' static registrations, run from the engine's module registration list
// after the linked modules: the Game Center service (its start installs the platform's callback
// pump in the module interfaces, which the player loop runs each frame). The same unit holds
// the UI renderer's two static profiler markers ("UIR.DrawRanges", "UIR.DrawChain"), listed
// among the profiler's markers; nothing samples them. Main thread, start-up and shutdown.

#include <cstddef>

class RuntimeCallbackRegistry;

constexpr size_t kServiceModuleCount = 1;

void RegisterServiceModules(RuntimeCallbackRegistry& registry);

// Whether the Game Center module's start ran since its stop.
bool IsGameCenterModuleStarted();
