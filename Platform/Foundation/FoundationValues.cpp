#include "Platform/Foundation/FoundationValues.h"

#include <cstring>

NSURL* NSURL::URLWithString(const std::string& text)
{
    size_t colon = text.find(':');
    if (colon == 0 || colon == std::string::npos)
        return nullptr;
    for (size_t i = 0; i < colon; ++i)
    {
        char c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return nullptr;
    }
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7F)
            return nullptr;
    return new NSURL(text);
}

std::string NSURL::scheme() const
{
    const size_t colon = m_AbsoluteString.find(':');
    if (colon == 0 || colon == std::string::npos)
        return std::string();
    for (size_t i = 0; i < colon; ++i)
    {
        const char c = m_AbsoluteString[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return std::string();
    }
    return m_AbsoluteString.substr(0, colon);
}

NSDictionary::~NSDictionary()
{
    for (auto& entry : m_Entries)
        entry.second->release();
}

void NSDictionary::setObjectForKey(NSObject* value, const char* key)
{
    if (value == nullptr || key == nullptr)
        return;
    value->retain();
    for (auto& entry : m_Entries)
    {
        if (entry.first == key)
        {
            // Retained first: the old value may be the new one.
            entry.second->release();
            entry.second = value;
            return;
        }
    }
    m_Entries.emplace_back(key, value);
}

NSObject* NSDictionary::objectForKey(const char* key) const
{
    for (const auto& entry : m_Entries)
        if (key != nullptr && entry.first == key)
            return entry.second;
    return nullptr;
}

std::vector<std::string> NSDictionary::allKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_Entries.size());
    for (const auto& entry : m_Entries)
        keys.push_back(entry.first);
    return keys;
}

NSArray::~NSArray()
{
    for (NSObject* element : m_Elements)
        element->release();
}

void NSArray::addObject(NSObject* value)
{
    if (value == nullptr)
        return;
    m_Elements.push_back(value->retain());
}

NSValue* NSValue::valueWithBytes(const void* bytes, size_t size)
{
    NSValue* value = new NSValue();
    value->m_Size = size < kCapacity ? size : kCapacity;
    memcpy(value->m_Bytes, bytes, value->m_Size);
    return value;
}

void NSValue::getValue(void* out, size_t size) const
{
    memcpy(out, m_Bytes, size < m_Size ? size : m_Size);
}
