/*
 * Cuts tagged "#ifdef" blocks out of shader text and takes apart the names of structure members
 * and arrays. Block extraction finds an opening directive, has MatchingEndif locate its end, and
 * copies the text inside and outside to separate strings. The name parsers work on plain character
 * searches and report through their return value and output parameters.
 */
#include "Runtime/GfxDevice/ShaderSourceUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{
    bool IsBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    // The position of the "#endif" that closes a block whose body starts at from; npos when the
    // block does not end.
    size_t MatchingEndif(std::string_view text, size_t from)
    {
        // Starts at 1 for the block already open; the scan stops at the "#endif" that brings it to
        // 0.
        int depth = 1;
        size_t scan = from;
        while (true)
        {
            const size_t endif = text.find("#endif", scan);
            if (endif == std::string_view::npos)
                return std::string_view::npos;
            // "#if" also matches "#ifdef" and "#ifndef", but not "#endif", so each kind of nested
            // opening is counted once.
            const size_t nestedIf = text.find("#if", scan);
            if (nestedIf != std::string_view::npos && nestedIf < endif)
            {
                ++depth;
                scan = nestedIf + 3;
                continue;
            }
            if (--depth == 0)
                return endif;
            scan = endif + 6;
        }
    }

    core::string Formatted(const char* format, const char* name)
    {
        // The first call only measures; the second writes, with one more byte for the terminator.
        const int length = std::snprintf(nullptr, 0, format, name);
        core::string text;
        text.resize(size_t(length));
        std::snprintf(&text[0], size_t(length) + 1, format, name);
        return text;
    }
}

core::string ExtractDefineBlock(const char* tag, const core::string& source, core::string* rest)
{
    const std::string_view text(source.c_str(), source.size());
    std::string opening("#ifdef ");
    opening += tag;
    core::string blocks(source.get_memory_label());
    // rest must not be the same string as source: it is emptied here while text still views
    // source's characters.
    if (rest != nullptr)
        rest->resize(0);
    size_t copied = 0; // end of the previous block's "#endif"
    size_t scan = 0;
    while (true)
    {
        const size_t start = text.find(opening, scan);
        if (start == std::string_view::npos)
            break;
        const size_t body = start + opening.size();
        // The blank keeps a tag from matching a longer one: tag "A" does not open at "#ifdef AB".
        if (body >= text.size() || !IsBlank(text[body]))
        {
            scan = body;
            continue;
        }
        const size_t endif = MatchingEndif(text, body);
        // An unclosed block is not extracted; it stays in rest with everything after it.
        if (endif == std::string_view::npos)
            break;
        // The body keeps the blank after the tag. With tag T, "a#ifdef T\nb#endif c" gives the
        // block "\nb" and the rest "a c".
        blocks.append(text.data() + body, endif - body);
        if (rest != nullptr)
            rest->append(text.data() + copied, start - copied);
        copied = endif + 6;
        scan = copied;
    }
    if (rest != nullptr)
        rest->append(text.data() + copied, text.size() - copied);
    return blocks;
}

bool ParseStructParameterName(const char* name, core::string& structName, core::string& memberName, int& arrayIndex, core::string& error)
{
    error.resize(0);
    const std::string_view text(name);
    const size_t close = text.find("].");
    if (close == std::string_view::npos)
    {
        const size_t array = text.find("Array.");
        if (array == std::string_view::npos)
            return false;
        // The "Array" suffix stays in the structure name: "lightsArray.color" gives "lightsArray",
        // "color" and index 0.
        structName.assign(name, array + 5);
        memberName.assign(name + array + 6);
        arrayIndex = 0;
        return true;
    }
    // A second "]." means an array inside an array of structures. It returns true with error set
    // and leaves the other outputs untouched.
    if (text.find("].", close + 2) != std::string_view::npos)
    {
        error = Formatted("struct parameter '%s' has nested arrays", name);
        return true;
    }
    const size_t open = text.rfind('[', close);
    if (open == std::string_view::npos)
    {
        error = Formatted("array index of struct parameter '%s' cannot be recognized", name);
        return true;
    }
    const std::string indexText(text.substr(open + 1, close - open - 1));
    const int index = std::atoi(indexText.c_str());
    // atoi also gives 0 for text that is no number, so 0 is accepted only when written exactly
    // "0". "lights[2].color" gives "lights", "color" and 2.
    if (index != 0 || indexText == "0")
    {
        structName.assign(name, open);
        memberName.assign(name + close + 2);
        arrayIndex = index;
    }
    else
        error = Formatted("array index of struct parameter '%s' cannot be recognized", name);
    return true;
}

bool ParseArrayParameterName(const char* name, size_t& baseLength)
{
    const size_t length = std::strlen(name);
    const char* bracket = std::strchr(name, '[');
    if (bracket == nullptr)
    {
        baseLength = length;
        return true;
    }
    const size_t open = size_t(bracket - name);
    // strchr found the first bracket, so "a[0][0]" leaves six characters and is refused;
    // baseLength is then not written.
    if (length - open == 3 && std::strcmp(bracket, "[0]") == 0)
    {
        baseLength = open;
        return true;
    }
    return false;
}

bool IsArrayUniformName(const char* name, size_t length, int arraySize, bool& endsWithIndex)
{
    // Length 4 asks for at least one character before "[0]". Such a name counts as an array even
    // when arraySize is 1.
    endsWithIndex = length >= 4 && std::strncmp(name + length - 3, "[0]", 3) == 0;
    return endsWithIndex || arraySize > 1;
}
