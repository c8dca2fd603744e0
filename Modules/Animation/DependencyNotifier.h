#pragma once
// How an animation asset tells the holders of pointers into its runtime data that the data is
// about to change (event 0) or that the asset is going away (event 1). Main thread only.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class DependencyNotifier;

enum DependencyEvent : int32_t
{
    kDependencyDataChanging = 0,
    kDependencyDestroyed = 1
};

// One registration: the notifier it is in (null when none), user data, callback.
class DependencyListener
{
public:
    using Callback = void (*)(void* userData, int32_t event);

    DependencyListener() : m_Notifier(nullptr), m_UserData(nullptr), m_Callback(nullptr) {}
    ~DependencyListener();
    DependencyListener(const DependencyListener&) = delete;
    // Moves this listener to the other record's registration.
    DependencyListener& operator=(const DependencyListener& other);

    // Leaves the notifier it was in (unless the registration is the same) and joins notifier
    // (when not null).
    void Assign(DependencyNotifier* notifier, void* userData, Callback callback);
    void Reset() { Assign(nullptr, nullptr, nullptr); }

    DependencyNotifier* GetNotifier() const { return m_Notifier; }
    void* GetUserData() const { return m_UserData; }
    Callback GetCallback() const { return m_Callback; }

private:
    friend class DependencyNotifier;

    DependencyNotifier* m_Notifier;
    void* m_UserData;
    Callback m_Callback;
};

class DependencyNotifier
{
public:
    DependencyNotifier() : m_Listeners(kMemAnimation) {}
    // Owners call NotifyDestroyed first; listeners left are unregistered without being told.
    ~DependencyNotifier();
    DependencyNotifier(const DependencyNotifier&) = delete;
    DependencyNotifier& operator=(const DependencyNotifier&) = delete;

    void Add(DependencyListener* listener);
    // The first equal entry; order kept; nothing when absent.
    void Remove(DependencyListener* listener);
    // Calls every listener registered when the call began; they may (un)register meanwhile.
    void Notify(int32_t event);
    // Empties the list, then tells every former listener event 1 and unregisters it.
    void NotifyDestroyed();
    // Empties the list and unregisters every former listener without telling it.
    void Clear();

    size_t GetListenerCount() const { return m_Listeners.size(); }
    bool Contains(const DependencyListener* listener) const;

private:
    // The copy a Notify or NotifyDestroyed walks; Remove blanks entries in it, so a listener
    // destroyed by an earlier callback is never called. A callback that destroys the notifier
    // sets gone, and the walk stops without touching it again.
    struct Delivery
    {
        dynamic_array<DependencyListener*>* listeners;
        Delivery* outer;
        bool gone;
    };
    void Deliver(dynamic_array<DependencyListener*>& listeners, int32_t event, bool unregister);

    dynamic_array<DependencyListener*> m_Listeners;
    Delivery* m_Deliveries = nullptr;
};
