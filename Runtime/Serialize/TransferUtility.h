#pragma once
// Transfer utilities over type trees.

class TypeTreeIterator;

// The descendant of node named by a dotted path ("m_Data.m_Size"), each component matched
// exactly against a child's name; a null iterator when a component has no match.
TypeTreeIterator FindNodeByPath(const TypeTreeIterator& node, const char* path);
