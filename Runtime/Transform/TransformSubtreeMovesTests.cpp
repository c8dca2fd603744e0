/*
 * Checks the subtree moves against a plain pointer tree that goes through the same changes. Forest
 * starts with one single-slot hierarchy per node, applies each move first to its child lists and
 * then to the storage, and reads the new slots back through the owner array. Check then compares
 * chain order, parents, sizes, values and free slots with the tree. A second test follows one
 * detach and one reallocation with fixed slot numbers.
 */
#include "Runtime/Transform/TransformSubtreeMoves.h"

#include "Runtime/Transform/TransformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace
{
    // The tree as it should be; each node finds its slot through the hierarchy's owner array.
    struct Node
    {
        // Null marks a root, and a root's h is the one that owns the storage for all its
        // descendants.
        Node* parent = nullptr;
        std::vector<Node*> children;
        TransformHierarchy* h = nullptr;
        int32_t slot = -1;
    };

    // The owner array is typed for Transform, so a Node pointer is stored there as an opaque tag
    // and cast back by AsNode before any member is read.
    Transform* AsOwner(Node* node) { return reinterpret_cast<Transform*>(node); }
    Node* AsNode(Transform* owner) { return reinterpret_cast<Node*>(owner); }

    class Forest
    {
    public:
        explicit Forest(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                m_Nodes.push_back(std::make_unique<Node>());
                Node* node = m_Nodes.back().get();
                node->h = TransformHierarchy::Create(1, kMemTransform);
                // The second argument is the last slot to reserve, not a count, so 0 takes the
                // single slot of this hierarchy.
                ReserveFront(*node->h, 0);
                node->h->m_Parent[0] = -1;
                node->h->m_SubtreeSize[0] = 1;
                node->h->m_Owner[0] = AsOwner(node);
                // The node's index doubles as its value, which lets Check see whether slot data
                // moved together with its owner.
                node->h->m_Local[0].t = Vector3f(float(i), 0, 0);
                node->slot = 0;
            }
        }
        ~Forest()
        {
            for (auto& node : m_Nodes)
            {
                // Nodes of one tree share a hierarchy, so it is destroyed through the root alone;
                // doing it per node would free it repeatedly.
                if (node->parent == nullptr)
                    TransformHierarchy::Destroy(node->h);
            }
        }

        Node* At(size_t i) const { return m_Nodes[i].get(); }
        size_t Size() const { return m_Nodes.size(); }

        static bool IsInSubtree(const Node* node, const Node* root)
        {
            // The walk starts at node itself, so a node counts as part of its own subtree and
            // SetParent refuses to put x under x.
            for (; node != nullptr; node = node->parent)
            {
                if (node == root)
                    return true;
            }
            return false;
        }

        static int32_t LastDescendantSlot(const Node* node)
        {
            // In depth-first order the last slot of a subtree belongs to the last child of the
            // last child, and so on. A node without children gives its own slot.
            while (!node->children.empty())
                node = node->children.back();
            return node->slot;
        }

        static int Count(const Node* node)
        {
            int n = 1;
            for (const Node* child : node->children)
                n += Count(child);
            return n;
        }

        // False when the move is refused (cycle or same parent).
        bool SetParent(Node* x, Node* p)
        {
            if (p == x->parent || (p != nullptr && IsInSubtree(p, x)))
                return false;
            // x leaves its old child list before after is looked up. If p is an ancestor of x, the
            // last descendant of p could otherwise lie inside the subtree being moved.
            Node* old = x->parent;
            if (old != nullptr)
                old->children.erase(std::find(old->children.begin(), old->children.end(), x));
            const uint32_t n = x->h->m_SubtreeSize[x->slot];
            if (p != nullptr)
            {
                // A move within one hierarchy reuses its own slots, so room is needed only when
                // slots arrive from another one.
                if (old == nullptr || old->h != p->h)
                    EnsureRoom(p, n);
                // Looked up after EnsureRoom, since a reallocation renumbers the slots, and before
                // x joins p's children, since x would then be its own predecessor.
                const int32_t after = LastDescendantSlot(p);
                p->children.push_back(x);
                if (old == nullptr)
                    MoveTreeInto(x->h, *p->h, p->slot, after);
                else if (old->h == p->h)
                    MoveSubtreeWithin(*p->h, x->slot, p->slot, after);
                else
                    MoveSubtreeAcross(*old->h, x->slot, *p->h, p->slot, after);
                x->parent = p;
                // MoveTreeInto has destroyed the hierarchy x->h pointed to, so the moved nodes
                // hold a stale pointer until this walk over the destination. It starts from
                // Root(p) because that node's h is current.
                Rebind(Root(p));
            }
            else
            {
                TransformHierarchy* own = DetachSubtree(*x->h, x->slot, kMemTransform);
                x->parent = nullptr;
                // Rebind takes the hierarchy from the node it is given, so x needs its new one
                // first.
                x->h = own;
                Rebind(x);
                Rebind(Root(old));
            }
            return true;
        }

        void MoveToSiblingIndex(Node* x, int index)
        {
            Node* father = x->parent;
            if (father == nullptr)
                return;
            std::vector<Node*>& siblings = father->children;
            const int count = int(siblings.size());
            if (index < count && index >= 0 && siblings[index] == x)
                return;
            // An index out of range means last place. With three siblings, -1 and 7 both become 2,
            // which is still a valid insertion point once x has been erased and two remain.
            if (index < 0 || index >= count)
                index = count - 1;
            siblings.erase(std::find(siblings.begin(), siblings.end(), x));
            siblings.insert(siblings.begin() + index, x);
            // The child list already has its new order, so the chain position follows from it:
            // directly after the father for index 0, otherwise after the whole subtree of the
            // preceding sibling. Slot numbers do not change in a move within one hierarchy, so no
            // Rebind follows.
            const int32_t after = index == 0 ? father->slot : LastDescendantSlot(siblings[index - 1]);
            MoveSubtreeWithin(*x->h, x->slot, father->slot, after);
        }

        // Every invariant of the storage, against this tree.
        void Check() const
        {
            for (const auto& root : m_Nodes)
            {
                if (root->parent != nullptr)
                    continue;
                const TransformHierarchy& h = *root->h;
                // ASSERT macros return only from Check, which is why the test asks HasFatalFailure
                // after calling it.
                ASSERT_EQ(root->slot, 0);
                std::vector<const Node*> order;
                PreOrder(root.get(), order);
                int32_t slot = 0, prev = -1;
                for (const Node* node : order)
                {
                    ASSERT_EQ(node->h, &h);
                    ASSERT_EQ(slot, node->slot) << "chain order is the depth-first order";
                    ASSERT_EQ(h.Prev()[slot], prev);
                    ASSERT_EQ(AsNode(h.m_Owner[slot]), node);
                    ASSERT_EQ(h.m_Parent[slot], node->parent ? node->parent->slot : -1);
                    ASSERT_EQ(int(h.m_SubtreeSize[slot]), Count(node));
                    ASSERT_EQ(h.m_Local[slot].t.x, float(Index(node))) << "values travel with their slot";
                    prev = slot;
                    slot = h.m_Next[slot];
                }
                // The chain must end exactly with the last node; a longer one would hold slots
                // that no node owns.
                ASSERT_EQ(slot, -1);
                std::vector<int32_t> free = FreeChainOf(h);
                // Used and free slots together make up the capacity, so a slot lost from both
                // chains or present in both shows here.
                ASSERT_EQ(free.size() + order.size(), size_t(h.m_Capacity));
                for (size_t i = 0; i < free.size(); ++i)
                    ASSERT_EQ(h.Prev()[free[i]], i == 0 ? -1 : free[i - 1]);
            }
        }

    private:
        static Node* Root(Node* node)
        {
            while (node->parent != nullptr)
                node = node->parent;
            return node;
        }

        // Owners learn their (hierarchy, slot) from the chain.
        static void Rebind(Node* root)
        {
            TransformHierarchy* h = root->h;
            // Depends on the root being in slot 0 and on m_Owner having travelled with the slots.
            for (int32_t slot = 0; slot != -1; slot = h->m_Next[slot])
            {
                AsNode(h->m_Owner[slot])->h = h;
                AsNode(h->m_Owner[slot])->slot = slot;
            }
        }

        static void EnsureRoom(Node* p, uint32_t extra)
        {
            Node* root = Root(p);
            const uint32_t needed = root->h->m_SubtreeSize[0] + extra;
            if (root->h->m_Capacity >= needed)
                return;
            // Doubles the need so that later arrivals often fit: 3 used slots and 2 arriving need
            // 5 and give a capacity of 10. The old hierarchy is gone afterwards, so the tree is
            // rebound at once.
            root->h = ReallocateHierarchyStorage(root->h, 2 * needed);
            Rebind(root);
        }

        static void PreOrder(const Node* node, std::vector<const Node*>& out)
        {
            out.push_back(node);
            for (const Node* child : node->children)
                PreOrder(child, out);
        }

        size_t Index(const Node* node) const
        {
            for (size_t i = 0; i < m_Nodes.size(); ++i)
            {
                if (m_Nodes[i].get() == node)
                    return i;
            }
            return size_t(-1);
        }

        std::vector<std::unique_ptr<Node>> m_Nodes;
    };
}

TEST(TransformSubtreeMovesTests, RandomReparentingAndSiblingMovesKeepTheChains)
{
    for (uint32_t seed : { 1u, 2u, 3u, 4u })
    {
        // A fixed seed repeats the same moves, so the seed and step printed on failure are enough
        // to reproduce it.
        std::mt19937 random(seed);
        Forest forest(24);
        int moves = 0;
        for (int step = 0; step < 600; ++step)
        {
            Node* x = forest.At(random() % forest.Size());
            const uint32_t choice = random() % 10;
            if (choice < 6)
            {
                // One choice in ten detaches x; five in ten pick a random parent, which may be x
                // itself or a descendant and is then refused.
                Node* p = choice == 0 ? nullptr : forest.At(random() % forest.Size());
                moves += forest.SetParent(x, p);
            }
            else
            {
                // Gives -1 to 4, so both the "last" request and indices past the end of short
                // child lists occur.
                forest.MoveToSiblingIndex(x, int(random() % 6) - 1);
            }
            forest.Check();
            if (::testing::Test::HasFatalFailure())
            {
                ADD_FAILURE() << "seed " << seed << " step " << step;
                return;
            }
        }
        // Guards against a run in which nearly all moves were refused and little was tested.
        EXPECT_GT(moves, 100) << seed;
    }
}

TEST(TransformSubtreeMovesTests, DetachingGivesAnExactHierarchyAndFreesTheSlots)
{
    // root { A { C, D }, B }
    TransformHierarchy* h = MakeTestHierarchy({ -1, 0, 1, 1, 0 });
    // Slot 1 is A, with C and D in slots 2 and 3. The copy packs them into 0 to 2, while the old
    // hierarchy keeps Root in 0 and B in 4 with three free slots between them.
    TransformHierarchy* a = DetachSubtree(*h, 1, kMemTransform);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Capacity, 3u);
    EXPECT_EQ(a->m_Parent[0], -1);
    EXPECT_EQ(a->m_SubtreeSize[0], 3u);
    EXPECT_EQ(UsedChain(*a), (std::vector<int32_t>{ 0, 1, 2 }));
    EXPECT_EQ(h->m_Capacity, 5u);
    EXPECT_EQ(h->m_SubtreeSize[0], 2u);
    EXPECT_EQ(UsedChain(*h), (std::vector<int32_t>{ 0, 4 }));
    EXPECT_EQ(FreeChainOf(*h).size(), 3u);

    // Growing keeps the tree in the front slots.
    TransformHierarchy* grown = ReallocateHierarchyStorage(h, 18);
    EXPECT_EQ(grown->m_Capacity, 18u);
    // The copy closes the gap, so B goes from slot 4 to slot 1 and 18 - 2 = 16 slots are free.
    EXPECT_EQ(UsedChain(*grown), (std::vector<int32_t>{ 0, 1 }));
    EXPECT_EQ(grown->m_Parent[1], 0);
    EXPECT_EQ(FreeChainOf(*grown).size(), 16u);
    TransformHierarchy::Destroy(grown);
    TransformHierarchy::Destroy(a);
}
