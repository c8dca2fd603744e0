#include "Platform/Foundation/FoundationValues.h"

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
