#pragma once
// Intrusive circular doubly linked list. A node knows its owner, so walking a list gives the
// objects without a container of pointers; the list's root is a sentinel node. Not thread-safe.

template<class T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Owner(owner) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    T* GetOwner() const { return m_Owner; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }

    // Links this node in front of position (the root's front is the list's tail).
    void InsertBefore(ListNode& position)
    {
        RemoveFromList();
        m_Prev = position.m_Prev;
        m_Next = &position;
        m_Prev->m_Next = this;
        position.m_Prev = this;
    }

private:
    template<class U> friend class List;

    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Owner;
};

template<class T>
class List
{
public:
    List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    void push_back(ListNode<T>& node) { node.InsertBefore(m_Root); }
    // Moves every node of other, in order, to this list's end; other is left empty.
    void splice_back(List& other)
    {
        if (other.empty() || &other == this)
            return;
        ListNode<T>* head = other.m_Root.m_Next;
        ListNode<T>* tail = other.m_Root.m_Prev;
        head->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = head;
        tail->m_Next = &m_Root;
        m_Root.m_Prev = tail;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
    }
    // Unlinks every node.
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
        m_Root.m_Prev = m_Root.m_Next = &m_Root;
    }

    // Walk: for (ListNode<T>* n = list.first(); n != list.end(); n = n->GetNext())
    ListNode<T>* first() const { return m_Root.m_Next; }
    // The node linked last (the root when empty).
    ListNode<T>* last() const { return m_Root.m_Prev; }
    const ListNode<T>* end() const { return &m_Root; }

private:
    ListNode<T> m_Root;
};
