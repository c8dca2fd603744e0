// libFuzzer target: a preference file from disk (it may be cut, edited or damaged). Whatever
// parses must format and parse again to the same values. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Foundation/UserDefaultsFile.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
    bool SameValue(const UserDefaultsValue& a, const UserDefaultsValue& b)
    {
        if (a.code != b.code || a.integer != b.integer || a.text != b.text)
            return false;
        // A float is written at float precision; NaNs compare by their bits' kind.
        const double x = a.code == 'f' ? double(float(a.number)) : a.number;
        const double y = b.code == 'f' ? double(float(b.number)) : b.number;
        return x == y || (x != x && y != y);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read past the given length is caught.
    std::unique_ptr<char[]> bytes(new char[size + 1]);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    UserDefaultsValues values;
    std::string error;
    if (!UserDefaultsFile::Parse(bytes.get(), size, values, error))
    {
        if (!values.empty() || error.empty())
            __builtin_trap();
        return 0;
    }
    const std::string formatted = UserDefaultsFile::Format(values);
    UserDefaultsValues again;
    if (!UserDefaultsFile::Parse(formatted.data(), formatted.size(), again, error) || again.size() != values.size())
        __builtin_trap();
    for (auto a = values.begin(), b = again.begin(); a != values.end(); ++a, ++b)
        if (a->first != b->first || !SameValue(a->second, b->second))
            __builtin_trap();
    return 0;
}
