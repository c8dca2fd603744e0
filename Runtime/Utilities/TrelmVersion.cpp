/*
 * Parses version text from left to right with one cursor that the helpers advance, and compares
 * versions field by field. A helper returns false after logging an invalid byte, which stops the
 * parse with the remaining fields at their defaults. Reaching the end of the text is not an error,
 * so shortened versions are accepted. The engine's own version goes through the same constructor
 * once, at static initialisation.
 */
#include "Runtime/Utilities/TrelmVersion.h"

#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Runtime/Utilities/TrelmVersion.cpp"

namespace
{
    const char* const kCurrentVersion = "2019.1.12f1";

    void ReportInvalid(const char* expected, char got)
    {
        TRELM_ERROR("Invalid version provided - %s or end of string expected, got %c", expected, got);
    }

    // A run of digits; the end of the text reads as 0. Accumulates unsigned so overlong runs
    // wrap instead of overflowing.
    bool ParseNumber(const char*& s, int32_t& field)
    {
        if (*s == 0)
            return true;
        if (*s < '0' || *s > '9')
        {
            ReportInvalid("number digit(0 - 9)", *s);
            return false;
        }
        uint32_t value = 0;
        for (; *s >= '0' && *s <= '9'; ++s)
            value = value * 10u + uint32_t(*s - '0');
        field = int32_t(value);
        return true;
    }

    bool ParseSeparatedNumber(const char*& s, int32_t& field)
    {
        // At the end of the text there is no separator to skip and ParseNumber accepts the NUL, so
        // "2019.1" leaves the revision at 0.
        if (*s != 0)
        {
            if (*s != '.')
            {
                ReportInvalid("separator (.)", *s);
                return false;
            }
            ++s;
        }
        return ParseNumber(s, field);
    }
}

TrelmVersion::TrelmVersion(const char* text)
{
    const char* s = text;
    // The || chain stops at the first failure, so each byte is reported at most once and later
    // fields stay untouched.
    if (!ParseNumber(s, m_Major) || !ParseSeparatedNumber(s, m_Minor) || !ParseSeparatedNumber(s, m_Revision))
        return;

    switch (*s | 0x20)   // ASCII lower case; NUL stays 0x20
    {
        case 'a': m_ReleaseType = kAlpha; break;
        case 'b': m_ReleaseType = kBeta; break;
        case 'f': m_ReleaseType = kFinal; break;
        case 'p': m_ReleaseType = kPatch; break;
        // Returns without reading a build number, so "2019.1.12X7" has build 0.
        case 'x': m_ReleaseType = kExperimental; return;
        default:
            if (*s == 0)
            {
                m_ReleaseType = kFinal;
                return;
            }
            ReportInvalid("release type(a|b|f|p|x)", *s);
            return;
    }
    ++s;
    // The result isn't needed: if the byte after the letter is invalid, it has been logged, the
    // release type is kept and the build stays 0.
    ParseNumber(s, m_Build);
}

bool TrelmVersion::operator<(const TrelmVersion& other) const
{
    if (m_Major != other.m_Major)
        return m_Major < other.m_Major;
    if (m_Minor != other.m_Minor)
        return m_Minor < other.m_Minor;
    if (m_Revision != other.m_Revision)
        return m_Revision < other.m_Revision;
    if (m_ReleaseType != other.m_ReleaseType)
        return m_ReleaseType < other.m_ReleaseType;
    return m_Build < other.m_Build;
}

bool TrelmVersion::operator==(const TrelmVersion& other) const
{
    return m_Major == other.m_Major && m_Minor == other.m_Minor && m_Revision == other.m_Revision
        && m_ReleaseType == other.m_ReleaseType && m_Build == other.m_Build;
}

namespace
{
    // The text pointer is a constant, so it is already set when this constructor runs.
    const TrelmVersion s_CurrentVersion(kCurrentVersion);
}

const TrelmVersion& GetCurrentTrelmVersion()
{
    return s_CurrentVersion;
}

const char* GetCurrentTrelmVersionText()
{
    return kCurrentVersion;
}

const char* GetTrelmBuildBranch()
{
    return "trunk";
}
