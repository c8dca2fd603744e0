/*
 * Passes pointers from one producer thread to one consumer thread through a single chain of nodes.
 * Nodes the consumer has passed come first, then the dummy at the head, then the queued ones. Push
 * takes a node from the front of the chain and links it at the end, while Pop moves the head one
 * node on, which frees the old dummy for reuse.
 */
#include "Modules/TNET/TNETMessageQueue.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace TNET
{
    TNETMessageQueue::Node* TNETMessageQueue::NewNode()
    {
        Node* node = static_cast<Node*>(TRELM_MALLOC_ALIGNED(m_Label, sizeof(Node), 16));
        if (node == nullptr)
            return nullptr;
        node->next.store(nullptr, std::memory_order_relaxed);
        node->payload = nullptr;
        return node;
    }

    TNETMessageQueue::TNETMessageQueue(size_t nominalSize, MemLabelId label)
        : m_Label(label)
    {
        // The chain free nodes .. dummy: the producer takes free nodes from its front.
        Node* dummy = NewNode();
        Node* first = dummy;
        for (size_t i = 0; i < nominalSize && first != nullptr; ++i)
        {
            Node* node = NewNode();
            if (node == nullptr)
                break;
            // Each new node goes in front: a nominal size of 2 gives second, first, dummy, with
            // two nodes free and the queue empty.
            node->next.store(first, std::memory_order_relaxed);
            first = node;
        }
        m_Head.store(dummy, std::memory_order_relaxed);
        m_Tail = dummy;
        m_FirstFree = first;
        m_KnownHead = dummy;
    }

    TNETMessageQueue::~TNETMessageQueue()
    {
        // Free nodes, dummy and queued nodes form one chain, so this walk frees them all.
        for (Node* node = m_FirstFree; node != nullptr;)
        {
            Node* next = node->next.load(std::memory_order_relaxed);
            TRELM_FREE(m_Label, node);
            node = next;
        }
    }

    TNETMessageQueue::Node* TNETMessageQueue::TakeFreeNode()
    {
        // The shared head is read only when the known free nodes are used up. The acquire pairs
        // with the release in Pop, so the consumer has finished with the nodes before it.
        if (m_FirstFree == m_KnownHead)
            m_KnownHead = m_Head.load(std::memory_order_acquire);
        if (m_FirstFree != m_KnownHead)
        {
            Node* node = m_FirstFree;
            m_FirstFree = node->next.load(std::memory_order_relaxed);
            return node;
        }
        Node* node = NewNode();
        if (node != nullptr)
            ++m_GrownNodes;
        return node;
    }

    bool TNETMessageQueue::Push(void* payload)
    {
        Node* node = TakeFreeNode();
        if (node == nullptr)
            return false;
        node->payload = payload;
        // A reused node still holds its old link. It must be null before the node is published,
        // because Pop takes null for the end.
        node->next.store(nullptr, std::memory_order_relaxed);
        // Counted before the node is linked; otherwise Pop could subtract first and the count
        // would wrap below zero.
        m_Count.fetch_add(1, std::memory_order_relaxed);
        m_Tail->next.store(node, std::memory_order_release);
        m_Tail = node;
        return true;
    }

    void* TNETMessageQueue::Pop()
    {
        Node* head = m_Head.load(std::memory_order_relaxed);
        Node* next = head->next.load(std::memory_order_acquire);
        if (next == nullptr)
            return nullptr;
        // The node read here becomes the new dummy, out of the producer's reach until the next
        // Pop.
        void* payload = next->payload;
        // The old dummy goes back to the producer once the head has moved past it.
        m_Head.store(next, std::memory_order_release);
        m_Count.fetch_sub(1, std::memory_order_release);
        return payload;
    }
}
