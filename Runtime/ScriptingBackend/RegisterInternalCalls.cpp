/*
 * Collects native functions for the listed names in one process-wide table, then hands the whole
 * list to the runtime a single time. Binding has to come first, because it is refused once
 * registration has begun. Registration walks the names in list order and passes the placeholder
 * where no function was bound. Nothing is locked, so the table depends on being used from one
 * thread.
 */
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/ScriptingBackend/InternalCallList.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <string_view>
#include <unordered_map>

#define TRELM_LOG_SOURCE "Runtime/Scripting/RegisterInternalCalls"

namespace
{
    // Start-up only, main thread.
    struct Bindings
    {
        // The keys are views of the strings in kInternalCallNames, not copies.
        std::unordered_map<std::string_view, size_t> indexByName;
        // Indexed like kInternalCallNames; null means that the name has no function yet.
        const void* functions[kInternalCallCount] = {};
        size_t bound = 0;
        bool registered = false;

        Bindings()
        {
            indexByName.reserve(kInternalCallCount);
            for (size_t i = 0; i < kInternalCallCount; ++i)
                indexByName.emplace(kInternalCallNames[i], i);
        }
    };

    Bindings& GetBindings()
    {
        static Bindings s_Bindings;
        return s_Bindings;
    }
}

bool BindInternalCall(const char* name, const void* function)
{
    Bindings& bindings = GetBindings();
    const char* problem = nullptr;
    std::unordered_map<std::string_view, size_t>::const_iterator found = bindings.indexByName.end();
    // The order of these tests matters: a string_view must not be built from a null name, and
    // found may be dereferenced only once the name is known to be listed.
    if (name == nullptr || function == nullptr)
        problem = "a name and a function are needed";
    else if (bindings.registered)
        problem = "the internal calls are registered already";
    else if ((found = bindings.indexByName.find(name)) == bindings.indexByName.end())
        problem = "the name is not in the internal-call list";
    else if (bindings.functions[found->second] != nullptr)
        problem = "the name is bound already";
    TRELM_ERROR_FAIL_COND_V(problem != nullptr, false, "Internal call %s not bound: %s", name != nullptr ? name : "(null)",
                            problem);
    bindings.functions[found->second] = function;
    ++bindings.bound;
    return true;
}

void RegisterStrippedInternalCalls()
{
    Bindings& bindings = GetBindings();
    if (bindings.registered)
        return;
    // Set before the loop, so a bind or a second registration attempted while the names are going
    // out is already turned away.
    bindings.registered = true;
    const void* placeholder = GetNotImplementedInternalCall();
    for (size_t i = 0; i < kInternalCallCount; ++i)
        AddInternalCall(kInternalCallNames[i], bindings.functions[i] != nullptr ? bindings.functions[i] : placeholder);
}

void RegisterAllInternalCalls()
{
    RegisterStrippedInternalCalls();
}

size_t GetBoundInternalCallCount()
{
    return GetBindings().bound;
}
