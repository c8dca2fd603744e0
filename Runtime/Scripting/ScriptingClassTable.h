#pragma once
// ScriptingClassTable: the class and method handles one module's native code needs from its
// script assembly, looked up by name once per script-runtime start and then read by slot. The
// entries are data (kind, required or optional, namespace, class, method); the slots hold the
// handles in entry order, null where the lookup found nothing. Every table links itself into
// one list at static initialisation, and CommonScriptingClasses::Initialize builds them all on
// the main thread, so no table is ever first built on another thread. Readers on any thread
// read a built table between start-up and shut-down; only the main thread builds and frees.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

struct ScriptingClassTableEntry
{
    enum Kind : uint8_t
    {
        kClass,
        kMethod
    };
    Kind kind;
    bool required;
    const char* nameSpace;
    const char* className;  // a nested class is "Outer/Inner"
    const char* methodName; // method entries only; matched by name whatever the parameter count
};

class ScriptingClassTable
{
public:
    typedef void (*TableFunction)();

    // build and free are the module's two table functions (which call Build and Free); they
    // are what the common scripting classes' lists hold, once each.
    ScriptingClassTable(const char* assembly, const char* sourceFile, const ScriptingClassTableEntry* entries, size_t count,
                        TableFunction build, TableFunction free);

    // The slots; absent ones are built first on the main thread once the script runtime is up
    // (and the pair registered). Elsewhere, or before the runtime starts, an absent table stays
    // absent (null): a program without scripts looks nothing up and logs nothing missing.
    void* const* Get();
    // Builds the table now (main thread) and registers the pair, runtime or not: the start-up's
    // build of every table.
    void BuildNow();
    // Allocates the zeroed slots under the script-manager label, publishes them before the first
    // lookup (a reader reached from a lookup sees the partial table), then fills every slot;
    // a missing entry never stops the build. A block still held is freed first.
    void Build();
    // Frees the slots; the handles in them belong to the runtime.
    void Free();

    void* const* GetSlots() const { return m_Slots; }
    size_t GetCount() const { return m_Count; }
    const ScriptingClassTableEntry& GetEntry(size_t slot) const { return m_Entries[slot]; }
    const char* GetAssembly() const { return m_Assembly; }
    // Required entries that the last build left null.
    size_t GetMissingRequiredCount() const { return m_MissingRequired; }
    // The first of them, or null.
    const ScriptingClassTableEntry* GetFirstMissingRequired() const;

    // Null while the table is absent (before scripting starts, after it stops).
    ScriptingClassPtr GetClass(size_t slot) const { return m_Slots != nullptr ? static_cast<ScriptingClassPtr>(m_Slots[slot]) : nullptr; }
    ScriptingMethodPtr GetMethod(size_t slot) const { return m_Slots != nullptr ? static_cast<ScriptingMethodPtr>(m_Slots[slot]) : nullptr; }

    // Every table that is not built yet and whose assembly is loaded, in link order (main
    // thread; scripting start-up). A module without its script image builds its table on first
    // use, which then reports what is missing.
    static void BuildAllAbsent();

private:
    const char* m_Assembly;
    const char* m_SourceFile;
    const ScriptingClassTableEntry* m_Entries;
    size_t m_Count;
    TableFunction m_BuildFunction;
    TableFunction m_FreeFunction;
    void** m_Slots = nullptr;
    size_t m_MissingRequired = 0;
    ScriptingClassTable* m_Next = nullptr;
};
