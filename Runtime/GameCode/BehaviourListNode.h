#pragma once
// BehaviourListNode: the intrusive link a behaviour embeds once per frame manager it can join.
// Lists are circular with a sentinel head (owner null). A node is linked exactly when its
// previous pointer is non-null; unlinking sets both pointers to null. Main thread only.

class Behaviour;

struct BehaviourListNode
{
    explicit BehaviourListNode(Behaviour* owner = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Owner(owner) {}
    // A node never outlives its place in a list.
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    // Nothing when not linked.
    void RemoveFromList();
    // Links this (unlinked) node in front of position (at the tail when position is a head).
    void InsertBefore(BehaviourListNode& position);
    // Makes this node an empty list head.
    void MakeEmptyHead() { m_Prev = m_Next = this; }
    // For a head: no element.
    bool IsEmptyHead() const { return m_Next == this; }
    // For heads: moves all of source's elements, in order, behind this list's last element.
    void SpliceAtTail(BehaviourListNode& source);

    BehaviourListNode* m_Prev;
    BehaviourListNode* m_Next;
    Behaviour* m_Owner;
};

// Calls visit(owner) for each element of the list headed by live, in order. Each element goes
// back into live before it is visited, so a visit may remove it (or others) or add behaviours;
// those added during the walk are not visited.
template<class Visit>
void VisitBehaviourList(BehaviourListNode& live, Visit&& visit)
{
    BehaviourListNode iteration;
    iteration.MakeEmptyHead();
    iteration.SpliceAtTail(live);
    while (!iteration.IsEmptyHead())
    {
        BehaviourListNode* current = iteration.m_Next;
        current->RemoveFromList();
        current->InsertBefore(live);
        visit(current->m_Owner);
    }
    // Every element went back to the live list; the head leaves no list behind.
    iteration.m_Prev = iteration.m_Next = nullptr;
}
