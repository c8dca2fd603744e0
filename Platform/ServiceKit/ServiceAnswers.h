#pragma once
// The scripted answers of the recording stand-ins: one JSON object whose members are the
// services' sections ({"gamekit": {...}, ...}), read from the file of the boot option
// service-answers=<file>. Each stand-in reads its own section (its format is the stand-in's, in
// its README). Bounds: files up to 4 MiB, nesting up to 64 levels; anything else is refused
// with the reason. Main thread for loading; sections may be read from any thread.

#include <string>
#include <string_view>

namespace ServiceKit
{
constexpr size_t kMaxServiceAnswersBytes = 4u << 20;
constexpr int kMaxServiceAnswersDepth = 64;

// Replaces the answers with the file's; false with "<path>: <reason>", the answers then empty.
bool LoadServiceAnswers(const std::string& path, std::string& error);
// The same from text (tests, and the file's reader).
bool SetServiceAnswers(std::string_view json, std::string& error);
void ClearServiceAnswers();

// The section's JSON text, compact; empty when the answers have no such member.
std::string ServiceAnswersSection(std::string_view service);
} // namespace ServiceKit
