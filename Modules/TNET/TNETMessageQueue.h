#pragma once
// TNETMessageQueue: the transport's lock-free first-in-first-out queue of payload pointers for
// one producer thread and one consumer thread (the script thread's commands to a worker, a
// worker's events to the script, a connection's outgoing messages). A singly linked list of
// 16-byte nodes behind a dummy head; the producer reuses the nodes the consumer has passed and
// allocates a node only when none is free, so a queue in steady use allocates nothing. Created
// with nominal size + 1 nodes.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace TNET
{
    class TNETMessageQueue
    {
    public:
        TNETMessageQueue(size_t nominalSize, MemLabelId label);
        // The queue's payloads are the owner's: drain it first.
        ~TNETMessageQueue();
        TNETMessageQueue(const TNETMessageQueue&) = delete;
        TNETMessageQueue& operator=(const TNETMessageQueue&) = delete;

        // Producer. False when no node could be had (nothing queued).
        bool Push(void* payload);
        // Consumer. Null when empty.
        void* Pop();
        // Either thread; exact for the consumer, a moment old for the producer.
        size_t GetCount() const { return m_Count.load(std::memory_order_acquire); }
        // Nodes allocated beyond the first nominal size + 1.
        size_t GetGrownNodes() const { return m_GrownNodes; }

    private:
        struct Node
        {
            std::atomic<Node*> next;
            void* payload;
        };
        static_assert(sizeof(Node) == 16, "a queue node is two words");

        Node* NewNode();
        Node* TakeFreeNode();

        MemLabelId m_Label;
        std::atomic<size_t> m_Count{0};
        // Consumer side: the dummy node; the nodes before it are free for the producer.
        alignas(64) std::atomic<Node*> m_Head;
        // Producer side: the last node, the oldest free node, and how far the producer knows the
        // consumer to have gone.
        alignas(64) Node* m_Tail;
        Node* m_FirstFree;
        Node* m_KnownHead;
        size_t m_GrownNodes = 0;
    };
}
