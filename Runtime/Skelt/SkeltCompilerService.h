#pragma once
// SkeltCompilerService: records every native function registered for scripts under its name,
// so compiled script jobs could bind to them. There is no native script compiler in this
// player: natively compiled job entry points are never enabled and only the registrations
// are kept. Created and destroyed with the runtime statics; written while native functions are
// registered (start-up, main thread), read-only afterwards.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_set.h"

#include <cstdint>
#include <string_view>

class SkeltCompilerService
{
public:
    typedef const void* NativeFunction;

    explicit SkeltCompilerService(MemLabelId label);

    // The process-wide service (area "Managers", label "Manager"), created on first use.
    static SkeltCompilerService& Get();

    // Stores name -> function, replacing an earlier registration of the same name.
    void Register(const char* name, NativeFunction function);
    // An internal-call observer (AddInternalCallObserver): start-up installs it so the service
    // learns every internal call as it is registered.
    static void ObserveInternalCall(const char* name, const void* function) { Get().Register(name, function); }
    // The registered function, or null.
    NativeFunction Find(std::string_view name) const;
    size_t GetRegisteredCount() const { return m_Functions.size(); }

    // Non-zero when natively compiled job entry points may be used; 0 in the player, which has
    // no compiler. Tests that install compiled entries of their own set it.
    uint8_t GetCompiledJobsEnabled() const { return m_CompiledJobsEnabled; }
    void SetCompiledJobsEnabled(uint8_t enabled) { m_CompiledJobsEnabled = enabled; }

    // xxHash32 of the name's bytes, seed 0x8F37154B.
    static uint32_t HashName(std::string_view name);

private:
    struct Entry
    {
        core::string name;
        NativeFunction function;
    };

    struct EntryHash
    {
        uint32_t operator()(std::string_view name) const { return HashName(name); }
        uint32_t operator()(const Entry& entry) const { return HashName(entry.name); }
    };

    struct EntryEqual
    {
        bool operator()(const Entry& entry, std::string_view name) const { return std::string_view(entry.name) == name; }
        bool operator()(const Entry& a, const Entry& b) const { return a.name == b.name; }
    };

    core::hash_set<Entry, EntryHash, EntryEqual> m_Functions;
    uint8_t m_CompiledJobsEnabled;
};
