#pragma once
// The member names of script enumerations, registered beside their classes, and what an
// enumeration value prints as: its member's name, else its number, as the class library prints a
// value no member has. Names are registered at start-up (texts that live for the process) and
// read from any thread.
#include <cstdint>
#include <initializer_list>

namespace Tarnix
{
class Class;
class Object;
class String;

struct EnumName
{
    const char* name;
    int64_t value;
};

// A second registration of a class adds its names after the first's.
void RegisterEnumNames(const Class* enumClass, std::initializer_list<EnumName> names);
// The first member with that value; null when none has it.
const char* FindEnumName(const Class* enumClass, int64_t value);
// A boxed enumeration's text; null for null. Raises ArgumentException for a box of no enumeration.
String* EnumToString(Object* boxedEnum);
} // namespace Tarnix
