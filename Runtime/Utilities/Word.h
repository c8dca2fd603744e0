#pragma once
// Free-standing text functions: compare and search, numbers <-> text, printf-style and {n}
// placeholder formatting, byte sizes, hex, split/join/trim/replace. Stateless and re-entrant.
// None is locale-aware: case folding ('A'..'Z' compare as 'a'..'z') and digits are ASCII only.
// Bytes pass through untouched, so UTF-8 text is fine.
// New strings are returned by value under the "String" label unless a function says otherwise.
//
//   Comparison and search .... StrCmp .. FindInView
//   Number <-> text .......... IntToString .. ParseSimpleFloat
//   Formatting ............... FormatToBufferV .. FormatByteSize
//   Building and cutting ..... StringConcat .. strcpy_truncate
//   Hex ...................... HexToBytes, BytesToHex

#include "Runtime/Core/Containers/String.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

template<typename T> class dynamic_array;
class StringBuilder;

// ---- Comparison and search ------------------------------------------------------------------
// Comparisons return the difference of the first differing (folded) bytes taken as unsigned.

// Stops at the first difference or at the NUL of a.
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
// At most n bytes, stopping early at a NUL of a.
int StrNCmp(const char* a, const char* b, size_t n);
int StrNICmp(const char* a, const char* b, size_t n);

// An empty prefix matches.
bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);

// The C library search: first occurrence or null.
const char* StrStr(const char* text, const char* pattern);
// First occurrence lying wholly in the first n bytes of text (a NUL in text ends the search);
// an empty pattern yields text; null when not found or when the pattern is longer than n.
const char* StrNStr(const char* text, const char* pattern, size_t n);
// Index of the first occurrence starting at or after start and lying wholly in view, or npos;
// an empty pattern yields start.
size_t FindInView(std::string_view view, const char* pattern, size_t start, size_t patternLength);

// ---- Number <-> text ------------------------------------------------------------------------

core::string IntToString(int32_t value);            // "%i"
core::string UnsignedIntToString(uint32_t value);   // "%u"
core::string Int64ToString(int64_t value);          // "%lli"
core::string UInt64ToString(uint64_t value);        // "%llu"
core::string FloatToString(float value);            // "%f": six decimals

// Skip white space (bytes 9..13, 32), one optional sign, then decimal digits up to the first
// non-digit. No overflow check: the value wraps in the result width. Empty or blank text
// gives 0; the unsigned forms give 0 for a leading '-'.
int32_t StringToInt(std::string_view text);
uint32_t StringToUInt(std::string_view text);
int64_t StringToInt64(std::string_view text);
uint64_t StringToUInt64(std::string_view text);

// Optional sign, integer digits, optional '.' and fraction digits; no exponent. consumed (when
// not null) receives the number of bytes read; a '.' without digits after it counts as read.
float ParseSimpleFloat(const char* text, int32_t* consumed = nullptr);

// ---- Formatting -----------------------------------------------------------------------------

// vsnprintf, then a NUL forced into the last byte. Returns the length vsnprintf reported, but
// at most size; a negative error value passes through.
int FormatToBufferV(char* buffer, int size, const char* format, va_list arguments);
int FormatToBuffer(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Formats on the stack; output beyond 10,239 bytes is cut.
core::string VFormat(const char* format, va_list arguments);
core::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As Format, into a 10,241-byte buffer, but the result (up to 10,240 bytes) carries the
// "TempAlloc" label; an empty result carries "String".
core::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces {0}..{9} with the texts that follow the message, up to a null pointer (at most ten
// are used). '{{' and '}}' give one brace; '{d:anything}' inserts argument d; a placeholder
// whose index has no argument stays as it is; '{' followed by a non-digit drops everything up
// to its '}'. Without any argument the message comes back unchanged.
//     FormatWithPlaceholders("{0} of {1}", "3", "5", nullptr) -> "3 of 5"
core::string FormatWithPlaceholders(const char* message, ...);

// "512 B", "3.5 KB", "1.0 MB", "0.50 GB" (rounding is printf's); "Unknown" for a negative count.
// The result carries the "TempAlloc" label.
core::string FormatByteSize(int64_t bytes);

// ---- Building and cutting -------------------------------------------------------------------

core::string StringConcat(const char* a, const char* b);
core::string StringConcat(const core::string& a, const char* b);
// a, then the separator only when both a and b are non-empty, then b; under a's label.
core::string ConcatWithSeparator(const core::string& a, const core::string& separator, const core::string& b);
// From the first to the last byte not in set; empty when every byte is in the set.
core::string Trim(std::string_view text, std::string_view set);
// Appends the non-empty pieces between separators. maxPieces 0 means no limit; when the limit
// is reached the rest after the last separator used becomes the last piece as it is.
void Split(std::string_view text, char separator, dynamic_array<core::string>& out, size_t maxPieces = 0);
core::string Join(const dynamic_array<core::string>& pieces, std::string_view separator);
// Replaces every occurrence at or after start, in place; an empty find text does nothing.
void Replace(core::string& text, std::string_view find, std::string_view replacement, size_t start = 0);
// One or more ASCII letters, then "://".
bool HasURLScheme(std::string_view text);
// Copies min(sourceLength, capacity - 1) bytes and a NUL; a capacity of 0 writes nothing.
void strcpy_truncate(char* destination, const char* source, size_t capacity, size_t sourceLength);

// Appends IntToString(value).
StringBuilder& operator<<(StringBuilder& builder, int32_t value);

// ---- Hex ------------------------------------------------------------------------------------

// Reads 2 * count characters, high nibble first; not validated ('0'..'9', 'A'..'F', 'a'..'f').
void HexToBytes(const char* hex, size_t count, void* out);
// Writes 2 * count lowercase characters, high nibble first, without a NUL.
void BytesToHex(const void* bytes, size_t count, char* out);
