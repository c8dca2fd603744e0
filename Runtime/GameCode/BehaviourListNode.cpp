/*
 * Edits the links of circular lists whose sentinel head spares every insertion and removal a
 * special case for the ends.
 */
#include "Runtime/GameCode/BehaviourListNode.h"

void BehaviourListNode::RemoveFromList()
{
    if (m_Prev == nullptr)
        return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = nullptr;
    m_Next = nullptr;
}

void BehaviourListNode::InsertBefore(BehaviourListNode& position)
{
    m_Prev = position.m_Prev;
    m_Next = &position;
    position.m_Prev->m_Next = this;
    position.m_Prev = this;
}

void BehaviourListNode::SpliceAtTail(BehaviourListNode& source)
{
    // An empty source points at itself, so splicing it would link its head in as an element.
    if (source.IsEmptyHead())
        return;
    BehaviourListNode* first = source.m_Next;
    BehaviourListNode* last = source.m_Prev;
    BehaviourListNode* tail = m_Prev;
    // With A, B here and C, D in source, this list becomes A, B, C, D.
    tail->m_Next = first;
    first->m_Prev = tail;
    last->m_Next = this;
    m_Prev = last;
    source.MakeEmptyHead();
}
