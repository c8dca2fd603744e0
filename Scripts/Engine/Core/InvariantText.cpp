/*
 * Builds text from a format string with numbered items such as "{0,8:F2}", without consulting any
 * locale. Both Format overloads end in Compose, which copies literal text, parses each item's
 * header and hands the argument to AppendArgument. That picks a number writer by the argument's
 * boxed class, or falls back to its ToString. The writers append to a UTF-16 buffer that becomes a
 * script string only at the end. Bad format text raises a FormatException, and failed allocations
 * throw std::bad_alloc.
 */
#include "Scripts/Engine/Core/InvariantText.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <type_traits>

namespace TrelmEngine
{
namespace
{
using Tarnix::String;

// Index and alignment stop below this, as the class library's formatting does: a hostile
// format text cannot ask for a huge allocation.
constexpr int32_t kFormatLimit = 1000000;

// Marked noreturn so that callers can end a branch or a switch default with it and need no value
// to return.
[[noreturn]] void RaiseFormat(const char* message)
{
    Tarnix::RaiseNew(Tarnix::FormatException::StaticClass(), message);
}

[[noreturn]] void RaiseMalformed()
{
    RaiseFormat("Input string was not in a correct format.");
}

// Widens byte by byte, so it suits ASCII only. The step through unsigned char stops a negative
// char from being sign-extended: 0xE9 would otherwise become 0xFFE9.
void AppendAscii(std::u16string& out, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
}

void AppendAscii(std::u16string& out, const char* text)
{
    AppendAscii(out, text, std::char_traits<char>::length(text));
}

// A format specifier: a letter and an optional precision of up to two digits (so at most 99).
struct Specifier
{
    char letter; // 0 when the specifier is empty
    int32_t precision; // -1 when not given
};

// "F2" gives {'F', 2}, "D10" gives {'D', 10}, "X" gives {'X', -1}. Only the shape is checked here;
// whether the letter suits the value is decided by the number writers. The size limit of 3 is what
// holds the precision to 99.
Specifier ParseSpecifier(const std::u16string& spec)
{
    if (spec.empty())
        return {0, -1};
    const char16_t letter = spec[0];
    if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z')) || spec.size() > 3)
        RaiseFormat("Format specifier was invalid.");
    int32_t precision = -1;
    for (size_t i = 1; i < spec.size(); ++i)
    {
        if (spec[i] < u'0' || spec[i] > u'9')
            RaiseFormat("Format specifier was invalid.");
        precision = (precision < 0 ? 0 : precision * 10) + (spec[i] - u'0');
    }
    return {static_cast<char>(letter), precision};
}

// Shortest round-trip digits laid out as the class library does: plain notation for decimal
// exponents -4 to 14, else d.dddE+XX with at least two exponent digits.
template<class F>
void AppendShortest(std::u16string& out, F value)
{
    // Handled first because the code below relies on finding an 'e' in the text, which NaN and the
    // infinities do not have.
    if (std::isnan(value))
        return AppendAscii(out, "NaN");
    if (std::isinf(value))
        return AppendAscii(out, value < 0 ? "-Infinity" : "Infinity");
    char buffer[64];
    // The scientific form is made first just to learn the decimal exponent: 123456.789 gives
    // "1.23456789e+05", so exponent 5 and plain notation. The shortest digits of a double take at
    // most 24 characters here, well inside the buffer.
    const std::to_chars_result scientific = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    const std::string text(buffer, scientific.ptr);
    const size_t e = text.find('e');
    const int exponent = std::stoi(text.substr(e + 1));
    if (exponent >= -4 && exponent < 15)
    {
        // Overwrites `buffer`, which is fine because `text` holds its own copy. Zero has exponent
        // 0 and so prints as "0".
        const std::to_chars_result fixed = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
        return AppendAscii(out, buffer, static_cast<size_t>(fixed.ptr - buffer));
    }
    // Keeps the digits before the 'e' and writes the exponent anew: 1e15 becomes "1E+15", 0.00001
    // becomes "1E-05" and 1e100 becomes "1E+100".
    AppendAscii(out, text.c_str(), e);
    char exponentText[16];
    std::snprintf(exponentText, sizeof(exponentText), "E%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    AppendAscii(out, exponentText);
}

template<class F>
void AppendFixed(std::u16string& out, F value, int32_t decimals)
{
    if (std::isnan(value))
        return AppendAscii(out, "NaN");
    if (std::isinf(value))
        return AppendAscii(out, value < 0 ? "-Infinity" : "Infinity");
    // Large enough for the worst case: the biggest double has 309 integer digits, and a sign, a
    // point and 99 decimals bring that to 410.
    char buffer[512];
    // Widening a float to double is exact, so the decimals are those of the stored value: 0.1f
    // with 10 decimals prints 0.1000000015. Likewise the double 2.675 lies just under its written
    // value and prints as 2.67 with two.
    const std::to_chars_result fixed = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value), std::chars_format::fixed, decimals);
    AppendAscii(out, buffer, static_cast<size_t>(fixed.ptr - buffer));
}

// The precision counts only for F, where 2 is the default; the shortest forms ignore it.
template<class F>
void AppendReal(std::u16string& out, F value, const Specifier& spec)
{
    switch (spec.letter)
    {
    case 0:
    case 'G':
    case 'g':
    case 'R':
    case 'r':
        return AppendShortest(out, value);
    case 'F':
    case 'f':
        return AppendFixed(out, value, spec.precision < 0 ? 2 : spec.precision);
    default:
        RaiseFormat("Format specifier was invalid.");
    }
}

// `hexBits` is the value's two's-complement bits at its own width, which hexadecimal shows;
// the sign and magnitude are apart so the whole unsigned 64-bit range prints.
void AppendInteger(std::u16string& out, bool negative, uint64_t magnitude, uint64_t hexBits, const Specifier& spec)
{
    char buffer[128];
    std::to_chars_result digits{};
    switch (spec.letter)
    {
    case 0:
    case 'G':
    case 'g':
    case 'D':
    case 'd':
        digits = std::to_chars(buffer, buffer + sizeof(buffer), magnitude);
        break;
    // Works on the bits, not the magnitude, so no sign is written: an int32 of -1 gives FFFFFFFF,
    // an int8 of -1 gives FF.
    case 'X':
    case 'x':
        digits = std::to_chars(buffer, buffer + sizeof(buffer), hexBits, 16);
        if (spec.letter == 'X')
            for (char* c = buffer; c < digits.ptr; ++c)
                if (*c >= 'a' && *c <= 'f')
                    *c = static_cast<char>(*c - 'a' + 'A');
        break;
    // An integer has no fraction, so the decimals are plain zeros: -7 with F1 gives "-7.0", with F
    // "-7.00", and with F0 "-7" without a point. This case writes everything itself and returns
    // before the padding below.
    case 'F':
    case 'f':
        if (negative)
            out.push_back(u'-');
        digits = std::to_chars(buffer, buffer + sizeof(buffer), magnitude);
        AppendAscii(out, buffer, static_cast<size_t>(digits.ptr - buffer));
        if (spec.precision != 0)
        {
            out.push_back(u'.');
            out.append(static_cast<size_t>(spec.precision < 0 ? 2 : spec.precision), u'0');
        }
        return;
    default:
        RaiseFormat("Format specifier was invalid.");
    }
    const bool hex = spec.letter == 'X' || spec.letter == 'x';
    if (negative && !hex)
        out.push_back(u'-');
    const size_t length = static_cast<size_t>(digits.ptr - buffer);
    // The precision is a minimum digit count that leaves out the sign: -42 with D5 gives "-00042",
    // and 255 with X4 gives "00FF". Longer numbers are not cut.
    if (spec.precision > 0 && static_cast<size_t>(spec.precision) > length)
        out.append(static_cast<size_t>(spec.precision) - length, u'0');
    AppendAscii(out, buffer, length);
}

// A null string adds nothing, which covers a ToString that returns null.
void AppendString(std::u16string& out, String* text)
{
    if (text)
        out.append(text->GetChars(), static_cast<size_t>(text->GetLength()));
}

// An exact class match, with no conversion between number types; ValueOf relies on this check, as
// it casts the box's contents blindly.
template<class V>
bool IsBoxed(Tarnix::Object* argument)
{
    return argument->GetClass() == Tarnix::ClassOf<V>();
}

template<class V>
V ValueOf(Tarnix::Object* argument)
{
    return *static_cast<V*>(Tarnix::Unbox(argument));
}

template<class I>
void AppendIntegerOf(std::u16string& out, I value, const std::u16string& format)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic avoids overflow for the smallest value: the int64 minimum
    // gives 9223372036854775808, which has no positive int64.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Going through the unsigned type of the same width keeps hexadecimal from being sign-extended
    // to 64 bits.
    AppendInteger(out, negative, magnitude, static_cast<std::make_unsigned_t<I>>(value), ParseSpecifier(format));
}

// A null argument prints as nothing, but Compose still pads it, so "{0,3}" gives three spaces.
// Only numbers look at the format; for booleans, characters and other objects it is ignored, even
// when it is no valid specifier.
void AppendArgument(std::u16string& out, Tarnix::Object* argument, const std::u16string& format)
{
    if (!argument)
        return;
    if (IsBoxed<float>(argument))
        return AppendReal(out, ValueOf<float>(argument), ParseSpecifier(format));
    if (IsBoxed<double>(argument))
        return AppendReal(out, ValueOf<double>(argument), ParseSpecifier(format));
    if (IsBoxed<int32_t>(argument))
        return AppendIntegerOf(out, ValueOf<int32_t>(argument), format);
    if (IsBoxed<uint8_t>(argument))
        return AppendIntegerOf(out, ValueOf<uint8_t>(argument), format);
    if (IsBoxed<int64_t>(argument))
        return AppendIntegerOf(out, ValueOf<int64_t>(argument), format);
    if (IsBoxed<uint64_t>(argument))
        return AppendIntegerOf(out, ValueOf<uint64_t>(argument), format);
    if (IsBoxed<uint32_t>(argument))
        return AppendIntegerOf(out, ValueOf<uint32_t>(argument), format);
    if (IsBoxed<int16_t>(argument))
        return AppendIntegerOf(out, ValueOf<int16_t>(argument), format);
    if (IsBoxed<uint16_t>(argument))
        return AppendIntegerOf(out, ValueOf<uint16_t>(argument), format);
    if (IsBoxed<int8_t>(argument))
        return AppendIntegerOf(out, ValueOf<int8_t>(argument), format);
    // The box is read as a byte, so any non-zero content counts as True.
    if (IsBoxed<bool>(argument))
        return AppendAscii(out, ValueOf<uint8_t>(argument) != 0 ? "True" : "False");
    if (IsBoxed<char16_t>(argument))
        return out.push_back(ValueOf<char16_t>(argument));
    AppendString(out, argument->ToString());
}

// A decimal number of the item header; stops at the limit.
int32_t ParseNumber(const char16_t* text, size_t length, size_t& at)
{
    if (at >= length || text[at] < u'0' || text[at] > u'9')
        RaiseMalformed();
    int32_t value = 0;
    while (at < length && text[at] >= u'0' && text[at] <= u'9')
    {
        value = value * 10 + (text[at++] - u'0');
        // Tested after every digit, so `value` is below 1000000 before each multiplication and
        // cannot overflow. 999999 passes; 1000000 is refused.
        if (value >= kFormatLimit)
            RaiseMalformed();
    }
    return value;
}

// Padded items can make the text far longer than the format; a string holds at most int32 max
// units, so a longer text is refused as out of memory rather than cut.
void CheckLength(const std::u16string& out)
{
    if (out.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::bad_alloc();
}

void SkipSpaces(const char16_t* text, size_t length, size_t& at)
{
    while (at < length && text[at] == u' ')
        ++at;
}

// Takes "{0,-5:F1}|" with a float of 2.5 as follows: index 0, alignment -5, format "F1", item
// "2.5", then two spaces to reach width 5, giving "2.5  |". Doubled braces stand for single ones,
// and a lone closing brace is malformed.
String* Compose(const char16_t* text, size_t length, Tarnix::Object* const* args, int32_t argCount)
{
    std::u16string out;
    size_t at = 0;
    while (at < length)
    {
        const char16_t c = text[at++];
        if (c == u'}')
        {
            if (at < length && text[at] == u'}')
            {
                out.push_back(u'}');
                ++at;
                continue;
            }
            RaiseMalformed();
        }
        if (c != u'{')
        {
            out.push_back(c);
            continue;
        }
        if (at < length && text[at] == u'{')
        {
            out.push_back(u'{');
            ++at;
            continue;
        }
        const int32_t index = ParseNumber(text, length, at);
        // Spaces are allowed after the index and around the alignment, but not before the index or
        // between the minus and its digits: "{0 , -5 }" is accepted, "{ 0}" and "{0,- 5}" are not.
        SkipSpaces(text, length, at);
        int32_t alignment = 0;
        if (at < length && text[at] == u',')
        {
            ++at;
            SkipSpaces(text, length, at);
            const bool left = at < length && text[at] == u'-';
            if (left)
                ++at;
            alignment = ParseNumber(text, length, at);
            if (left)
                alignment = -alignment;
            SkipSpaces(text, length, at);
        }
        std::u16string format;
        if (at < length && text[at] == u':')
        {
            ++at;
            // The first closing brace ends the format, so braces cannot be escaped inside it.
            while (at < length && text[at] != u'}')
            {
                if (text[at] == u'{')
                    RaiseMalformed();
                format.push_back(text[at++]);
            }
        }
        if (at >= length || text[at] != u'}')
            RaiseMalformed();
        ++at;
        // Checked once the whole item has parsed, so a malformed item is reported as such even
        // when its index is out of range too. ParseNumber cannot return a negative index.
        if (index >= argCount)
            RaiseFormat("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        std::u16string item;
        // Goes to a separate string because left padding depends on the item's length, which is
        // known only afterwards.
        AppendArgument(item, args[index], format);
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (alignment > 0 && item.size() < width)
            out.append(width - item.size(), u' ');
        out += item;
        if (alignment < 0 && item.size() < width)
            out.append(width - item.size(), u' ');
        // Checked after every item so that a run of wide items stops soon after passing the limit.
        // The check after the loop covers trailing literal text and makes the cast to int32 exact.
        CheckLength(out);
    }
    CheckLength(out);
    String* result = String::NewUtf16(out.data(), static_cast<int32_t>(out.size()));
    if (!result)
        throw std::bad_alloc();
    return result;
}

// Turns a failed box into an exception, so that null in an argument list means a null argument and
// not a lost value.
template<class V>
Tarnix::Object* BoxOrThrow(V value)
{
    Tarnix::Object* box = Tarnix::Box(value);
    if (!box)
        throw std::bad_alloc();
    return box;
}
} // namespace

// For C++ callers of the initializer-list Format. The box's class selects the writer, so
// BoxByte(200) under X prints "C8".
Tarnix::Object* BoxFloat(float value) { return BoxOrThrow(value); }
Tarnix::Object* BoxInt32(int32_t value) { return BoxOrThrow(value); }
Tarnix::Object* BoxByte(uint8_t value) { return BoxOrThrow(value); }

// The entry point scripts call. A null format or array raises, naming the parameter, while null
// elements inside the array are allowed.
Tarnix::String* InvariantText::Format(Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* args)
{
    if (!format)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("format"));
    if (!args)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("args"));
    return Compose(format->GetChars(), static_cast<size_t>(format->GetLength()), args->Data(), args->GetLength());
}

Tarnix::String* InvariantText::Format(const char* format, std::initializer_list<Tarnix::Object*> args)
{
    Tarnix::ArrayOf<Tarnix::Object*>* array = Tarnix::ArrayOf<Tarnix::Object*>::New(static_cast<int32_t>(args.size()));
    Tarnix::String* text = Tarnix::String::New(format);
    // Tested before the loop writes into the array.
    if (!array || !text)
        throw std::bad_alloc();
    int32_t i = 0;
    // References held in a collected array are written through the collector, not by plain
    // assignment.
    for (Tarnix::Object* argument : args)
        Tarnix::Collector::StoreReference(&array->Data()[i++], argument);
    return Format(text, array);
}

void RegisterInvariantText(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The cast picks the array overload; the initializer-list one is for C++ callers and is not
    // registered.
    ClassBuilder<InvariantText>(coreModule, "TrelmEngine", "InvariantText", kStaticClass)
        .Method("Format", static_cast<Tarnix::String* (*)(Tarnix::String*, ArrayOf<Tarnix::Object*>*)>(&InvariantText::Format));
}
} // namespace TrelmEngine
