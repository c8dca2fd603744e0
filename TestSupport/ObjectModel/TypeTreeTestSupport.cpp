/*
 * Writes a type tree out as text, from a finished tree or from one built on the spot by
 * transferring a live object into a builder.
 */
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdio>

std::string DescribeTypeTree(const TypeTree& tree)
{
    std::string text;
    for (size_t i = 0; i < tree.Nodes().size(); ++i)
    {
        const TypeTreeIterator node(tree.GetData(), i);
        const TypeTreeNode& n = node.GetNode();
        char line[256];
        // The empty string padded to twice the level makes the indent, so a level 3 node starts
        // after six spaces.
        snprintf(line, sizeof(line), "%*s%s %s %d #%d v%d%s meta=%x\n", n.m_Level * 2, "", node.Type(), node.Name(),
                 n.m_ByteSize, n.m_Index, n.m_Version, n.IsArray() ? " array" : "", n.m_MetaFlag);
        text += line;
    }
    return text;
}

std::string DescribeObjectTypeTree(Object& object, unsigned transferFlags)
{
    const TypeRecord* type = object.GetType();
    TypeTree tree;
    TypeTreeBuilder builder(transferFlags, tree, &object, uint32_t(type->size));
    // The root is opened by hand around the transfer, so the object's fields land beneath it.
    builder.OpenField("Base", type->className, &object, 0);
    object.TransferTypeTree(builder);
    builder.CloseField();
    return DescribeTypeTree(tree);
}
