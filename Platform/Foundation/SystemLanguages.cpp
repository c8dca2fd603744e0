/*
 * Turns the locale names in the environment into language tags. The list reader takes LANGUAGE, or
 * LANG when that is unset or empty, cuts it at the colons and passes each entry to the tag
 * builder, which answers with an empty string for whatever it refuses. Such entries are skipped;
 * the rest keep their order, and duplicates stay.
 */
#include "Platform/Foundation/SystemLanguages.h"

#include <cctype>
#include <algorithm>
#include <cstdlib>

namespace
{
    constexpr size_t kMaxTagLength = 35;

    bool IsLetters(const std::string& text)
    {
        for (char c : text)
            if (!std::isalpha(static_cast<unsigned char>(c)))
                return false;
        return true;
    }

    bool IsAlphanumeric(const std::string& text)
    {
        for (char c : text)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                return false;
        return true;
    }
}

std::string TrelmLanguageTagFromLocale(const std::string& locale)
{
    // "language[_territory][.codeset][@modifier]": the codeset and modifier name no language.
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    // The length is measured before the tag is built: each separator becomes one '-', so a tag is
    // as long as its name and keeps the same limit.
    if (name.empty() || name == "C" || name == "POSIX" || name.size() > kMaxTagLength)
        return std::string();
    std::string tag;
    size_t start = 0;
    for (bool first = true;; first = false)
    {
        const size_t end = name.find_first_of("_-", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty part fails in either place, so de_, de__DE and _DE are refused whole rather
        // than shortened.
        const bool good = first ? part.size() >= 2 && part.size() <= 3 && IsLetters(part) : !part.empty() && part.size() <= 8 && IsAlphanumeric(part);
        if (!good)
            return std::string();
        if (!first)
            tag += '-';
        for (char c : part)
            tag += first ? char(std::tolower(static_cast<unsigned char>(c))) : c;
        if (end == std::string::npos)
            return tag;
        start = end + 1;
    }
}

std::vector<std::string> TrelmHostPreferredLanguages()
{
    std::vector<std::string> languages;
    const char* list = std::getenv("LANGUAGE");
    if (list == nullptr || list[0] == '\0')
        list = std::getenv("LANG");
    if (list == nullptr)
        return languages;
    const std::string text(list);
    for (size_t start = 0; start <= text.size();)
    {
        const size_t end = std::min(text.find(':', start), text.size());
        const std::string tag = TrelmLanguageTagFromLocale(text.substr(start, end - start));
        if (!tag.empty())
            languages.push_back(tag);
        // For the last entry end is the text's size, so start passes it and the loop stops; an
        // empty text runs once and gives nothing.
        start = end + 1;
    }
    return languages;
}
