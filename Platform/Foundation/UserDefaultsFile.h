#pragma once
// The user defaults' file: one line of header, one line per value and a closing line with the
// number of values, so that a file cut anywhere does not read:
//
//     trelm-user-defaults 2
//     <type code> <key> <value>
//     end <count>
//
// (A version 1 file, written before the closing line, has none and still reads.)
// where the code is a number's ("cCiIsSlLqQ" integers, "f" float, "d" double; the value in
// decimal) or "@" for a text. Keys and texts are bytes, written with every byte outside the
// printable ASCII range, space and "%" as "%XX". The file is outside input: Parse checks every
// field and refuses the whole file on the first fault. Any thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct UserDefaultsValue
{
    // One of "cCiIsSlLqQfd@"; "?" for a registered default that is neither number nor text
    // (never in the file).
    char code = '@';
    int64_t integer = 0;   // the signed codes' value, the unsigned codes' value as two's complement
    double number = 0.0;   // "f" and "d"
    std::string text;      // "@"

    bool IsInteger() const;
    bool IsReal() const { return code == 'f' || code == 'd'; }
    bool IsText() const { return code == '@'; }
};

typedef std::map<std::string, UserDefaultsValue> UserDefaultsValues;

namespace UserDefaultsFile
{
    // Bounds on what the store holds, in bytes.
    constexpr size_t kMaxKeyBytes = 1024;
    constexpr size_t kMaxTextBytes = 1024 * 1024;
    constexpr size_t kMaxFileBytes = 8 * 1024 * 1024;

    std::string Format(const UserDefaultsValues& values);
    // False, with the line and reason in error, for a file that is not exactly what Format
    // writes of some values (also a key twice, a number out of its code's range, a line that is
    // cut); values is then empty.
    bool Parse(const char* bytes, size_t size, UserDefaultsValues& values, std::string& error);
}
