#pragma once
// The rules for headers a caller sets on a request, and the headers the system sets itself.
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestError.h"

#include <string_view>

class HeaderHelper;

inline constexpr const char* kWebRequestVersionHeader = "X-Trelm-Version";
inline constexpr const char* kWebRequestVersion = "2019.1.12f1";
inline constexpr const char* kWebRequestDefaultContentType = "application/octet-stream";

// Checks name and value and stores the pair with HeaderHelper::Set(replace): 0, or
// kWebErrorHeaderNameContainsInvalidCharacters (32: empty, or a byte outside 0x21-0x7E or a
// separator), kWebErrorHeaderValueContainsInvalidCharacters (33: see the value rules) or
// kWebErrorCannotOverrideSystemHeaders (34: "sec-" or "proxy-" in any case, or one of the
// system's names, compared exactly), with nothing stored.
TrelmWebRequestError ValidateRequestHeader(HeaderHelper& headers, std::string_view name, std::string_view value, bool replace);
