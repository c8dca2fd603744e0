/*
 * Checks the input-file format from both ends: text parsed into events and written back, and files
 * refused with an exact message. The later tests run the application loop. A replay feeds parsed
 * events into a headless host, and a recorder writes delivered events to a file that is then read
 * back or inspected while ticks run. Delegates registered by name, the log sink and the tests
 * share file-level vectors and strings, so these are cleared before a run. The host is set before
 * UIApplicationMain and cleared before it goes out of scope.
 */
#include "Platform/Host/HostInputFile.h"
#include "Platform/UIKit/UITextField.h"

#include "Platform/Foundation/NSLog.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/HostInputRecorder.h"
#include "Platform/Host/HostInputReplay.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
    const std::string kHeader = "trelm-input 1\nscreen 375 667 2 44 34 0 0\n";
}

// Parses one file holding every kind of event, checks the fields by position, then formats the
// events, parses the result and compares the two lists.
TEST(HostInputFileTests, EveryEventKindReadsBackAsWritten)
{
    // The "#" line and the empty line produce no events, so the touch at tick 0 is events[0]. The
    // checks below go by index: a line added in the middle moves every later index and the count
    // of 20.
    const std::string text = kHeader +
                             "# a tap, a key, a life event, a resize and a clock\n"
                             "\n"
                             "0 touch 3 0 10.5 20 tap 2 t 0.25 type 2\n"
                             "0 clock 0.033333333333333333\n"
                             "2 touch 3 1 11 21\n"
                             "2 touch 3 3 11 21 t 0.5\n"
                             "3 key space down\n"
                             "3 key left shift up\n"
                             "4 life background\n"
                             "5 resize 667 375\n"
                             "6 url trelm://level/3?from=mail\n"
                             "7 pad 2 connect\n"
                             "7 pad 2 button a 0.75\n"
                             "8 pad 2 stick right -1 0.5\n"
                             "9 pad 2 disconnect\n"
                             "10 text h\xC3\xA9llo  world \n"
                             "10 text  \n"
                             "11 keyboard backspace\n"
                             "11 keyboard done\n"
                             "12 accel 0.5 -1 1e-3\n"

                             "13 rotate 4\n"
                             "14 alert ok\n";
    HostInputFile file;
    std::string error;
    ASSERT_TRUE(ParseHostInputFile(text, file, error)) << error;
    EXPECT_EQ(44.0, file.screen.top);
    EXPECT_EQ(34.0, file.screen.bottom);
    // An ASSERT rather than an EXPECT, because the checks after it index up to events[19] and
    // would read past the end of a shorter vector.
    ASSERT_EQ(20u, file.events.size());
    EXPECT_EQ(HostInputEvent::Kind::kText, file.events[13].kind);
    EXPECT_EQ("h\xC3\xA9llo  world ", file.events[13].url) << "blanks after the first belong to the text";
    // The line has two blanks after "text": the first separates, the second is the whole text. A
    // parser that trimmed the line would find no text and refuse it.
    EXPECT_EQ(" ", file.events[14].url);
    EXPECT_EQ(HostKeyboardAction::kBackspace, file.events[15].keyboard);
    EXPECT_EQ(HostKeyboardAction::kDone, file.events[16].keyboard);
    EXPECT_EQ(HostInputEvent::Kind::kAccel, file.events[17].kind);
    EXPECT_EQ(-1.0, file.events[17].y);
    EXPECT_EQ(1e-3, file.events[17].z);
    EXPECT_EQ(HostInputEvent::Kind::kRotate, file.events[18].kind);
    EXPECT_EQ(4, file.events[18].orientation);
    EXPECT_EQ(HostInputEvent::Kind::kAlert, file.events[19].kind);
    EXPECT_EQ(14, file.events[19].tick);
    const HostInputEvent& began = file.events[0];
    EXPECT_EQ(HostInputEvent::Kind::kTouch, began.kind);
    EXPECT_EQ(3, began.finger);
    EXPECT_EQ(10.5, began.x);
    EXPECT_EQ(2, began.tapCount);
    EXPECT_EQ(UITouchTypeStylus, began.touchType) << "a stylus";
    // events[2] is the move of the same finger that began as a stylus. The type is read from each
    // line by itself and is not carried over from the began, so a script has to repeat "type 2" on
    // later lines.
    EXPECT_EQ(UITouchTypeDirect, file.events[2].touchType) << "a finger unless told";
    EXPECT_TRUE(began.hasTimestamp);
    EXPECT_EQ(1, file.events[2].tapCount) << "tap defaults to 1";
    EXPECT_FALSE(file.events[2].hasTimestamp);
    EXPECT_EQ("left shift", file.events[5].key);
    EXPECT_FALSE(file.events[5].down);
    EXPECT_EQ(HostLifeEvent::kBackground, file.events[6].life);
    EXPECT_EQ(HostInputEvent::Kind::kOpenURL, file.events[8].kind);
    EXPECT_EQ("trelm://level/3?from=mail", file.events[8].url);
    const HostInputEvent& stick = file.events[11];
    EXPECT_EQ(HostInputEvent::Kind::kPad, stick.kind);
    EXPECT_EQ(HostInputEvent::PadAction::kStick, stick.padAction);
    EXPECT_EQ(2, stick.pad);
    EXPECT_EQ("right", stick.key);
    EXPECT_EQ(-1.0, stick.x);
    EXPECT_EQ(0.5, stick.y);
    EXPECT_EQ(0.75, file.events[10].x);

    // Written lines read back to the same events, numbers exact.
    std::string written = FormatHostInputHeader(file.screen) + "\n";
    for (const HostInputEvent& event : file.events)
        written += FormatHostInputEvent(event) + "\n";
    HostInputFile again;
    ASSERT_TRUE(ParseHostInputFile(written, again, error)) << error << "\n" << written;
    ASSERT_EQ(file.events.size(), again.events.size());
    // HostInputEvent has no comparison operator, so the written lines stand in for one. This works
    // because the formatter writes numbers in full precision; with rounded output two different
    // values could give the same line.
    for (size_t i = 0; i < file.events.size(); ++i)
        EXPECT_EQ(FormatHostInputEvent(file.events[i]), FormatHostInputEvent(again.events[i]));
    // The formatted lines could agree even if both had lost digits, so one value is checked
    // against the double itself. The 17 significant digits in the text are enough to give exactly
    // 1.0 / 30.0, and it has to survive being written and read a second time.
    EXPECT_EQ(1.0 / 30.0, again.events[1].seconds);
}

// A recording notes the orientation it started in (--orientation); a file without one leaves the
// host's, and is written as before.
TEST(HostInputFileTests, TheScreenLineCarriesTheStartingOrientation)
{
    HostInputFile file;
    std::string error;
    ASSERT_TRUE(ParseHostInputFile("trelm-input 1\nscreen 375 667 2 0 0 0 0 3\n", file, error)) << error;
    EXPECT_EQ(3, file.screen.orientation);
    EXPECT_EQ("trelm-input 1\nscreen 375 667 2 0 0 0 0 3", FormatHostInputHeader(file.screen));
    // Parses into the struct that still holds orientation 3 from above. The 0 expected next shows
    // that a successful parse replaces the old screen instead of merging into it.
    ASSERT_TRUE(ParseHostInputFile("trelm-input 1\nscreen 375 667 2 0 0 0 0\n", file, error)) << error;
    EXPECT_EQ(0, file.screen.orientation);
    EXPECT_EQ("trelm-input 1\nscreen 375 667 2 0 0 0 0", FormatHostInputHeader(file.screen));
    // Just below the range, just above it, not a number, and a valid value followed by an extra
    // word.
    for (const char* bad : { "0", "5", "x", "3 4" })
        EXPECT_FALSE(ParseHostInputFile(std::string("trelm-input 1\nscreen 375 667 2 0 0 0 0 ") + bad + "\n", file, error)) << bad;
    // The error string is overwritten by each refusal, so this compares the message of the last
    // value, "3 4".
    EXPECT_EQ("line 2: expected 'screen <width> <height> <scale> <top> <bottom> <left> <right> [<1..4>]'", error);
}

// The seed line: once, after the screen line and before the first event; the whole range reads.
TEST(HostInputFileTests, TheSeedLineGivesTheScriptRandomSeed)
{
    HostInputFile file;
    std::string error;
    ASSERT_TRUE(ParseHostInputFile(kHeader + "0 key a down\n", file, error)) << error;
    // hasSeed, not the value, tells whether a seed was given: 0 is a valid seed, as the first
    // round of the loop below shows, and it is also the default of the field.
    EXPECT_FALSE(file.hasSeed);
    for (const uint32_t seed : { 0u, 20261219u, 4294967295u })
    {
        // The comment line between the screen and the seed checks that skipped lines do not count
        // as events, which would make the seed come too late. Seed 4294967295 is the largest
        // uint32_t; reading it through a signed 32-bit number would fail here.
        ASSERT_TRUE(ParseHostInputFile(kHeader + "# the pieces\n" + FormatHostInputSeed(seed) + "\n0 key a down\n", file, error)) << error;
        EXPECT_TRUE(file.hasSeed);
        EXPECT_EQ(seed, file.seed);
        EXPECT_EQ(1u, file.events.size());
    }
    EXPECT_EQ("seed 4294967295", FormatHostInputSeed(4294967295u));
}

TEST(HostInputFileTests, ABadFileIsRefusedNamingItsLine)
{
    // Shared by the text cases, which cover bytes that look plausible but are not acceptable
    // UTF-8: C0 AF is "/" spelled in two bytes where one is enough, ED A0 80 is the surrogate
    // U+D800, E2 82 is a three-byte character missing its last byte, and C2 85 is well formed but
    // a control character.
    const std::string kTextExpected = "line 3: expected '<tick> text <utf-8 text>' with 1 to 1024 bytes of UTF-8 without control characters";
    const std::string kAccelExpected = "line 3: expected '<tick> accel <x> <y> <z>' with accelerations of -100 to 100 g";
    struct Case { const char* name; std::string text; std::string error; };
    // Two spellings here matter. "a\x01" "b" is split because a hex escape takes as many hex
    // digits as follow, so "\x01b" would be the single byte 1B. The cases with a NUL pass an
    // explicit length, since a std::string made from a plain literal would stop at the NUL; the
    // length must be counted again when the text changes.
    const Case cases[] = {
        { "empty", "", "empty file" },
        { "header", "trelm-input 2\n", "line 1: expected 'trelm-input 1'" },
        { "no screen", "trelm-input 1\n", "line 1: expected a screen line" },
        { "bad screen", "trelm-input 1\nscreen 0 667 2 0 0 0 0\n", "line 2: screen size or scale out of range" },
        { "malformed", kHeader + "0 touch 1 0 ten 20\n", "line 3: expected '<tick> touch <id> <phase> <x> <y> [tap <n>] [t <seconds>] [type <0..2>]'" },
        { "unknown", kHeader + "0 swipe 1\n", "line 3: unknown event 'swipe'" },
        { "key without a name", kHeader + "0 key down\n", "line 3: expected '<tick> key <name> down|up'" },
        { "key without a state", kHeader + "0 key left shift\n", "line 3: expected '<tick> key <name> down|up'" },
        { "unknown key", kHeader + "0 key a down\n1 key f13 down\n", "line 4: unknown key 'f13'" },
        { "unknown key with blanks", kHeader + "0 key right shift up\n", "line 3: unknown key 'right shift'" },
        { "tick backwards", kHeader + "5 key a down\n4 key a up\n", "line 4: tick 4 goes back from 5" },
        { "negative tick", kHeader + "-1 key a down\n", "line 3: expected '<tick> <event> ...' with a tick of 0 to 5184000" },
        { "id out of range", kHeader + "0 touch 256 0 1 1\n", "line 3: touch id 256 out of range (0-255)" },
        { "phase out of range", kHeader + "0 touch 1 5 1 1\n", "line 3: touch phase 5 out of range (0-4)" },
        { "began while down", kHeader + "0 touch 1 0 1 1\n1 touch 1 0 1 1\n", "line 4: touch 1 began while it is down" },
        { "not down", kHeader + "0 touch 1 0 1 1\n0 touch 1 3 1 1\n1 touch 1 1 1 1\n", "line 5: touch 1 is not down" },
        { "bad option", kHeader + "0 touch 1 0 1 1 t -2\n", "line 3: bad touch option 't -2'" },
        { "touch type", kHeader + "0 touch 1 0 1 1 type 3\n", "line 3: bad touch option 'type 3'" },
        { "two clocks", kHeader + "0 clock 1\n0 clock 2\n", "line 4: a second clock for tick 0" },
        { "life", kHeader + "0 life sleep\n", "line 3: expected '<tick> life resign|activate|background|foreground|memory|terminate'" },
        { "url with a blank", kHeader + "0 url a b\n", "line 3: expected '<tick> url <url>' with 1 to 2048 printable characters" },
        { "no url", kHeader + "0 url\n", "line 3: expected '<tick> url <url>' with 1 to 2048 printable characters" },
        { "url too long", kHeader + "0 url " + std::string(2049, 'u') + "\n", "line 3: expected '<tick> url <url>' with 1 to 2048 printable characters" },
        { "url control byte", kHeader + "0 url a\x01" "b\n", "line 3: expected '<tick> url <url>' with 1 to 2048 printable characters" },
        { "pad index", kHeader + "0 pad 16 connect\n", "line 3: expected '<tick> pad <index> connect|disconnect|button <name> <0..1>|stick left|right <x> <y>' with an index of 0 to 15" },
        { "pad action", kHeader + "0 pad 1 shake\n", "line 3: expected '<tick> pad <index> connect|disconnect|button <name> <0..1>|stick left|right <x> <y>' with an index of 0 to 15" },
        { "pad button", kHeader + "0 pad 1 connect\n0 pad 1 button z 1\n", "line 4: unknown pad button 'z'" },
        { "pad value", kHeader + "0 pad 1 connect\n0 pad 1 button a 2\n", "line 4: pad button value 2 out of range (0-1)" },
        { "pad stick", kHeader + "0 pad 1 connect\n0 pad 1 stick left nan 0\n", "line 4: pad stick values out of range (-1-1)" },
        { "pad not connected", kHeader + "0 pad 1 button a 1\n", "line 3: pad 1 is not connected" },
        { "pad twice", kHeader + "0 pad 1 connect\n1 pad 1 connect\n", "line 4: pad 1 connected while it is connected" },
        { "no text", kHeader + "0 text\n", kTextExpected },
        { "text after a tab", kHeader + "0 text\tword\n", kTextExpected },
        { "text control byte", kHeader + "0 text a\x01" "b\n", kTextExpected },
        { "text delete", kHeader + "0 text a\x7F" "b\n", kTextExpected },
        { "text C1 control", kHeader + "0 text a\xC2\x85" "b\n", kTextExpected },
        { "text not UTF-8", kHeader + "0 text \xC3(\n", kTextExpected },
        { "text overlong", kHeader + "0 text \xC0\xAF\n", kTextExpected },
        { "text surrogate", kHeader + "0 text \xED\xA0\x80\n", kTextExpected },
        { "text cut short", kHeader + "0 text ab\xE2\x82\n", kTextExpected },
        { "text too long", kHeader + "0 text " + std::string(1025, 't') + "\n", kTextExpected },
        { "keyboard action", kHeader + "0 keyboard close\n", "line 3: expected '<tick> keyboard done|cancel|hide|backspace'" },
        { "keyboard extra", kHeader + "0 keyboard done now\n", "line 3: expected '<tick> keyboard done|cancel|hide|backspace'" },
        { "accel missing", kHeader + "0 accel 1 2\n", kAccelExpected },
        { "accel not finite", kHeader + "0 accel 1 nan 0\n", kAccelExpected },
        { "accel too strong", kHeader + "0 accel 0 0 100.5\n", kAccelExpected },
        { "seed after an event", kHeader + "0 key a down\nseed 1\n", "line 4: a seed line after an event line" },
        { "seed twice", kHeader + "seed 1\nseed 1\n", "line 4: a second seed line" },
        { "seed not a number", kHeader + "seed one\n", "line 3: expected 'seed <0..4294967295>'" },
        { "seed negative", kHeader + "seed -1\n", "line 3: expected 'seed <0..4294967295>'" },
        { "seed past 2^32 - 1", kHeader + "seed 4294967296\n", "line 3: expected 'seed <0..4294967295>'" },
        { "seed without a value", kHeader + "seed\n", "line 3: expected 'seed <0..4294967295>'" },
        { "seed with two values", kHeader + "seed 1 2\n", "line 3: expected 'seed <0..4294967295>'" },
        { "alert other than ok", kHeader + "0 alert cancel\n", "line 3: expected '<tick> alert ok'" },
        { "alert without its button", kHeader + "0 alert\n", "line 3: expected '<tick> alert ok'" },
        { "rotate to 0", kHeader + "0 rotate 0\n", "line 3: expected '<tick> rotate <orientation>' with an orientation of 1 to 4" },
        { "rotate to 5", kHeader + "0 rotate 5\n", "line 3: expected '<tick> rotate <orientation>' with an orientation of 1 to 4" },
        { "rotate twice", kHeader + "0 rotate 1 2\n", "line 3: expected '<tick> rotate <orientation>' with an orientation of 1 to 4" },
        { "not finite", kHeader + "0 resize inf 10\n", "line 3: expected '<tick> resize <width> <height>' with sizes of 1 to 16384 points" },
        // A NUL byte ends the C string the number is read from: the rest of the word is not ignored.
        { "nul in a tick", kHeader + std::string("0\0x key a down\n", 15), "line 3: expected '<tick> <event> ...' with a tick of 0 to 5184000" },
        { "nul in a point", kHeader + std::string("0 touch 1 0 1\0x 1\n", 18), "line 3: expected '<tick> touch <id> <phase> <x> <y> [tap <n>] [t <seconds>] [type <0..2>]'" },
    };
    for (const Case& c : cases)
    {
        HostInputFile file;
        // One placeholder event, so that the size check at the end of the loop can tell an
        // untouched output from one that was cleared or partly filled before the fault was found.
        file.events.resize(1);
        std::string error;
        EXPECT_FALSE(ParseHostInputFile(c.text, file, error)) << c.name;
        EXPECT_EQ(c.error, error) << c.name;
        EXPECT_EQ(1u, file.events.size()) << c.name << ": a refused file leaves the output alone";
    }
}

// Values that would make a replay run for days or overflow the engine's float positions and
// times are refused; the limits themselves are accepted.
TEST(HostInputFileTests, AValueBeyondItsLimitIsRefused)
{
    // The messages quote the number as the file spells it: 1e300 appears as "1e300", not as a
    // printed double. The twenty nines do not fit a 64-bit long, so the conversion itself
    // overflows and must still end in the ordinary tick message rather than a wrapped value.
    struct Case { const char* name; std::string text; std::string error; };
    const Case cases[] = {
        { "tick", kHeader + "5184001 key a down\n", "line 3: expected '<tick> <event> ...' with a tick of 0 to 5184000" },
        { "tick past a long", kHeader + "99999999999999999999 key a down\n", "line 3: expected '<tick> <event> ...' with a tick of 0 to 5184000" },
        { "inset", "trelm-input 1\nscreen 375 667 2 0 0 16385 0\n", "line 2: screen inset 16385 out of range (0-16384)" },
        { "huge inset", "trelm-input 1\nscreen 375 667 2 1e300 0 0 0\n", "line 2: screen inset 1e300 out of range (0-16384)" },
        { "touch x", kHeader + "0 touch 1 0 1000001 1\n", "line 3: touch point 1000001 1 out of range (-1000000 to 1000000)" },
        { "touch y", kHeader + "0 touch 1 0 1 -1e300\n", "line 3: touch point 1 -1e300 out of range (-1000000 to 1000000)" },
        { "touch time", kHeader + "0 touch 1 0 1 1 t 1e12\n", "line 3: touch time 1e12 out of range (0-10000000 seconds)" },
        { "clock", kHeader + "0 clock 10000001\n", "line 3: clock 10000001 out of range (0-10000000 seconds)" },
    };
    for (const Case& c : cases)
    {
        HostInputFile file;
        std::string error;
        EXPECT_FALSE(ParseHostInputFile(c.text, file, error)) << c.name;
        EXPECT_EQ(c.error, error) << c.name;
    }

    HostInputFile file;
    std::string error;
    // Puts the limits into one accepted file. Insets of 16384 on a 375 by 667 screen also show
    // that insets are checked against their own range and not against the screen size. The touch
    // in the last line has to end finger 1, which began at tick 0; a second began would be
    // refused.
    ASSERT_TRUE(ParseHostInputFile("trelm-input 1\nscreen 375 667 2 16384 16384 16384 16384\n"
                                   "0 touch 1 0 -1000000 1000000 t 10000000\n"
                                   "0 clock 10000000\n"
                                   "5184000 touch 1 3 0 0\n",
                                   file, error))
        << error;
    EXPECT_EQ(5184000, file.events.back().tick);
}

// The file is read up to its limit and no further: a larger one (here sparse, so the test
// writes nothing) is refused by its size, not read whole.
TEST(HostInputFileTests, AFileLargerThanTheLimitIsRefused)
{
    // The process id keeps test runs going on at the same time from writing to each other's file.
    const std::string path = ::testing::TempDir() + "/HostInputLarge-" + std::to_string(getpid()) + ".input";
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, stream);
    std::fputs(kHeader.c_str(), stream);
    // One byte past the limit: 64 << 20 is 67,108,864, plus 1. The header may still be in the
    // stdio buffer at this point; fclose then writes it at the start of the file, within the size
    // set here, so the size stays the same.
    ASSERT_EQ(0, ftruncate(fileno(stream), (off_t(64) << 20) + 1));
    std::fclose(stream);
    HostInputFile file;
    std::string error;
    EXPECT_FALSE(ReadHostInputFile(path.c_str(), file, error));
    std::remove(path.c_str());
    EXPECT_EQ(path + ": larger than 64 MiB, the most an input file may hold", error);

    // A folder exists and on Linux can be opened for reading, but reading from it fails, so this
    // is a different failure from the missing file in the next test.
    EXPECT_FALSE(ReadHostInputFile(::testing::TempDir().c_str(), file, error));
    EXPECT_EQ(::testing::TempDir() + ": cannot be read (Is a directory)", error) << "a folder";
}

TEST(HostInputFileTests, AMissingFileIsNamed)
{
    HostInputFile file;
    std::string error;
    EXPECT_FALSE(ReadHostInputFile("/nonexistent/input.txt", file, error));
    EXPECT_EQ("/nonexistent/input.txt: cannot be read (No such file or directory)", error);
}

namespace
{
    // What the display link, the delegate's calls and the log sink report, in one list. Their
    // order relative to each other is what the replay test compares, so separate lists would not
    // do.
    std::vector<std::string> s_ReplayNotes;

    // Notes each tick's clock and the main screen's width, and the life-cycle calls between.
    class ReplayNoteDelegate : public UIApplicationDelegate
    {
    public:
        bool applicationDidFinishLaunchingWithOptions(UIApplication*, NSObject*) override
        {
            NSAutoreleasePoolScope pool; // the made link is autoreleased
            // The pool at the top of this method releases the link when the method returns. The
            // retain keeps it alive for the member, and applicationWillTerminate gives that
            // reference back.
            m_Link = static_cast<CADisplayLink*>(CADisplayLink::displayLinkWithTarget(this, [](CADisplayLink*) {
                                                     char note[64];
                                                     // The width is read at the tick, not when the link
                                                     // is made, so a resize delivered before a tick
                                                     // already shows in that tick's note: "tick 5.0000
                                                     // 400" after the clock and resize lines of tick 2.
                                                     std::snprintf(note, sizeof(note), "tick %.4f %g", HostClock::SecondsSinceStartup(),
                                                                   UIScreen::mainScreen()->bounds().size.width);
                                                     s_ReplayNotes.push_back(note);
                                                 })->retain());
            m_Link->addToRunLoop(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
            return true;
        }
        void applicationWillResignActive(UIApplication*) override { s_ReplayNotes.push_back("resign"); }
        void applicationDidReceiveMemoryWarning(UIApplication*) override { s_ReplayNotes.push_back("memory"); }
        void applicationWillTerminate(UIApplication*) override
        {
            s_ReplayNotes.push_back("terminate");
            // The run loop knows the link too, so it is invalidated first, which takes it off the
            // loop, and only then released.
            m_Link->invalidate();
            NSReleaseAndClear(m_Link);
        }

    private:
        CADisplayLink* m_Link = nullptr;
    };

    UIApplicationDelegate* MakeReplayNoteDelegate() { return new ReplayNoteDelegate(); }
}

// The last event belongs to tick 4, so ticks 0 to 4 run and then the application terminates. Tick
// 0 has no events and reads 1/60 s, 0.0167. The memory warning comes before tick 1 at 0.0333, the
// clock line sets tick 2 to 5.0000, and ticks 3 and 4 follow at 5.0167 and 5.0333.
TEST(HostInputFileTests, AReplayDeliversBeforeItsTicksWithItsClockAndEndsAfterTheLast)
{
    HostInputFile file;
    std::string error;
    ASSERT_TRUE(ParseHostInputFile("trelm-input 1\nscreen 320 480 1 0 0 0 0\n"
                                   "1 life memory\n"
                                   "2 clock 5\n"
                                   "2 resize 400 300\n"
                                   "3 touch 0 0 1 1\n"
                                   "4 life resign\n",
                                   file, error))
        << error;
    // The events move into the replay, so file is not used after this. The replay is declared
    // outside the block because the host works with a pointer to it and ticksDone is read after
    // the host is gone.
    HostInputReplay replay(std::move(file));
    s_ReplayNotes.clear();
    {
        HeadlessHost host(HostOptions{}, 30.0, &replay);
        // The delegate class is found by this name, so it must be registered before
        // UIApplicationMain is given the same string. The host has to be set by then as well.
        UIApplicationRegisterDelegateClass("ReplayNoteDelegate", &MakeReplayNoteDelegate);
        UIApplicationSetHost(&host);
        // Log lines go into the same list as the ticks, which places the report of the refused
        // touch between tick 2 and tick 3. The sink is removed after the run so that later tests
        // do not add to the list.
        NSLogSetSink([](const char* line, void*) { s_ReplayNotes.push_back(line); }, nullptr);
        EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "ReplayNoteDelegate"));
        NSLogSetSink(nullptr, nullptr);
        UIApplicationSetHost(nullptr);
    }
    // The link ticks at 60 a second; a clock line sets its tick's clock, the next ones go on from it.
    // A touch without a window to land in is reported, not silently lost.
    EXPECT_EQ((std::vector<std::string>{ "tick 0.0167 320", "memory", "tick 0.0333 320", "tick 5.0000 400",
                                         "replay: tick 3: touch 0 refused (no key window or the finger's began was refused)", "tick 5.0167 400",
                                         "resign", "tick 5.0333 400", "terminate" }),
              s_ReplayNotes);
    EXPECT_EQ(5, replay.ticksDone());
}

// The window host presses the mouse again after a press the host refused (no key window): the
// recording holds only what the application was given, so it still reads.
TEST(HostInputFileTests, ARecordingLeavesOutTouchesTheHostRefused)
{
    // The refusals below depend on there being no key window. A window left over from another test
    // in the same process would let the presses through, so this is checked first.
    ASSERT_EQ(nullptr, UIWindow::keyWindow());
    const std::string path = ::testing::TempDir() + "/HostInputRecorder-" + std::to_string(getpid()) + ".input";
    std::string error;
    HostInputRecorder* recorder = HostInputRecorder::Open(path.c_str(), HostInputScreen{}, 7, error);
    ASSERT_NE(nullptr, recorder) << error;
    HostInputEvent press;
    press.kind = HostInputEvent::Kind::kTouch;
    press.phase = UITouchPhaseBegan;
    EXPECT_FALSE(recorder->Deliver(press));
    // Both presses are a began of finger 0 with nothing ending it in between. Had they been
    // written, the parser would refuse the second one because the finger is down, and reading the
    // recording back would fail.
    EXPECT_FALSE(recorder->Deliver(press));
    HostInputEvent resign;
    resign.kind = HostInputEvent::Kind::kLife;
    EXPECT_TRUE(recorder->Deliver(resign));
    // Deleted before the file is opened again, so that the recording is finished when it is read.
    delete recorder;

    HostInputFile file;
    EXPECT_TRUE(ReadHostInputFile(path.c_str(), file, error)) << error;
    std::remove(path.c_str());
    EXPECT_TRUE(file.hasSeed) << "the recording writes the seed it drew";
    EXPECT_EQ(7u, file.seed);
    // No display-link tick ran, so there is no clock line either: the resign is the only event in
    // the file.
    ASSERT_EQ(1u, file.events.size());
    EXPECT_EQ(HostInputEvent::Kind::kLife, file.events[0].kind);
}

// Text and keyboard lines are recorded while a text input is edited, refused (not written)
// otherwise, and read back to what was typed.
TEST(HostInputFileTests, ARecordingKeepsWhatWasTypedIntoAnOpenTextInput)
{
    const std::string path = ::testing::TempDir() + "/HostInputRecorderText-" + std::to_string(getpid()) + ".input";
    std::string error;
    HostInputRecorder* recorder = HostInputRecorder::Open(path.c_str(), HostInputScreen{}, 7, error);
    ASSERT_NE(nullptr, recorder) << error;
    HostInputEvent text;
    text.kind = HostInputEvent::Kind::kText;
    text.url = "h\xC3\xA9llo";
    HostInputEvent backspace;
    backspace.kind = HostInputEvent::Kind::kKeyboard;
    backspace.keyboard = HostKeyboardAction::kBackspace;
    // Delivered before any field is the first responder. The same event is accepted a few lines
    // further on, so the refusal comes from the missing text input and not from the text.
    EXPECT_FALSE(recorder->Deliver(text)) << "no text input open";
    UITextField* field = new UITextField();
    field->becomeFirstResponder();
    EXPECT_TRUE(recorder->Deliver(text));
    EXPECT_TRUE(recorder->Deliver(backspace));
    HostInputEvent hide;
    hide.kind = HostInputEvent::Kind::kKeyboard;
    hide.keyboard = HostKeyboardAction::kHide;
    // Hiding takes the keyboard from the field, so the backspace after it finds nothing to act on.
    // That second backspace must change neither the field nor the file.
    EXPECT_TRUE(recorder->Deliver(hide));
    EXPECT_FALSE(recorder->Deliver(backspace)) << "hidden: nothing to delete in";
    delete recorder;
    // One backspace took one "l". If the refused one had reached the field too, the text would be
    // a letter shorter.
    EXPECT_EQ(field->text(), u"h\u00E9ll");
    field->release();

    HostInputFile file;
    EXPECT_TRUE(ReadHostInputFile(path.c_str(), file, error)) << error;
    std::remove(path.c_str());
    // Five deliveries, three lines: the text before the field was open and the backspace after the
    // hide were refused and left out.
    ASSERT_EQ(3u, file.events.size());
    EXPECT_EQ("h\xC3\xA9llo", file.events[0].url);
    EXPECT_EQ(HostKeyboardAction::kBackspace, file.events[1].keyboard);
    EXPECT_EQ(HostKeyboardAction::kHide, file.events[2].keyboard);
}

namespace
{
    // The recording to read at each tick; empty means that no reading is done. The display link's
    // callback captures nothing, so the path and the lines it finds are passed through these two
    // variables.
    std::string s_ReadRecording;
    std::vector<std::string> s_RecordedAtTicks;

    // Opens the file by itself instead of asking the recorder, so it sees what has reached the
    // file and not what still waits in the recorder's buffer. It reads to the end of the file and
    // would not return for a device that never ends.
    std::string LastLineOf(const std::string& path)
    {
        std::FILE* stream = std::fopen(path.c_str(), "rb");
        // The text does not begin with a tick number, so a file that cannot be opened shows up as
        // a failed comparison in the test.
        if (stream == nullptr)
            return "(unreadable)";
        std::string text;
        char piece[4096];
        size_t got = 0;
        while ((got = std::fread(piece, 1, sizeof(piece), stream)) > 0)
            text.append(piece, got);
        std::fclose(stream);
        // The line break that ends the last line has to go first, or the search below would find
        // it and return an empty string.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        // Without a line break rfind gives npos, and npos + 1 wraps to 0, so a text of a single
        // line is returned whole. "a\nb" gives "b".
        return text.substr(text.rfind('\n') + 1);
    }

    // Reads the recording's last line on disk in each tick, after the tick's start wrote its clock.
    class RecordingReaderDelegate : public UIApplicationDelegate
    {
    public:
        bool applicationDidFinishLaunchingWithOptions(UIApplication*, NSObject*) override
        {
            NSAutoreleasePoolScope pool; // the made link is autoreleased
            // Ownership is as in ReplayNoteDelegate: retained past the pool here, invalidated and
            // released at termination.
            m_Link = static_cast<CADisplayLink*>(CADisplayLink::displayLinkWithTarget(this, [](CADisplayLink*) {
                                                     if (!s_ReadRecording.empty())
                                                         s_RecordedAtTicks.push_back(LastLineOf(s_ReadRecording));
                                                     // Reports a finished frame in each tick; the run
                                                     // here is bounded by a number of frames, while the
                                                     // replay test ends with its last event.
                                                     UIApplicationHostFrameDone();
                                                 })->retain());
            m_Link->addToRunLoop(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
            return true;
        }
        void applicationWillTerminate(UIApplication*) override
        {
            m_Link->invalidate();
            NSReleaseAndClear(m_Link);
        }

    private:
        CADisplayLink* m_Link = nullptr;
    };

    UIApplicationDelegate* MakeRecordingReaderDelegate() { return new RecordingReaderDelegate(); }

    // Three ticks headless while recording to path (read back at each tick when readBack); the
    // recorder's failure afterwards.
    bool RecordThreeTicks(const std::string& path, bool readBack)
    {
        // Set before the run, because the callback looks at it from the first tick on.
        s_ReadRecording = readBack ? path : std::string();
        s_RecordedAtTicks.clear();
        HostOptions options;
        options.frames = 3;
        HeadlessHost host(options, 30.0);
        std::string error;
        // Declared after the host, so it is destroyed before it on every way out of the function.
        std::unique_ptr<HostInputRecorder> recorder(HostInputRecorder::Open(path.c_str(), HostInputScreen{}, 7, error));
        EXPECT_NE(nullptr, recorder) << error;
        // An ASSERT needs a function returning void, so the check above is an EXPECT and the
        // function leaves by hand. True counts as a failed recording, which also fails the caller
        // that expects none.
        if (recorder == nullptr)
            return true;
        UIApplicationRegisterDelegateClass("RecordingReaderDelegate", &MakeRecordingReaderDelegate);
        UIApplicationSetHost(&host);
        EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "RecordingReaderDelegate"));
        UIApplicationSetHost(nullptr);
        // Asked while the recorder still exists; the unique_ptr deletes it as the function
        // returns.
        return recorder->failed();
    }
}

// A crash or a kill must not lose what the stdio buffer held: each tick's lines are on disk by
// the time the tick runs. A file that cannot be written is a failure, said once.
TEST(HostInputFileTests, ARecordingReachesTheFileEveryTick)
{
    // First a normal run whose file is read at each tick, then one to a device that refuses
    // writes. In the first, tick 0 must already find a last line starting with "0 clock ", tick 1
    // one starting with "1 clock ", and so on.
    const std::string path = ::testing::TempDir() + "/HostInputFlush-" + std::to_string(getpid()) + ".input";
    EXPECT_FALSE(RecordThreeTicks(path, true));
    std::remove(path.c_str());
    // One line per tick. A count other than three would mean the run had not gone as set up, and
    // the prefixes would say little.
    ASSERT_EQ(3u, s_RecordedAtTicks.size());
    for (size_t tick = 0; tick < s_RecordedAtTicks.size(); ++tick)
        EXPECT_EQ(0u, s_RecordedAtTicks[tick].rfind(std::to_string(tick) + " clock ", 0)) << s_RecordedAtTicks[tick];

    ::testing::internal::CaptureStderr();
    // On Linux /dev/full can be opened, but writing to it fails with "No space left on device".
    // The recorder therefore opens normally and meets the error only when its lines go out.
    const bool failed = RecordThreeTicks("/dev/full", false); // reading it gives zeros without end
    // Ends the capture before the checks, so that their own output is not swallowed.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed);
    // The comparison is with the whole of stderr: the run goes on for three ticks, and a message
    // repeated at each of them would not match.
    EXPECT_EQ("record: cannot write '/dev/full' (No space left on device)\n", said);
}
