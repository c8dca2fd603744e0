#pragma once
// Small value objects the application's callbacks pass around: a text (NSString), a URL (NSURL),
// a block held as an object (NSBlock) and a dictionary of objects by text key (NSDictionary,
// mutable here; each value retained, a key set again replaces its value). Made with one
// reference. Any thread, one at a time per object.

#include "Platform/Foundation/NSObject.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class NSString : public NSObject
{
public:
    explicit NSString(std::string text) : m_Text(std::move(text)) {}
    const char* UTF8String() const { return m_Text.c_str(); }

private:
    std::string m_Text;
};

class NSURL : public NSObject
{
public:
    explicit NSURL(std::string absoluteString) : m_AbsoluteString(std::move(absoluteString)) {}
    const char* absoluteString() const { return m_AbsoluteString.c_str(); }

private:
    std::string m_AbsoluteString;
};

// A copied block.
class NSBlock : public NSObject
{
public:
    explicit NSBlock(std::function<void()> block) : m_Block(std::move(block)) {}
    void invoke() const { if (m_Block) m_Block(); }

private:
    std::function<void()> m_Block;
};

class NSDictionary : public NSObject
{
public:
    // capacity: the entries expected (a hint).
    explicit NSDictionary(size_t capacity = 0) { m_Entries.reserve(capacity); }
    // value null: nothing is stored.
    void setObjectForKey(NSObject* value, const char* key);
    // Null when there is no such key.
    NSObject* objectForKey(const char* key) const;
    size_t count() const { return m_Entries.size(); }

protected:
    ~NSDictionary() override;

private:
    std::vector<std::pair<std::string, NSObject*>> m_Entries;
};
