#pragma once
// Classes looked up by name at run time (NSClassFromString), as the platform finds the classes
// linked into an application. A class here is a record of class methods, registered by name
// (by what the program links in, or by a test); a name nothing registered finds no class. Each
// method takes zero, one or two objects and answers an object (autoreleased, or null); a
// selector is answered only by the method of its argument count. Main thread.

#include <cstddef>
#include <string_view>

class NSObject;

struct NSClassMethod
{
    const char* selector;     // "loadPlugin:withName:"
    int argumentCount;        // 0, 1 or 2
    NSObject* (*implementation)(NSObject* first, NSObject* second);
};

struct NSClassRecord
{
    const char* name;
    const NSClassMethod* methods;
    size_t methodCount;
};

typedef const NSClassRecord* NSClassRef;

// A later registration of a name replaces the earlier; unregistering a record that is not the
// one registered does nothing.
void NSRegisterClass(const NSClassRecord* record);
void NSUnregisterClass(const NSClassRecord* record);

// Null for a null name or one no class is registered under.
NSClassRef NSClassFromString(const char* name);
// A class method of that selector (any argument count).
bool NSClassRespondsToSelector(NSClassRef cls, std::string_view selector);
// Sends the class method; null when the class has no method of that selector and argument count.
NSObject* NSClassPerformSelector(NSClassRef cls, std::string_view selector);
NSObject* NSClassPerformSelector(NSClassRef cls, std::string_view selector, NSObject* object);
NSObject* NSClassPerformSelector(NSClassRef cls, std::string_view selector, NSObject* object, NSObject* other);
