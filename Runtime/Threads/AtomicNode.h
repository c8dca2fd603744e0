#pragma once
// Nodes of the lock-free containers. The containers never allocate nodes: callers own them.
//   AtomicLink .... the link alone; any record that starts with one can sit on an AtomicStack or
//                   in an AtomicList chain.
//   AtomicNode .... the 32-byte node of AtomicQueue: a link and three data words.
// Links and data words are atomic (relaxed unless said otherwise): a stale popper or dequeuer
// may still read a node that its new owner is rewriting; its compare-and-swap then fails.
// Links are stored with release: a stale reader that follows one (a node moves between stacks
// and queues) then also sees how the linked node was made, even a node allocated just now.

#include <atomic>

struct AtomicLink
{
    std::atomic<AtomicLink*> next{nullptr};

    AtomicLink* Next() const { return next.load(std::memory_order_relaxed); }
    void SetNext(AtomicLink* link) { next.store(link, std::memory_order_release); }
};

struct AtomicNode : AtomicLink
{
    std::atomic<void*> data[3] = {};

    AtomicNode* NextNode() const { return static_cast<AtomicNode*>(Next()); }
    void* GetData(int index) const { return data[index].load(std::memory_order_relaxed); }
    void SetData(int index, void* value) { data[index].store(value, std::memory_order_relaxed); }
};

static_assert(sizeof(AtomicNode) == 32, "a queue node is four words");
