/*
 * Keeps the nodes in an intrusive doubly linked list headed by s_Head, so registering needs no
 * allocation. Both runs take a sorted snapshot of the list and walk it, forwards to initialise and
 * backwards to clean up. The m_Initialized mark links the two: it stops a second initialisation
 * and lets clean-up touch just the nodes that were initialised.
 */
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>

// Constant-initialised, so nodes can link themselves from any static constructor.
constinit RegisterRuntimeInitializeAndCleanup* RegisterRuntimeInitializeAndCleanup::s_Head = nullptr;

// Links the node at the front of the list; the callbacks are stored but not called.
RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize, CallbackFunction cleanup, int order, void* userData)
    : m_Order(order)
    , m_UserData(userData)
    , m_Initialize(initialize)
    , m_Cleanup(cleanup)
    , m_Initialized(false)
    , m_Next(s_Head)
    , m_Previous(nullptr)
{
    if (s_Head != nullptr)
        s_Head->m_Previous = this;
    s_Head = this;
}

RegisterRuntimeInitializeAndCleanup::~RegisterRuntimeInitializeAndCleanup()
{
    // A node without a predecessor is normally the head. The s_Head test keeps the head intact if
    // this node is not it.
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else if (s_Head == this)
        s_Head = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Next = nullptr;
    m_Previous = nullptr;
}

void RegisterRuntimeInitializeAndCleanup::CollectSorted(dynamic_array<RegisterRuntimeInitializeAndCleanup*>& nodes)
{
    for (RegisterRuntimeInitializeAndCleanup* node = s_Head; node != nullptr; node = node->m_Next)
        nodes.push_back(node);
    // The address breaks ties, so equal orders run in a fixed order whatever the link order.
    std::sort(nodes.begin(), nodes.end(), [](const RegisterRuntimeInitializeAndCleanup* a, const RegisterRuntimeInitializeAndCleanup* b) {
        if (a->m_Order != b->m_Order)
            return a->m_Order < b->m_Order;
        // Compared as integers, because the language leaves < on pointers to unrelated objects
        // unspecified, and std::sort needs a consistent order.
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
}

// Works on a snapshot, so a node registered by a callback waits for the next run. If a callback
// starts a nested run, that one initialises the remaining nodes and this loop then skips them by
// their marks.
void RegisterRuntimeInitializeAndCleanup::RunInitializations()
{
    dynamic_array<RegisterRuntimeInitializeAndCleanup*> nodes(kMemTempAlloc);
    CollectSorted(nodes);
    for (RegisterRuntimeInitializeAndCleanup* node : nodes)
    {
        if (node->m_Initialized)
            continue;
        // Marked first, so a callback that runs the initialisations again does not recurse into itself.
        node->m_Initialized = true;
        if (node->m_Initialize != nullptr)
            node->m_Initialize(node->m_UserData);
    }
}

void RegisterRuntimeInitializeAndCleanup::RunCleanups()
{
    dynamic_array<RegisterRuntimeInitializeAndCleanup*> nodes(kMemManager);
    CollectSorted(nodes);
    // Tests before decrementing, so the unsigned index ends cleanly at 0 and an empty list runs no
    // step.
    for (size_t i = nodes.size(); i-- > 0;)
    {
        RegisterRuntimeInitializeAndCleanup* node = nodes[i];
        bool wasInitialized = node->m_Initialized;
        // Cleared before the callback and also for nodes without one, so that a later
        // RunInitializations starts them afresh.
        node->m_Initialized = false;
        if (wasInitialized && node->m_Cleanup != nullptr)
            node->m_Cleanup(node->m_UserData);
    }
}
