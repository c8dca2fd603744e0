#pragma once
// CallbackArray<Args...>: a fixed list of up to 128 event callbacks, called in registration
// order. Each entry is a plain function f(args...) or a function with user data
// f(userData, args...). Never allocates.
//
// Changes during Invoke: a callback registered during an invocation is called in the same pass;
// one unregistered during it is not called again, and its slot is compacted away when the
// outermost invocation ends. Not thread safe: register and invoke on the thread that owns the
// event (the log callbacks have their own locked wrapper in Runtime/Logging).

#include <cstdint>

class CallbackArrayBase
{
public:
    static constexpr int kMaxCallback = 128;

    constexpr CallbackArrayBase() = default;

    int GetCount() const { return m_Count; }
    bool IsInvoking() const { return m_Invoking == this; }

private:
    template<typename... Args> friend class CallbackArrayRef;

    typedef void (*ErasedFunction)();
    struct Entry
    {
        ErasedFunction function = nullptr;
        const void* userData = nullptr;
        bool withUserData = false;
    };

    // Exactly one of plain and withUserData is non-null. A full array logs an error and drops it.
    void RegisterErased(ErasedFunction plain, ErasedFunction withUserData, const void* userData);
    // First entry with this function and user data; nothing when there is none.
    void UnregisterErased(ErasedFunction function, const void* userData);
    bool IsRegisteredErased(ErasedFunction function, const void* userData) const;
    // BeginInvoke returns whether this is the outermost invocation; only that one compacts.
    bool BeginInvoke();
    void EndInvoke(bool outermost);

    Entry m_Entries[kMaxCallback] = {};
    int m_Count = 0;
    const void* m_Invoking = nullptr;     // this array while an invocation runs, else null
    bool m_RemovalPending = false;
};

// Typed access to a CallbackArrayBase. The signature is fixed by the event's owner; everyone who
// registers into or raises the array uses the same one.
template<typename... Args>
class CallbackArrayRef
{
public:
    typedef void (*Function)(Args...);
    typedef void (*FunctionWithUserData)(const void* userData, Args...);

    explicit CallbackArrayRef(CallbackArrayBase& array) : m_Array(array) {}

    void Register(Function function) const { m_Array.RegisterErased(Erase(function), nullptr, nullptr); }
    void Register(FunctionWithUserData function, const void* userData) const { m_Array.RegisterErased(nullptr, Erase(function), userData); }
    // Exactly one of the two functions is given.
    void Register(Function plain, FunctionWithUserData withUserData, const void* userData) const { m_Array.RegisterErased(Erase(plain), Erase(withUserData), userData); }

    void Unregister(Function function) const { m_Array.UnregisterErased(Erase(function), nullptr); }
    void Unregister(FunctionWithUserData function, const void* userData) const { m_Array.UnregisterErased(Erase(function), userData); }

    bool IsRegistered(Function function) const { return m_Array.IsRegisteredErased(Erase(function), nullptr); }
    bool IsRegistered(FunctionWithUserData function, const void* userData) const { return m_Array.IsRegisteredErased(Erase(function), userData); }

    void Invoke(Args... args) const;
    int GetCount() const { return m_Array.GetCount(); }

private:
    typedef CallbackArrayBase::ErasedFunction ErasedFunction;
    template<typename F> static ErasedFunction Erase(F function) { return reinterpret_cast<ErasedFunction>(function); }

    CallbackArrayBase& m_Array;
};

// An array that owns its entries, for events of one subsystem (the global ones live in
// GlobalCallbacks).
template<typename... Args>
class CallbackArray : public CallbackArrayBase
{
public:
    typedef typename CallbackArrayRef<Args...>::Function Function;
    typedef typename CallbackArrayRef<Args...>::FunctionWithUserData FunctionWithUserData;

    void Register(Function function) { Ref().Register(function); }
    void Register(FunctionWithUserData function, const void* userData) { Ref().Register(function, userData); }
    void Register(Function plain, FunctionWithUserData withUserData, const void* userData) { Ref().Register(plain, withUserData, userData); }
    void Unregister(Function function) { Ref().Unregister(function); }
    void Unregister(FunctionWithUserData function, const void* userData) { Ref().Unregister(function, userData); }
    bool IsRegistered(Function function) { return Ref().IsRegistered(function); }
    bool IsRegistered(FunctionWithUserData function, const void* userData) { return Ref().IsRegistered(function, userData); }
    void Invoke(Args... args) { Ref().Invoke(args...); }

private:
    CallbackArrayRef<Args...> Ref() { return CallbackArrayRef<Args...>(*this); }
};

template<typename... Args>
void CallbackArrayRef<Args...>::Invoke(Args... args) const
{
    bool outermost = m_Array.BeginInvoke();
    // The count is read before every call: callbacks added meanwhile run in this pass.
    for (int i = 0; i < m_Array.m_Count; ++i)
    {
        const CallbackArrayBase::Entry& entry = m_Array.m_Entries[i];
        if (entry.function == nullptr)
            continue;
        if (entry.withUserData)
            reinterpret_cast<FunctionWithUserData>(entry.function)(entry.userData, args...);
        else
            reinterpret_cast<Function>(entry.function)(args...);
    }
    m_Array.EndInvoke(outermost);
}
