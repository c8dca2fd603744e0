/*
 * Keeps a process-wide table from enumeration class to member names and uses it to print boxed
 * enumeration values. EnumToString widens the boxed integer to int64_t, looks that up with
 * FindEnumName and falls back to the decimal number. Registration and lookup take the same lock,
 * so neither may be called with it held. Registered values must be widened the same way as boxed
 * ones, or the lookup misses.
 */
#include "Platform/Tarnix/EnumNames.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Tarnix
{
namespace
{
struct Names
{
    const Class* enumClass;
    std::vector<EnumName> members;
};

std::mutex s_Lock;
// A function-local static is built on first call, so a registration made during another file's
// static initialization still finds a constructed table.
std::vector<Names>& Table()
{
    static std::vector<Names> s_Table;
    return s_Table;
}

// The underlying integer of a boxed enumeration, widened with its own signedness.
int64_t UnderlyingValue(Object* box)
{
    // The box must be of an enumeration; EnumToString checks that before calling.
    const Class* underlying = box->GetClass()->GetUnderlyingClass();
    const void* at = Unbox(box);
    switch (underlying->GetValueSize())
    {
    // The size alone does not settle the sign: the byte FF is 255 under uint8_t but -1 under
    // int8_t.
    case 1:
        return underlying == ClassOf<uint8_t>() || underlying == ClassOf<bool>() ? int64_t(*static_cast<const uint8_t*>(at))
                                                                                 : int64_t(*static_cast<const int8_t*>(at));
    case 2:
        return underlying == ClassOf<uint16_t>() || underlying == ClassOf<char16_t>() ? int64_t(*static_cast<const uint16_t*>(at))
                                                                                      : int64_t(*static_cast<const int16_t*>(at));
    case 4:
        return underlying == ClassOf<uint32_t>() ? int64_t(*static_cast<const uint32_t*>(at)) : int64_t(*static_cast<const int32_t*>(at));
    // Eight bytes. An unsigned value above INT64_MAX comes out negative with its bits intact, and
    // EnumToString casts it back.
    default:
        int64_t value;
        std::memcpy(&value, at, sizeof(value));
        return value;
    }
}
} // namespace

void RegisterEnumNames(const Class* enumClass, std::initializer_list<EnumName> names)
{
    std::lock_guard hold(s_Lock);
    // Keeps one entry for a class. Later names go to the end, so for a value with several names
    // the earliest registered still wins.
    for (Names& entry : Table())
    {
        if (entry.enumClass == enumClass)
        {
            entry.members.insert(entry.members.end(), names.begin(), names.end());
            return;
        }
    }
    Table().push_back(Names{enumClass, std::vector<EnumName>(names)});
}

const char* FindEnumName(const Class* enumClass, int64_t value)
{
    std::lock_guard hold(s_Lock);
    for (const Names& entry : Table())
    {
        if (entry.enumClass != enumClass)
            continue;
        // The returned pointer is to the registered text, not into the vector, so it stays good
        // after the lock is released and the table grows.
        for (const EnumName& member : entry.members)
            if (member.value == value)
                return member.name;
    }
    return nullptr;
}

String* EnumToString(Object* boxedEnum)
{
    if (boxedEnum == nullptr)
        return nullptr;
    if (!boxedEnum->GetClass()->IsEnum())
        RaiseNew(ArgumentException::StaticClass(), "the value is not of an enumeration");
    const int64_t value = UnderlyingValue(boxedEnum);
    const Class* underlying = boxedEnum->GetClass()->GetUnderlyingClass();
    if (const char* name = FindEnumName(boxedEnum->GetClass(), value))
        return String::New(name);
    // An unsigned 64-bit value above the signed range prints as the unsigned number.
    const std::string number = underlying == ClassOf<uint64_t>() ? std::to_string(uint64_t(value)) : std::to_string(value);
    return String::New(number.c_str());
}
} // namespace Tarnix
