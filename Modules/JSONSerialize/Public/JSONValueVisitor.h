#pragma once
// A parsed JSON value walked as events, for code that keeps a document's values in a tree of
// its own (the analytics configuration store). Integers arrive as the narrowest of int32, int64
// and uint64 that holds them; other numbers as doubles. Depth first, members in document order.
#include "Runtime/Core/Containers/StringFwd.h"

#include <cstddef>
#include <cstdint>

class JSONRead;

class JSONValueVisitor
{
public:
    virtual void Null() = 0;
    virtual void Bool(bool value) = 0;
    virtual void Int32(int32_t value) = 0;
    virtual void Int64(int64_t value) = 0;
    virtual void UInt64(uint64_t value) = 0;
    virtual void Double(double value) = 0;
    virtual void String(const char* text, size_t length) = 0;
    virtual void BeginArray() = 0;
    virtual void EndArray() = 0;
    virtual void BeginObject() = 0;
    // Before each member's value.
    virtual void Key(const char* text, size_t length) = 0;
    virtual void EndObject() = 0;

protected:
    ~JSONValueVisitor() = default;
};

// The reader's current value (the whole document after construction); a reader whose text did
// not parse visits nothing and answers false.
bool VisitJSONValue(const JSONRead& reader, JSONValueVisitor& visitor);
