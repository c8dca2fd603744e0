#pragma once
// Small value objects the application's callbacks and property lists pass around: a text
// (NSString), a URL (NSURL), a block held as an object (NSBlock), a number (NSNumber: an integer
// or a boolean), an array of objects (NSArray) and a dictionary of objects by text key
// (NSDictionary), a pointer boxed as an object (NSValue); the containers are mutable here, each element retained, and a dictionary key
// set again replaces its value. Made with one reference. Any thread, one at a time per object.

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
    // "file://" and the path as it stands (this system's file URLs are never percent-decoded).
    static NSURL* fileURLWithPath(const std::string& path) { return new NSURL("file://" + path); }
    // Null for a text that is no URL: empty, without a scheme, or holding a space or control
    // byte.
    static NSURL* URLWithString(const std::string& text);
    const char* absoluteString() const { return m_AbsoluteString.c_str(); }
    // The letters, digits, "+", "-" and "." before the first ":", led by a letter; "" for none.
    std::string scheme() const;
    // A file URL's path; "" for any other URL.
    std::string path() const { return m_AbsoluteString.compare(0, 7, "file://") == 0 ? m_AbsoluteString.substr(7) : std::string(); }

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

// A small plain value carried as an object: a pointer (not owned) or the bytes of a value of up
// to 32 bytes (UIKit's rectangles, NSValueWithCGRect).
class NSValue : public NSObject
{
public:
    static constexpr size_t kCapacity = 32;

    static NSValue* valueWithPointer(const void* pointer) { return valueWithBytes(&pointer, sizeof(pointer)); }
    void* pointerValue() const
    {
        void* pointer = nullptr;
        getValue(&pointer, sizeof(pointer));
        return pointer;
    }
    // size is at most kCapacity.
    static NSValue* valueWithBytes(const void* bytes, size_t size);
    // Copies min(size, the stored size) bytes; the rest of out is left alone.
    void getValue(void* out, size_t size) const;

private:
    NSValue() = default;

    unsigned char m_Bytes[kCapacity] = {};
    size_t m_Size = 0;
};

class NSNumber : public NSObject
{
public:
    static NSNumber* numberWithLongLong(long long value) { return new NSNumber(value, false); }
    static NSNumber* numberWithBool(bool value) { return new NSNumber(value ? 1 : 0, true); }
    long long longLongValue() const { return m_Value; }
    bool boolValue() const { return m_Value != 0; }
    // Made as a boolean (a property list's <true/> or <false/>).
    bool isBoolean() const { return m_Boolean; }

private:
    NSNumber(long long value, bool boolean) : m_Value(value), m_Boolean(boolean) {}

    long long m_Value;
    bool m_Boolean;
};

class NSArray : public NSObject
{
public:
    // value null: nothing is added.
    void addObject(NSObject* value);
    size_t count() const { return m_Elements.size(); }
    NSObject* objectAtIndex(size_t index) const { return index < m_Elements.size() ? m_Elements[index] : nullptr; }

protected:
    ~NSArray() override;

private:
    std::vector<NSObject*> m_Elements;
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
    // In the order the keys were first set.
    std::vector<std::string> allKeys() const;

protected:
    ~NSDictionary() override;

private:
    std::vector<std::pair<std::string, NSObject*>> m_Entries;
};
