/*
 * Keeps one live and one pending list per execution order: adding links into pending, a run merges
 * pending into live and calls each live behaviour, and destruction unlinks the rest without
 * freeing any node.
 */
#include "Runtime/GameCode/BaseBehaviourManager.h"

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/ScriptingBackend/ManagedTempMemScope.h"

namespace
{
void UnlinkAll(BehaviourListNode& head)
{
    while (!head.IsEmptyHead())
        head.m_Next->RemoveFromList();
    head.m_Prev = head.m_Next = nullptr;
}
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        UnlinkAll(entry.second.live);
        UnlinkAll(entry.second.pending);
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    BehaviourLists& lists = m_Lists[executionOrder];
    // A live head with null links marks an order used for the first time; from then on an empty
    // head points to itself.
    if (!lists.live.IsInList())
    {
        lists.live.MakeEmptyHead();
        lists.pending.MakeEmptyHead();
    }
    if (&node == &lists.pending)
        return;
    node.RemoveFromList();
    node.InsertBefore(lists.pending);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    node.RemoveFromList();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        entry.second.live.SpliceAtTail(entry.second.pending);
}

void BaseBehaviourManager::CommonUpdate(BehaviourSlot slot)
{
    ManagedTempMemScope scope(true);
    IntegrateLists();
    // std::map iterators survive insertion, so a callee may add an order here; if this walk
    // reaches it, its live list is still empty.
    for (auto& entry : m_Lists)
        VisitBehaviourList(entry.second.live, [slot](Behaviour* behaviour) { (behaviour->*slot)(); });
}
