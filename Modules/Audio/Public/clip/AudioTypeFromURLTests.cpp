/*
 * Runs a table of URLs through AudioTypeFromURL and IsKnownNonMPEGType, then checks null and the
 * tracker test on their own. Each row holds the expected type and whether it counts as known and
 * not MPEG.
 */
#include "Modules/Audio/Public/clip/AudioTypeFromURL.h"

#include <gtest/gtest.h>

TEST(AudioTypeFromURLTests, TheExtensionOfTheLastSegmentNamesTheType)
{
    struct Case
    {
        const char* url;
        int32_t type;
        bool knownNonMpeg;
    };
    // The rows cover mixed case, a query with its own extension, a dot in a directory name and a
    // bare word, which is its own extension.
    const Case cases[] = {
        { "http://example.test/music/theme.MP3", 13, false },
        { "http://example.test/a.mp2", 13, false },
        { "http://example.test/clip.Ogg", 14, true },
        { "file:///sounds/click.wav", 20, true },
        { "http://example.test/songs/tune.xm", 21, true },
        { "http://example.test/t.it", 10, true },
        { "http://example.test/t.s3m", 17, true },
        { "http://example.test/t.mod", 12, true },
        { "http://example.test/t.wav?v=2.mp3", 20, true },
        { "http://example.test/dir.ogg/noextension", 0, false },
        { "http://example.test/t.aiff", 0, false },
        { "ogg", 14, true },
        { "", 0, false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.type, AudioTypeFromURL(c.url)) << c.url;
        EXPECT_EQ(c.knownNonMpeg, IsKnownNonMPEGType(c.url)) << c.url;
    }
    EXPECT_EQ(0, AudioTypeFromURL(nullptr));
    EXPECT_TRUE(IsTrackerAudioType(AudioTypeFromURL("a.xm")));
    EXPECT_FALSE(IsTrackerAudioType(AudioTypeFromURL("a.ogg")));
}
