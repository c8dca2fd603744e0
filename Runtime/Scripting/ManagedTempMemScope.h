#pragma once
// ManagedTempMemScope: marks a stretch of a thread in which script code may run (every
// behaviour-manager run, every delayed-call pass, compiled script jobs). Scopes nest per thread;
// closing one makes the one that was current when it opened current again.
//
// Until the scripting bridge exists this is the scope chain only: the bridge's temporary
// allocator for managed interop attaches to the current scope. Stack object only; it must close
// on the thread that opened it.

class ManagedTempMemScope
{
public:
    // A disabled scope changes nothing and never becomes current.
    explicit ManagedTempMemScope(bool enabled);
    ~ManagedTempMemScope();
    ManagedTempMemScope(const ManagedTempMemScope&) = delete;
    ManagedTempMemScope& operator=(const ManagedTempMemScope&) = delete;

    // The innermost open enabled scope of the calling thread, or null.
    static ManagedTempMemScope* GetCurrent();

    bool IsEnabled() const { return m_Enabled; }
    ManagedTempMemScope* GetPrevious() const { return m_Previous; }

private:
    ManagedTempMemScope* m_Previous;
    bool m_Enabled;
};
