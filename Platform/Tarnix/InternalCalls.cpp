/*
 * Holds the table from internal-call names to native functions and resolves call sites against it.
 * AddInternalCall fills the table until SealInternalCalls closes it; afterwards it is only read. A
 * site's first call goes through Resolve, which stores the function in the site, so later calls
 * skip the table. VerifyInternalCallSites walks the linked list that the sites' constructors
 * build.
 */
#include "Platform/Tarnix/InternalCalls.h"

#include "Platform/Tarnix/PendingMetadata.h"

#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Hooks.h"
#include "Platform/Tarnix/MetaAllocator.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Tarnix
{
namespace
{
using Table = std::unordered_map<std::string_view, const void*, std::hash<std::string_view>, std::equal_to<std::string_view>,
                                 MetaAllocator<std::pair<const std::string_view, const void*>>>;

Table& GetTable()
{
    static Table* s_Table = TARNIX_META_NEW(Table);
    return *s_Table; // never destroyed: call sites may resolve during static destruction
}

std::atomic<bool> s_Sealed{false};

const void* Find(std::string_view key)
{
    // Keys compare by content, so part of a signature can be looked up without copying it.
    const Table& table = GetTable();
    auto found = table.find(key);
    return found == table.end() ? nullptr : found->second;
}
} // namespace

bool AddInternalCall(const char* name, const void* function)
{
    // Tested before anything else, so after sealing even a repeat of an existing pair is refused.
    if (s_Sealed.load(std::memory_order_acquire))
    {
        TARNIX_LOG_ERROR("Tarnix: internal call %s registered after start-up; refused", name ? name : "(null)");
        return false;
    }
    if (!name || !std::strstr(name, "::") || !function)
    {
        TARNIX_LOG_ERROR("Tarnix: internal call %s: a name \"Namespace.Class::Method\" and a function are required", name ? name : "(null)");
        return false;
    }
    Table& table = GetTable();
    auto found = table.find(name);
    if (found != table.end())
    {
        if (found->second == function)
            return true;
        TARNIX_LOG_ERROR("Tarnix: internal call %s registered twice with different functions; the first stays", name);
        return false;
    }
    // The table's key is only a view, so it needs a copy of the name that is never freed; the
    // caller's text may be temporary.
    table.emplace(MetaCopyString(name), function);
    return true;
}

const void* ResolveInternalCall(const char* signature)
{
    if (!signature)
        return nullptr;
    std::string_view text(signature);
    if (const void* function = Find(text))
        return function;
    // "Game.Native::Add(System.Int32,System.Int32)" is retried as "Game.Native::Add". A text
    // without "(" has already had its only lookup.
    size_t open = text.find('(');
    return open == std::string_view::npos ? nullptr : Find(text.substr(0, open));
}

void SealInternalCalls()
{
    s_Sealed.store(true, std::memory_order_release);
}

InternalCallSiteBase::InternalCallSiteBase(const char* signature)
    : m_Signature(signature), m_Next(s_First)
{
    // Sites are put in front, so the list runs in reverse order of construction. The signature
    // pointer is kept as it is, so the text must outlive the site.
    s_First = this;
}

namespace
{
    void NotImplementedInternalCall() {}
}

const void* GetNotImplementedInternalCall()
{
    return reinterpret_cast<const void*>(&NotImplementedInternalCall);
}

const void* InternalCallSiteBase::Resolve()
{
    const void* function = ResolveInternalCall(m_Signature);
    if (!function)
    {
        std::string message = std::string("Internal call not found: ") + m_Signature;
        RaiseNew(MissingMethodException::StaticClass(), message.c_str());
    }
    // Not kept: every call raises, until a real function replaces it.
    if (function == GetNotImplementedInternalCall())
    {
        std::string_view signature(m_Signature);
        RaiseNotImplemented(std::string(signature.substr(0, signature.find('('))).c_str());
    }
    // Once the table is sealed, threads that resolve the same site together find the same
    // function, so it does not matter whose store comes last.
    m_Function.store(function, std::memory_order_release);
    return function;
}

int VerifyInternalCallSites()
{
    int missing = 0;
    for (InternalCallSiteBase* site = InternalCallSiteBase::GetFirst(); site; site = site->GetNext())
    {
        // Asks the table directly because Get would raise at the first missing call; this way each
        // one is logged. Placeholders count as resolved.
        if (!ResolveInternalCall(site->GetSignature()))
        {
            TARNIX_LOG_ERROR("Tarnix: internal call %s does not resolve", site->GetSignature());
            ++missing;
        }
    }
    return missing;
}
} // namespace Tarnix
