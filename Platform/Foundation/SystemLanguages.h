#pragma once
// The system's preferred languages, as the user defaults' global "AppleLanguages" array gives
// them: on this host the locales of $LANGUAGE (a ':' list), else $LANG, each as a language tag
// ("de_DE.UTF-8" -> "de-DE", "zh_TW" -> "zh-TW"); "C", "POSIX", an empty value and anything not
// shaped like a locale give no entry. Read on each call. Any thread (the environment unchanged).

#include <string>
#include <vector>

std::vector<std::string> TrelmHostPreferredLanguages();

// One locale name as a tag; empty when it names no language. Tags hold 2 to 3 letters, then
// subtags of 1 to 8 letters or digits, at most 35 characters.
std::string TrelmLanguageTagFromLocale(const std::string& locale);
