#pragma once
// The engine modules registered after the core module: one per named row of the module table,
// in the order of the rows' ranks (the engine's fixed order, which is also the modules' start-up
// order). Each appends its record (the row's name and requirement pairs, by class name) and
// three callbacks whose initialise and clean-up steps act once per initialisation (a flag per
// module), however often the lists run; they run the row's load and unload. Main thread,
// start-up and shutdown.
#include <cstddef>
#include <span>

class RuntimeCallbackRegistry;
struct ModuleDescriptor;

constexpr size_t kMaxLinkedModules = 32;

// Makes the linked modules of the table's named rows, registers them and, the first time a list
// is made, hands each record's pairs to the component-requirement table. Registering again with
// the same table lists the same modules again; another table replaces them. False, nothing
// registered, for a table the order cannot come from: a named row without a rank (1 on), two
// rows of one rank or one name, a ranked row without a name, more than kMaxLinkedModules.
bool RegisterLinkedModules(RuntimeCallbackRegistry& registry, std::span<const ModuleDescriptor* const> table);

// The module names in registration order.
size_t GetLinkedModuleCount();
const char* GetLinkedModuleName(size_t index);
// Whether the module's initialise callback ran since its clean-up; false for an unknown name.
bool IsLinkedModuleInitialized(const char* moduleName);
// How often the module's initialisation ran in the process (once per initialise after a clean-up).
int GetLinkedModuleInitializationCount(const char* moduleName);
