// libFuzzer target: the stored type-tree forms. The first byte picks the format version and the
// byte order; the rest is the metadata block. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int formatVersion = 2 + (data[0] & 0x1F) % 18;
    const bool swap = (data[0] & 0x80) != 0;
    const uint8_t* position = data + 1;
    const uint8_t* end = data + size;
    TypeTree tree;
    if (TypeTree::ReadTypeTree(tree, position, end, formatVersion, swap))
    {
        if (position > end)
            __builtin_trap();
        // Every name of a tree that read must resolve; walking it must stay inside the nodes.
        for (size_t i = 0; i < tree.Nodes().size(); ++i)
        {
            const TypeTreeIterator node(tree.GetData(), i);
            if (node.Name() == nullptr || node.Type() == nullptr)
                __builtin_trap();
            (void)node.Children();
            (void)node.Parent();
            (void)node.Last();
        }
        TypeTree copy;
        copy = tree;
        if (!TypeTreeEqual(copy.Root(), tree.Root()))
            __builtin_trap();
    }
    return 0;
}
