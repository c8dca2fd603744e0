#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

TypeTreeIterator FindNodeByPath(const TypeTreeIterator& node, const char* path)
{
    TypeTreeIterator current = node;
    while (!current.IsNull())
    {
        const char* dot = strchr(path, '.');
        const size_t length = dot != nullptr ? size_t(dot - path) : strlen(path);
        TypeTreeIterator child = current.Children();
        while (!child.IsNull())
        {
            const char* name = child.Name();
            if (name != nullptr && strncmp(name, path, length) == 0 && name[length] == '\0')
                break;
            child = child.Next();
        }
        if (child.IsNull() || dot == nullptr)
            return child;
        current = child;
        path = dot + 1;
    }
    return TypeTreeIterator();
}
