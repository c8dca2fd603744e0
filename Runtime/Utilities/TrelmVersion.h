#pragma once
// TrelmVersion: an engine version such as "2019.1.12f1" (major.minor.revision, release
// letter, build), ordered field by field. The engine's own version is "2019.1.12f1"; data
// written by versions older than "5.0.0a1" is rejected by the build-settings loader.

#include <cstdint>

class TrelmVersion
{
public:
    enum ReleaseType
    {
        kAlpha = 0,          // 'a'
        kBeta = 1,           // 'b'
        kFinal = 2,          // 'f', also when the text ends before the letter
        kPatch = 3,          // 'p'
        kExperimental = 4    // 'x': no build number follows
    };

    TrelmVersion() = default;
    // Parses as far as the text is valid; an invalid byte is logged as an error and leaves the
    // fields not yet parsed at 0. Text after the build number is ignored.
    explicit TrelmVersion(const char* text);

    int32_t GetMajor() const { return m_Major; }
    int32_t GetMinor() const { return m_Minor; }
    int32_t GetRevision() const { return m_Revision; }
    int32_t GetReleaseType() const { return m_ReleaseType; }
    int32_t GetBuild() const { return m_Build; }

    // The first differing field decides, in declaration order.
    bool operator<(const TrelmVersion& other) const;
    bool operator==(const TrelmVersion& other) const;

private:
    int32_t m_Major = 0;
    int32_t m_Minor = 0;
    int32_t m_Revision = 0;
    int32_t m_ReleaseType = 0;
    int32_t m_Build = 0;
};

// The engine's own version, "2019.1.12f1", parsed at static initialisation.
const TrelmVersion& GetCurrentTrelmVersion();
// The same as text, and the source branch the engine was built from.
const char* GetCurrentTrelmVersionText();
const char* GetTrelmBuildBranch();
