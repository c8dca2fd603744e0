#pragma once
// BaseBehaviourManager: the registered behaviours of one frame phase, in lists ordered by an
// integer execution order (ascending), and the run that calls one slot on each of them.
//
// Each order has a live list (called by runs) and a pending list (joined since the last run).
// Adding always goes to the pending list, so a behaviour added during a run - even in the
// middle of this manager's run - is first called by the next run. A run moves a whole live list
// into a stack-local list and takes elements off its front one by one, re-appending each to the
// live list before calling it: callees may add, remove, enable, disable or destroy behaviours
// (themselves and others) without invalidating the walk, and a behaviour removed before its
// turn is not called.
//
// Registration and removal are constant-time link operations; an order's lists are made when
// the order is first used and kept while the manager lives. Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GameCode/BehaviourListNode.h"

#include <map>

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    // Unlinks whatever is still registered.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Unlinks node from wherever it is and appends it to the pending list of executionOrder.
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    // Unlinks node when linked (from whichever list holds it).
    void RemoveBehaviour(BehaviourListNode& node);
    // Moves every pending list, in order, behind the last element of its live list.
    void IntegrateLists();

protected:
    typedef void (Behaviour::*BehaviourSlot)();

    struct BehaviourLists
    {
        BehaviourListNode live;
        BehaviourListNode pending;
    };
    // Map nodes never move, so the heads can live in them.
    typedef std::map<int, BehaviourLists, std::less<int>, stl_allocator<std::pair<const int, BehaviourLists>, kMemNewDeleteId>> ListsByOrder;

    // The common run: integrate, then call slot on every live behaviour, lower orders first,
    // inside a ManagedTempMemScope.
    void CommonUpdate(BehaviourSlot slot);

    ListsByOrder m_Lists;
};
