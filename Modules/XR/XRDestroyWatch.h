#pragma once
// What a kind's per-frame step needs around each call out (a script event, a plug-in call): to
// know whether the call destroyed the subsystem, so that nothing of it is touched afterwards.
// The subsystem keeps one XRDestroyWatch::Slot, which its destructor fires; each step opens a
// Scope on it (nested scopes hand the news to the outer ones).

class XRDestroyWatch
{
public:
    class Slot
    {
    public:
        // From the destructor of the watched object.
        void Fire()
        {
            if (m_Current != nullptr)
                *m_Current = true;
        }

    private:
        friend class XRDestroyWatch;
        bool* m_Current = nullptr;
    };

    explicit XRDestroyWatch(Slot& slot) : m_Slot(slot), m_Outer(slot.m_Current) { slot.m_Current = &m_Destroyed; }
    ~XRDestroyWatch()
    {
        if (!m_Destroyed)
            m_Slot.m_Current = m_Outer;
        else if (m_Outer != nullptr)
            *m_Outer = true;
    }
    XRDestroyWatch(const XRDestroyWatch&) = delete;
    XRDestroyWatch& operator=(const XRDestroyWatch&) = delete;

    bool Destroyed() const { return m_Destroyed; }

private:
    Slot& m_Slot; // dangling once destroyed: not touched then
    bool* m_Outer;
    bool m_Destroyed = false;
};
