/*
 * Turns the stored text of a boot configuration key into a bool, an int32_t or a string. Get picks
 * the store, returns the default for a missing key, and otherwise leaves the value, which may be
 * null, to the ParseValue overload chosen by the type of the default.
 */
#include "Runtime/Core/BootConfig/BootConfigParameter.h"

#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

namespace
{
    const BootConfigData& Store(const BootConfigData* data)
    {
        return data != nullptr ? *data : GetBootConfigData();
    }

    bool ParseValue(const char* value, bool defaultValue)
    {
        if (value == nullptr || value[0] == 0)
            return true;
        for (const char* yes : { "true", "yes", "1", "on" })
        {
            if (StrICmp(value, yes) == 0)
                return true;
        }
        for (const char* no : { "false", "no", "0", "off" })
        {
            if (StrICmp(value, no) == 0)
                return false;
        }
        return defaultValue;
    }

    // As sscanf "%d" (leading white space, a sign, digits, the rest ignored), but defined for
    // numbers out of range: those keep their low 32 bits (saturated beyond 64 bits).
    int32_t ParseValue(const char* value, int32_t defaultValue)
    {
        if (value == nullptr)
            return defaultValue;
        char* end = nullptr;
        // strtoll sets errno on overflow but never resets it, so an old ERANGE would be mistaken
        // for a new one.
        errno = 0;
        const long long parsed = strtoll(value, &end, 10);
        if (end == value)
            return defaultValue;
        if (errno == ERANGE)
            return parsed < 0 ? INT32_MIN : INT32_MAX;
        // For example, 4294967295 fits 64 bits and becomes -1.
        return int32_t(uint32_t(uint64_t(parsed)));
    }

    const char* ParseValue(const char* value, const char*)
    {
        return value;
    }
}

template<typename T>
T BootConfigParameter<T>::Get(size_t index) const
{
    const BootConfigData& store = Store(m_Data);
    if (!store.HasKey(m_Key))
        return m_Default;
    return ParseValue(store.GetValue(m_Key, index), m_Default);
}

// The header declares these instantiations extern, so their code is emitted here; another T would
// not link.
template class BootConfigParameter<bool>;
template class BootConfigParameter<int32_t>;
template class BootConfigParameter<const char*>;
