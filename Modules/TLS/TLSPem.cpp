/*
 * Finds PEM blocks in text, decodes their base64 body and adds the resulting certificates to a
 * list. AppendCertificatesPem walks the begin markers and hands the text from each one on to
 * PemToDer, which reads only the first block it is given.
 */
#include "Modules/TLS/TLSPem.h"

#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSScratch.h"
#include "Runtime/Utilities/Base64.h"

#include <cstring>
#include <string_view>

namespace TLS
{
namespace
{
constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "\n-----END ";

// strnlen stops at length, so text without a NUL is not read past its end.
std::string_view TextOf(const char* text, uint64_t length)
{
    return std::string_view(text, strnlen(text, size_t(length)));
}

bool IsSpace(char c)
{
    return (c >= 9 && c <= 13) || c == ' ';
}
} // namespace

uint64_t PemToDer(uint8_t* out, uint64_t capacity, const char* text, uint64_t length, TLSErrorState* es)
{
    if (!IsClean(es))
        return 0;
    if (out == nullptr || text == nullptr || length == 0)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return 0;
    }
    std::string_view pem = TextOf(text, length);
    size_t begin = pem.find(kBegin);
    size_t end = pem.find(kEnd);
    // Both searches start at the beginning of the text, so an end marker ahead of the block is
    // found first and refused here.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin + kBegin.size())
    {
        RaiseError(es, kTLSErrorInvalidFormat);
        return 0;
    }
    // Looks for the dash that closes the label. In "-----BEGIN CERTIFICATE\n-----END " the first
    // dash is at 23, past the end marker at 22, so the block is refused.
    size_t start = pem.find('-', begin + kBegin.size());
    if (start == std::string_view::npos || start >= end)
    {
        RaiseError(es, kTLSErrorInvalidFormat);
        return 0;
    }
    // Skips the closing dashes and the line break to reach the body. With nothing between the
    // markers start stops at end, and the empty body becomes a format error.
    while (start < end && (pem[start] == '-' || IsSpace(pem[start])))
        ++start;
    size_t decoded = Base64Decode(pem.data() + start, end - start, out, size_t(capacity));
    if (decoded == 0)
        RaiseError(es, kTLSErrorInvalidFormat);
    return decoded;
}

uint64_t AppendCertificatesPem(TLSCertificateList* list, const char* text, uint64_t length, TLSErrorState* es)
{
    if (!IsClean(es))
        return 0;
    if (TLSIsInvalid(list) || text == nullptr || length == 0)
    {
        RaiseError(es, kTLSErrorInvalidArgument);
        return 0;
    }
    std::string_view pem = TextOf(text, length);
    // Decoded bytes never outnumber the text; the extra byte keeps the size above 0 when text
    // begins with a NUL.
    ScratchBuffer der{pem.size() + 1};
    uint64_t count = 0;
    for (size_t hit = pem.find(kBegin); hit != std::string_view::npos; hit = pem.find(kBegin, hit + 1))
    {
        // Each block has its own state, so a bad one does not stop those after it. A failure is
        // copied to es, where the last failing block wins.
        TLSErrorState block = CreateErrorState();
        uint64_t derLength = PemToDer(der.Data(), der.Size(), pem.data() + hit, pem.size() - hit, &block);
        if (derLength != 0)
            AppendCertificateDer(list, der.Data(), derLength, &block);
        if (IsClean(&block))
            ++count;
        else
            *es = block;
    }
    if (count > 0)
        return count;
    // With nothing added, text of white space alone is no error. Anything else raises a format
    // error, which does not replace one already copied from a block.
    for (char c : pem)
    {
        if (!IsSpace(c))
        {
            RaiseError(es, kTLSErrorInvalidFormat);
            break;
        }
    }
    return 0;
}
} // namespace TLS
