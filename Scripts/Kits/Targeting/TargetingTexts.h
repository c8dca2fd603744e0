#pragma once
// The targeting kit's fixed texts (the list separator every text form joins with, the hit
// effect's text form, the default setting name, the comparer's messages) and its text helpers.
// Main thread.
#include <string>

namespace Tarnix
{
class String;
}

namespace TrelmEngine
{
class Object;
}

namespace Targeting
{
inline constexpr char kListSeparator[] = ", ";
inline constexpr char kDefaultHitEffectName[] = "Effect";
inline constexpr char kStyleNoneMessage[] = "The sorting style None is not a sorting style";
// Followed by the style's value.
inline constexpr char kUnknownStylePrefix[] = "No sorting style has the value ";

bool IsLive(TrelmEngine::Object* object);
// "" for null.
std::string Utf8(Tarnix::String* text);
Tarnix::String* Text(const std::string& utf8);
// A float as the text forms show it: shortest round-trip digits.
std::string FloatText(float value);
} // namespace Targeting
