#pragma once
// The job module's entry in the runtime callback registry: a record without component pairs
// and three hooks. The initialise hook marks the module initialised, the clean-up hook clears
// the mark. Main thread, engine start-up and shutdown.

class RuntimeCallbackRegistry;

void RegisterJobsModule(RuntimeCallbackRegistry& registry);
// Between the registry's module-initialise and module-clean-up runs.
bool IsJobsModuleInitialized();
