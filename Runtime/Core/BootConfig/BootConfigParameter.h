#pragma once
// BootConfigParameter<T>: a typed start-up switch read from the boot configuration, declared as
// one static per key by the unit that uses it (T is bool, int32_t or const char*):
//
//     static BootConfigParameter<int32_t> s_IdleLoops("max-num-loops-no-job-before-going-idle", 10);
//     int loops = s_IdleLoops.Get();
//
// Reading: a missing key gives the default. bool: a key without value, an empty value, "true",
// "yes", "1" or "on" give true; "false", "no", "0" or "off" give false (ASCII case-insensitive);
// anything else the default. int32_t: the default unless "%d" reads exactly one number.
// const char*: the value itself (null for a key without that value).

#include <cstddef>
#include <cstdint>

class BootConfigData;

template<typename T>
class BootConfigParameter
{
public:
    // data: the store to read, the process-wide one by default. key must outlive the parameter.
    constexpr BootConfigParameter(const char* key, T defaultValue, BootConfigData* data = nullptr)
        : m_Data(data), m_Key(key), m_Default(defaultValue) {}

    T Get(size_t index = 0) const;
    const char* GetKey() const { return m_Key; }
    T GetDefault() const { return m_Default; }

private:
    BootConfigData* m_Data;
    const char* m_Key;
    T m_Default;
};

extern template class BootConfigParameter<bool>;
extern template class BootConfigParameter<int32_t>;
extern template class BootConfigParameter<const char*>;
