// The forgiving scanner: a container's elements are the texts between its depth-0 commas, each
// parsed again one level down. The recursion stops JsonObject::kMaxDepth levels below the
// text's root, so its depth is bounded whatever the text; each level rescans only its own
// element's range of the one source text.
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/JsonObjectInternal.h"

#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/JsonText.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Game::JsonDetail
{
namespace
{
namespace TE = TrelmEngine;
using Tarnix::String;

// One top-level parse: the source (kept reachable while its characters are read) and whether
// the depth warning was written.
struct ParseRun
{
    String* source;
    bool depthWarned;
};

// Lengths are compared first, so a match means the whole text and not a prefix. With ignoreCase
// just the text is folded, so ascii has to be given in lower case: TRUE matches "true".
bool EqualsAscii(const char16_t* text, int32_t length, const char* ascii, bool ignoreCase)
{
    if (static_cast<size_t>(length) != std::strlen(ascii))
        return false;
    for (int32_t i = 0; i < length; ++i)
    {
        char16_t c = text[i];
        if (ignoreCase && c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(ascii[i]))
            return false;
    }
    return true;
}

String* Substring(const char16_t* text, int32_t begin, int32_t end)
{
    return String::NewUtf16(text + begin, end - begin);
}

void ParseRange(JsonObject* node, ParseRun& run, int32_t begin, int32_t end, int32_t maxDepth, bool keepRaw, bool strict, int32_t depth);

// Walks the text once. d is the bracket depth inside this container, q is set inside quotes, c
// once an object's colon was passed, and s is where the current value starts. In [1,[2,3]] the
// comma at offset 2 ends the 1, the inner comma is at depth 1 and ignored, and the last bracket
// takes d to -1, which ends [2,3].
void ScanContainer(JsonObject* node, ParseRun& run, int32_t begin, int32_t end, int32_t maxDepth, bool keepRaw, int32_t depth)
{
    const char16_t* v = run.source->GetChars() + begin;
    const int32_t length = end - begin;
    const bool isObject = node->kind == JsonKind::Object;
    int32_t d = 0;
    bool q = false;
    bool c = false;
    int32_t s = 1;
    int32_t nameBegin = 0;
    int32_t nameEnd = 0;
    // Offset 0 is the opening bracket, which ParseRange has already looked at.
    for (int32_t t = 1; t < length; ++t)
    {
        const char16_t ch = v[t];
        if (JsonText::IsSkip(ch))
            continue;
        if (ch == u'\\')
        {
            // Steps over the escaped character, so an escaped quote does not close a text. The
            // escape stays in the range and is not decoded.
            ++t;
            continue;
        }
        if (ch == u'"' && !q)
        {
            q = true;
            if (d == 0 && isObject)
                s = t;
            continue;
        }
        if (q && ch != u'"')
            continue;
        if (ch == u'"' && d == 0 && isObject && !c)
        {
            // s is still at the opening quote, so the name is what lies between: in {"a":1} it
            // runs from offset 2 up to 3. Once the colon has set c this is blocked, or a string
            // value would overwrite the name.
            nameBegin = s + 1;
            nameEnd = t;
        }
        if (d == 0 && isObject && ch == u':')
        {
            c = true;
            s = t + 1;
        }
        if (ch == u'[' || ch == u'{')
            ++d;
        else if (ch == u']' || ch == u'}')
            --d;
        if (d < 0 || (d == 0 && ch == u','))
        {
            int32_t valueBegin = s;
            int32_t valueEnd = t;
            JsonText::Trim(v, valueBegin, valueEnd);
            // Empty pieces are dropped, so [1,,2] has two elements. At maxDepth -1 the elements
            // are kept as raw text or, without keepRaw, left out.
            if (valueBegin < valueEnd && (maxDepth != -1 || keepRaw))
            {
                JsonObject* element = nullptr;
                if (maxDepth != -1)
                {
                    element = JsonObject::Make(JsonKind::Null);
                    // Offsets are moved from this container to the whole source. A limit below -1
                    // stays at -2 and so does not run out; any other counts down, so a limit of 1
                    // reaches the elements as 0 and the elements inside those as -1.
                    ParseRange(element, run, begin + valueBegin, begin + valueEnd, maxDepth < -1 ? -2 : maxDepth - 1, false, false, depth + 1);
                }
                else
                    element = JsonObject::MakeRaw(Substring(v, valueBegin, valueEnd));
                // Key and value are added as a pair, so one index serves both lists.
                if (isObject)
                    node->keys->Add(nameBegin < nameEnd ? Substring(v, nameBegin, nameEnd) : String::Empty());
                node->values->Add(element);
            }
            s = t + 1;
            c = false;
        }
        q = false;
    }
}

void WarnWithText(const char* prefix, const char16_t* text, int32_t length)
{
    std::u16string message;
    JsonText::AppendAscii(message, prefix);
    message.append(text, static_cast<size_t>(length));
    TE::Debug::LogWarning(String::NewUtf16(message.data(), static_cast<int32_t>(message.size())));
}

void ParseRange(JsonObject* node, ParseRun& run, int32_t begin, int32_t end, int32_t maxDepth, bool keepRaw, bool strict, int32_t depth)
{
    const char16_t* source = run.source->GetChars();
    JsonText::Trim(source, begin, end);
    const char16_t* v = source + begin;
    const int32_t length = end - begin;
    if (length == 0)
    {
        node->kind = JsonKind::Null;
        return;
    }
    // Applies to the root alone, since ScanContainer passes strict as false for elements.
    if (strict && v[0] != u'[' && v[0] != u'{')
    {
        node->kind = JsonKind::Null;
        TE::Debug::LogWarning(String::New(GameNames::kLogJsonStrictFormat));
        return;
    }
    if (EqualsAscii(v, length, "true", true) || EqualsAscii(v, length, "false", true))
    {
        node->kind = JsonKind::Bool;
        node->flag = v[0] == u't' || v[0] == u'T';
        return;
    }
    if (EqualsAscii(v, length, "null", true))
    {
        node->kind = JsonKind::Null;
        return;
    }
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* text;
        float value;
    } nonFinite[] = {
        {GameNames::kJsonPositiveInfinity, infinity},
        {GameNames::kJsonNegativeInfinity, -infinity},
        {GameNames::kJsonNotANumber, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& entry : nonFinite)
        if (EqualsAscii(v, length, entry.text, false))
        {
            node->kind = JsonKind::Number;
            node->number = entry.value;
            return;
        }
    if (v[0] == u'"')
    {
        // The last character is dropped unseen; a lone quote is the empty string.
        node->kind = JsonKind::String;
        // Escapes are stored as written, and JsonPrinter writes them back unchanged between new
        // quotes.
        Store(node->text, length > 1 ? Substring(v, 1, length - 1) : String::Empty());
        return;
    }
    if (v[0] == u'[' || v[0] == u'{')
    {
        // The root is at depth 0, so containers down to kMaxDepth are opened and deeper ones
        // become null, with one warning for the whole run. Scalars are handled outside this branch
        // and are not limited.
        if (depth > JsonObject::kMaxDepth)
        {
            node->kind = JsonKind::Null;
            if (!run.depthWarned)
                TE::Debug::LogWarning(String::New(GameNames::kLogJsonParseDepth));
            run.depthWarned = true;
            return;
        }
        node->kind = v[0] == u'[' ? JsonKind::Array : JsonKind::Object;
        // ScanContainer adds to these lists, so they must exist before it runs.
        Store(node->values, Tarnix::List<JsonObject*>::New());
        if (node->kind == JsonKind::Object)
            Store(node->keys, Tarnix::List<String*>::New());
        return ScanContainer(node, run, begin, end, maxDepth, keepRaw, depth);
    }
    float number = 0.0f;
    if (JsonText::ReadFloat(v, length, number))
    {
        node->kind = JsonKind::Number;
        node->number = number;
        return;
    }
    node->kind = JsonKind::Null;
    WarnWithText(GameNames::kLogJsonMalformedNumber, v, length);
}
} // namespace

// Fills in node from text. A maxDepth below -1 leaves kMaxDepth as the one limit, while -1 leaves
// the root's elements unparsed, and keepRaw then stores each as a raw node. Null or empty text
// gives a null node without a warning.
void Parse(JsonObject* node, String* text, int32_t maxDepth, bool keepRaw, bool strict)
{
    if (!text || text->GetLength() == 0)
    {
        node->kind = JsonKind::Null;
        return;
    }
    ParseRun run{text, false};
    ParseRange(node, run, 0, text->GetLength(), maxDepth, keepRaw, strict, 0);
}
} // namespace Game::JsonDetail
