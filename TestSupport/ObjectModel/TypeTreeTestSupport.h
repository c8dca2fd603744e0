#pragma once
// Test helper: a type tree as text, one line per node (indented by level):
//     "<type> <name> <byte size> #<index> v<version>[ array] meta=<hex>"

#include <string>

class Object;
class TypeTree;

std::string DescribeTypeTree(const TypeTree& tree);
// The tree object's class builds under transferFlags (not cached).
std::string DescribeObjectTypeTree(Object& object, unsigned transferFlags = 0);
