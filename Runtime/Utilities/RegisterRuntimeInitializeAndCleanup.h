#pragma once
// The ordered initialise/clean-up registry. A static node of the registering unit links itself
// at load time; nothing is constructed then. Start-up calls RunInitializations (twice: nodes
// registered in between are initialised by the second call), shutdown calls RunCleanups.
// Order: ascending order key, ties by node address; clean-ups run in exactly the reverse order.
// Registration, unregistration and both runs happen on one thread (load time, main thread).
// Nodes are static: a clean-up must not destroy another node.
//
//     static RegisterRuntimeInitializeAndCleanup s_Node(&CreateTable, &DestroyTable, -1);

template<typename T> class dynamic_array;

class RegisterRuntimeInitializeAndCleanup
{
public:
    typedef void (*CallbackFunction)(void* userData);

    // Order keys in use: 0 for most; -1 low-level tables; -1,000,000 clean-up-only nodes that
    // delete thread-local keys after every other clean-up.
    RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize, CallbackFunction cleanup, int order = 0, void* userData = nullptr);
    // Unlinks the node (at process exit for static nodes).
    ~RegisterRuntimeInitializeAndCleanup();
    RegisterRuntimeInitializeAndCleanup(const RegisterRuntimeInitializeAndCleanup&) = delete;
    RegisterRuntimeInitializeAndCleanup& operator=(const RegisterRuntimeInitializeAndCleanup&) = delete;

    // Runs initialise of every node not yet initialised, then marks it (also without a callback).
    static void RunInitializations();
    // Runs clean-up of every initialised node in reverse order and clears the marks.
    static void RunCleanups();

    int GetOrder() const { return m_Order; }
    bool IsInitialized() const { return m_Initialized; }

private:
    static void CollectSorted(dynamic_array<RegisterRuntimeInitializeAndCleanup*>& nodes);

    static RegisterRuntimeInitializeAndCleanup* s_Head;

    int m_Order;
    void* m_UserData;
    CallbackFunction m_Initialize;
    CallbackFunction m_Cleanup;
    bool m_Initialized;
    RegisterRuntimeInitializeAndCleanup* m_Next;
    RegisterRuntimeInitializeAndCleanup* m_Previous;
};
