#pragma once
// Internal calls: native functions that script code calls by name.
//
// The table is keyed by "Namespace.Class::Method" (nested classes "Namespace.Outer/Inner", no
// parameter list), so overloads share one entry; a key may also carry a full signature to give
// one overload its own function. It is filled before Initialize and read-only afterwards, so
// lookups take no lock. Registering a name again with the same function changes nothing; with
// a different function the first stays and the second is reported (two natives for one name
// is a build fault, and keeping the first keeps resolution independent of later registrations).
//
// Script-side C++ calls them through an InternalCallSite defined at namespace scope:
//   static Tarnix::InternalCallSite<void(Transform*, Vector3&)> s_GetPosition(
//       "TrelmEngine.Transform::get_position_Injected(TrelmEngine.Vector3&)");
//   s_GetPosition(this, position);
// The site resolves on first use by its full signature, falling back to the text before "(",
// and keeps the function. A failed resolution raises MissingMethodException naming the
// signature. Sites list themselves during static initialisation, so VerifyInternalCallSites
// can prove at start-up (or in a test) that every site of the build resolves. The site's C++
// type must match the registered function's; nothing checks it.
#include <atomic>

namespace Tarnix
{
// Before Initialize, main thread. False (reported) after Initialize, for a null or malformed
// name (no "::") or a null function, and for a conflicting second registration.
bool AddInternalCall(const char* name, const void* function);
template<class R, class... A>
bool AddInternalCall(const char* name, R (*function)(A...))
{
    return AddInternalCall(name, reinterpret_cast<const void*>(function));
}

// Registered in place of a native function that is not written yet: a site resolving to it
// raises NotImplementedException "<name> is not implemented yet" (the name without parameters)
// at every call; the function itself is never called.
const void* GetNotImplementedInternalCall();

// The function for a full signature ("TrelmEngine.Transform::get_position_Injected(TrelmEngine.Vector3&)")
// or a name; the signature itself first, then the text before "(". Null when neither is registered.
const void* ResolveInternalCall(const char* signature);

// Makes the table read-only; Initialize calls it.
void SealInternalCalls();

class InternalCallSiteBase
{
public:
    explicit InternalCallSiteBase(const char* signature);
    InternalCallSiteBase(const InternalCallSiteBase&) = delete;
    InternalCallSiteBase& operator=(const InternalCallSiteBase&) = delete;

    const char* GetSignature() const { return m_Signature; }
    // The resolved function; raises MissingMethodException when it cannot be resolved and
    // NotImplementedException when it resolves to GetNotImplementedInternalCall.
    const void* Get()
    {
        const void* function = m_Function.load(std::memory_order_acquire);
        return function ? function : Resolve();
    }

    static InternalCallSiteBase* GetFirst() { return s_First; }
    InternalCallSiteBase* GetNext() const { return m_Next; }

private:
    const void* Resolve();

    const char* m_Signature;
    std::atomic<const void*> m_Function{nullptr};
    InternalCallSiteBase* m_Next;
    static inline InternalCallSiteBase* s_First = nullptr; // constant-initialised: safe in static init
};

#if defined(__clang__)
#define TARNIX_NO_FUNCTION_TYPE_CHECK __attribute__((no_sanitize("function")))
#else
#define TARNIX_NO_FUNCTION_TYPE_CHECK
#endif

template<class Signature>
class InternalCallSite;

template<class R, class... A>
class InternalCallSite<R(A...)> : public InternalCallSiteBase
{
public:
    explicit InternalCallSite(const char* signature) : InternalCallSiteBase(signature) {}
    // The registered function is stored as const void*; clang refuses to drop the const in the cast.
    // Bindings take the engine's untyped script-object pointers where call sites pass the script
    // classes' own (the same pointer on every ABI built for): clang's function-type check, which
    // compares the two pointee types, is off for this one call.
    TARNIX_NO_FUNCTION_TYPE_CHECK R operator()(A... arguments) { return reinterpret_cast<R (*)(A...)>(const_cast<void*>(Get()))(arguments...); }
};

// Logs every call site of the build whose signature does not resolve; answers their number.
int VerifyInternalCallSites();
} // namespace Tarnix
