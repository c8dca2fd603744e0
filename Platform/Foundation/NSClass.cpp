#include "Platform/Foundation/NSClass.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    std::mutex s_ClassLock;
    std::vector<const NSClassRecord*>& Registry()
    {
        static std::vector<const NSClassRecord*> classes;
        return classes;
    }

    const NSClassMethod* FindMethod(NSClassRef cls, std::string_view selector, int argumentCount)
    {
        if (cls == nullptr)
            return nullptr;
        for (size_t i = 0; i < cls->methodCount; ++i)
        {
            const NSClassMethod& method = cls->methods[i];
            if (method.selector != nullptr && selector == method.selector && (argumentCount < 0 || method.argumentCount == argumentCount))
                return &method;
        }
        return nullptr;
    }

    NSObject* Perform(NSClassRef cls, std::string_view selector, int argumentCount, NSObject* first, NSObject* second)
    {
        const NSClassMethod* method = FindMethod(cls, selector, argumentCount);
        return method != nullptr && method->implementation != nullptr ? method->implementation(first, second) : nullptr;
    }
}

void NSRegisterClass(const NSClassRecord* record)
{
    if (record == nullptr || record->name == nullptr)
        return;
    std::lock_guard<std::mutex> hold(s_ClassLock);
    std::vector<const NSClassRecord*>& classes = Registry();
    for (const NSClassRecord*& registered : classes)
        if (strcmp(registered->name, record->name) == 0)
        {
            registered = record;
            return;
        }
    classes.push_back(record);
}

void NSUnregisterClass(const NSClassRecord* record)
{
    std::lock_guard<std::mutex> hold(s_ClassLock);
    std::vector<const NSClassRecord*>& classes = Registry();
    for (size_t i = 0; i < classes.size(); ++i)
        if (classes[i] == record)
        {
            classes.erase(classes.begin() + ptrdiff_t(i));
            return;
        }
}

NSClassRef NSClassFromString(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> hold(s_ClassLock);
    for (const NSClassRecord* registered : Registry())
        if (strcmp(registered->name, name) == 0)
            return registered;
    return nullptr;
}

bool NSClassRespondsToSelector(NSClassRef cls, std::string_view selector)
{
    return FindMethod(cls, selector, -1) != nullptr;
}

NSObject* NSClassPerformSelector(NSClassRef cls, std::string_view selector)
{
    return Perform(cls, selector, 0, nullptr, nullptr);
}

NSObject* NSClassPerformSelector(NSClassRef cls, std::string_view selector, NSObject* object)
{
    return Perform(cls, selector, 1, object, nullptr);
}

NSObject* NSClassPerformSelector(NSClassRef cls, std::string_view selector, NSObject* object, NSObject* other)
{
    return Perform(cls, selector, 2, object, other);
}
