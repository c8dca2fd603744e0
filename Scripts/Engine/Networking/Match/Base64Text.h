#pragma once
// Standard Base64 (RFC 4648, with '=' padding) for the access tokens' text form. Decoding takes
// only the canonical form: length a multiple of 4, the alphabet, padding at the end only, and
// zero bits where the padding drops them.
#include <cstdint>
#include <string>
#include <vector>

namespace TrelmEngine
{
namespace Networking
{
namespace Match
{
std::string EncodeBase64(const uint8_t* bytes, size_t count);
// False, bytes left empty, for text that is not Base64.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& bytes);
} // namespace Match
} // namespace Networking
} // namespace TrelmEngine
