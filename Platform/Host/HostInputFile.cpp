/*
 * Turns the text of an input file into a screen, an optional seed and a list of events in tick
 * order, and writes such lines back out. ReadHostInputFile loads the file and passes its text to
 * ParseHostInputFile, which splits it into lines and words and sends event lines through
 * ParseEvent to the parsers for each kind. Those judge a line by itself; ParseHostInputFile then
 * checks it against earlier lines. A parser that returns false has set a reason, and the line
 * number and path are put in front of it on the way up. The Format functions must keep the
 * parsers' word order.
 */
#include "Platform/Host/HostInputFile.h"

#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/UTF8Text.h"
#include "Platform/Host/HostTouches.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

// ButtonOf in the fake controllers uses the position in this table, so the order must not change
// here alone. ParsePad accepts these names and no others.
const char* const kHostPadButtonNames[kHostPadButtonCount] = { "a", "b", "x", "y", "up", "right", "down", "left", "l1", "r1", "l2", "r2", "pause" };

namespace
{
    // A name's index is cast to HostLifeEvent and back, so the order must match that enum.
    // ParseEvent's loop has the count 6 written out: a new name needs it raised too.
    const char* const kLifeNames[] = { "resign", "activate", "background", "foreground", "memory", "terminate" };
    // Same rule for HostKeyboardAction, with a count of 4 in ParseEvent.
    const char* const kKeyboardNames[] = { "done", "cancel", "hide", "backspace" };
    constexpr size_t kMaxTextBytes = 1024;
    constexpr double kMaxAcceleration = 100;
    constexpr long kMaxTapCount = 1000;
    constexpr double kMaxScreenPoints = 16384;
    // Beyond these a replay would run for days, or the engine's float positions and times
    // would overflow.
    constexpr long kMaxTick = 5184000; // a day of ticks at 60 a second
    constexpr double kMaxSeconds = 10000000;
    constexpr double kMaxTouchPoints = 1000000;
    constexpr size_t kMaxFileBytes = size_t(64) << 20;
    constexpr size_t kMaxURLLength = 2048;

    // The blanks of the C locale's isspace, listed here so that the process locale cannot change
    // how a line splits.
    bool IsSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    // Runs of blanks count as one, and blanks at either end give no empty word: " 5  life resign"
    // gives "5", "life", "resign". A blank line gives an empty list. The words are copies because
    // strtol and strtod need a terminating null, which a view into the line does not have.
    std::vector<std::string> SplitWords(std::string_view line)
    {
        std::vector<std::string> words;
        size_t at = 0;
        while (true)
        {
            while (at < line.size() && IsSpace(line[at]))
                ++at;
            if (at == line.size())
                return words;
            const size_t start = at;
            while (at < line.size() && !IsSpace(line[at]))
                ++at;
            words.emplace_back(line.substr(start, at - start));
        }
    }

    // Takes the word only if strtol used it up: "12x" stops at the x and fails, and a number too
    // big for long fails through errno, which is cleared first because strtol does not reset it.
    // value is written even on failure, so callers must look at the result first.
    bool ParseLong(const std::string& text, long& value)
    {
        char* end = nullptr;
        errno = 0;
        value = std::strtol(text.c_str(), &end, 10);
        return errno == 0 && !text.empty() && end == text.c_str() + text.size();
    }

    // Works as ParseLong does, and also refuses strtod's "inf" and "nan". The range checks that
    // follow rely on this: with nan a test such as x < 0 is false and would let it through.
    bool ParseDouble(const std::string& text, double& value)
    {
        char* end = nullptr;
        errno = 0;
        value = std::strtod(text.c_str(), &end);
        return errno == 0 && !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
    }

    // 17 significant digits bring a finite double back unchanged when read again: 0.1 becomes
    // 0.10000000000000001, while 10 stays 10. The longest results, such as
    // -1.2345678901234567e-308, have 24 characters and fit the buffer.
    std::string FormatDouble(double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.17g", value);
        return text;
    }

    bool ParseScreen(const std::vector<std::string>& words, HostInputScreen& screen, std::string& reason)
    {
        // In line order: width, height, scale, then the top, bottom, left and right insets.
        // values[i] comes from words[i + 1], as word 0 is "screen".
        double values[7];
        if ((words.size() != 8 && words.size() != 9) || words[0] != "screen")
        {
            reason = "expected 'screen <width> <height> <scale> <top> <bottom> <left> <right> [<1..4>]'";
            return false;
        }
        // 0 stands for a line without the ninth word; a written orientation must be 1 to 4.
        long orientation = 0;
        if (words.size() == 9 && (!ParseLong(words[8], orientation) || orientation < 1 || orientation > 4))
        {
            reason = "screen orientation " + words[8] + " out of range (1-4)";
            return false;
        }
        for (int i = 0; i < 7; ++i)
        {
            if (!ParseDouble(words[size_t(i) + 1], values[i]) || values[i] < 0)
            {
                reason = "bad screen value '" + words[size_t(i) + 1] + "'";
                return false;
            }
        }
        if (values[0] < 1 || values[0] > kMaxScreenPoints || values[1] < 1 || values[1] > kMaxScreenPoints || values[2] < 1 || values[2] > 4)
        {
            reason = "screen size or scale out of range";
            return false;
        }
        for (int i = 3; i < 7; ++i)
        {
            if (values[i] > kMaxScreenPoints)
            {
                reason = "screen inset " + words[size_t(i) + 1] + " out of range (0-16384)";
                return false;
            }
        }
        screen = HostInputScreen{ values[0], values[1], values[2], values[3], values[4], values[5], values[6], int(orientation) };
        return true;
    }

    bool IsPrintableWord(const std::string& word, size_t maxLength)
    {
        if (word.empty() || word.size() > maxLength)
            return false;
        // Works whether char is signed or not: a byte from 0x80 up is either negative and fails
        // the first test, or above '~' and fails the second. What passes is ASCII without blanks.
        for (char c : word)
            if (c <= ' ' || c > '~')
                return false;
        return true;
    }
}

// Tests code points, not bytes, because C1 controls take two bytes in UTF-8: C2 85 decodes to 0x85
// and is refused, C2 A0 decodes to 0xA0 and passes. Empty text is refused, and so are a tab and a
// line break.
bool IsHostTypedText(std::string_view text)
{
    if (text.empty() || text.size() > kMaxTextBytes)
        return false;
    for (size_t i = 0; i < text.size();)
    {
        const UTF8Decoded decoded = DecodeUTF8(text, i);
        // No control characters: C0, delete and C1.
        if (!decoded.valid || decoded.code < 0x20 || (decoded.code >= 0x7F && decoded.code < 0xA0))
            return false;
        i += decoded.length;
    }
    return true;
}

namespace
{
    // The text of a text line: everything after the one blank that follows the kind word.
    bool ParseText(std::string_view line, HostInputEvent& event, std::string& reason)
    {
        size_t at = 0;
        // Skips the tick and the kind word by hand, because SplitWords would lose the blanks
        // inside the text.
        for (int word = 0; word < 2; ++word)
        {
            while (at < line.size() && IsSpace(line[at]))
                ++at;
            while (at < line.size() && !IsSpace(line[at]))
                ++at;
        }
        // One space is the separator; further ones belong to the text, so "5 text  hi" types "
        // hi". A tab in this place is refused.
        if (at < line.size() && line[at] == ' ')
        {
            const std::string_view text = line.substr(at + 1);
            if (IsHostTypedText(text))
            {
                event.url = std::string(text);
                return true;
            }
        }
        reason = "expected '<tick> text <utf-8 text>' with 1 to 1024 bytes of UTF-8 without control characters";
        return false;
    }

    bool ParseTouch(const std::vector<std::string>& words, HostInputEvent& event, std::string& reason)
    {
        long finger = 0, phase = 0;
        if (words.size() < 6 || !ParseLong(words[2], finger) || !ParseLong(words[3], phase) || !ParseDouble(words[4], event.x) ||
            !ParseDouble(words[5], event.y))
        {
            reason = "expected '<tick> touch <id> <phase> <x> <y> [tap <n>] [t <seconds>] [type <0..2>]'";
            return false;
        }
        if (finger < 0 || finger > HostTouches::kMaxFingerId)
        {
            reason = "touch id " + words[2] + " out of range (0-" + std::to_string(HostTouches::kMaxFingerId) + ")";
            return false;
        }
        if (phase < 0 || phase > 4)
        {
            reason = "touch phase " + words[3] + " out of range (0-4)";
            return false;
        }
        if (std::fabs(event.x) > kMaxTouchPoints || std::fabs(event.y) > kMaxTouchPoints)
        {
            reason = "touch point " + words[4] + " " + words[5] + " out of range (-1000000 to 1000000)";
            return false;
        }
        event.finger = int(finger);
        event.phase = UITouchPhase(phase);
        // Options come in pairs from word 6 on, in any order, and a repeated one overwrites the
        // earlier. A name left without its value fails the three tests and is refused below.
        for (size_t i = 6; i < words.size(); i += 2)
        {
            const bool hasValue = i + 1 < words.size();
            if (words[i] == "tap" && hasValue && ParseLong(words[i + 1], event.tapCount) && event.tapCount >= 0 && event.tapCount <= kMaxTapCount)
                continue;
            long touchType = 0;
            if (words[i] == "type" && hasValue && ParseLong(words[i + 1], touchType) && touchType >= UITouchTypeDirect && touchType <= UITouchTypeStylus)
            {
                event.touchType = UITouchType(touchType);
                continue;
            }
            if (words[i] == "t" && hasValue && ParseDouble(words[i + 1], event.timestamp) && event.timestamp >= 0)
            {
                // Tested apart from the sign so that a time past the limit gets its own message.
                if (event.timestamp > kMaxSeconds)
                {
                    reason = "touch time " + words[i + 1] + " out of range (0-10000000 seconds)";
                    return false;
                }
                event.hasTimestamp = true;
                continue;
            }
            reason = "bad touch option '" + words[i] + (hasValue ? " " + words[i + 1] : std::string()) + "'";
            return false;
        }
        return true;
    }

    bool IsPadButtonName(const std::string& name)
    {
        for (const char* known : kHostPadButtonNames)
            if (name == known)
                return true;
        return false;
    }

    bool ParsePad(const std::vector<std::string>& words, HostInputEvent& event, std::string& reason)
    {
        long pad = 0;
        // Set before the checks, so the plain false exits below carry the general message; the
        // more exact ones overwrite it. On success the text stays in reason and is ignored.
        reason = "expected '<tick> pad <index> connect|disconnect|button <name> <0..1>|stick left|right <x> <y>' with an index of 0 to 15";
        if (words.size() < 4 || !ParseLong(words[2], pad) || pad < 0 || pad >= kHostPadCount)
            return false;
        event.pad = int(pad);
        const std::string& action = words[3];
        if (words.size() == 4 && (action == "connect" || action == "disconnect"))
        {
            event.padAction = action == "connect" ? HostInputEvent::PadAction::kConnect : HostInputEvent::PadAction::kDisconnect;
            return true;
        }
        if (action == "button" && words.size() == 6)
        {
            event.padAction = HostInputEvent::PadAction::kButton;
            event.key = words[4];
            if (!IsPadButtonName(event.key))
            {
                reason = "unknown pad button '" + event.key + "'";
                return false;
            }
            if (ParseDouble(words[5], event.x) && event.x >= 0 && event.x <= 1)
                return true;
            reason = "pad button value " + words[5] + " out of range (0-1)";
            return false;
        }
        if (action == "stick" && words.size() == 7 && (words[4] == "left" || words[4] == "right"))
        {
            event.padAction = HostInputEvent::PadAction::kStick;
            event.key = words[4];
            if (ParseDouble(words[5], event.x) && ParseDouble(words[6], event.y) && event.x >= -1 && event.x <= 1 && event.y >= -1 && event.y <= 1)
                return true;
            reason = "pad stick values out of range (-1-1)";
            return false;
        }
        return false;
    }

    // Judges a line without regard to earlier ones. words is the line split up; line itself is
    // still needed for text, whose blanks count. The event may be partly filled when this returns
    // false and must then be thrown away.
    bool ParseEvent(std::string_view line, const std::vector<std::string>& words, HostInputEvent& event, std::string& reason)
    {
        if (words.size() < 2 || !ParseLong(words[0], event.tick) || event.tick < 0 || event.tick > kMaxTick)
        {
            reason = "expected '<tick> <event> ...' with a tick of 0 to 5184000";
            return false;
        }
        const std::string& kind = words[1];
        if (kind == "touch")
        {
            event.kind = HostInputEvent::Kind::kTouch;
            return ParseTouch(words, event, reason);
        }
        if (kind == "key")
        {
            event.kind = HostInputEvent::Kind::kKey;
            // A name may have blanks ("left shift"): every word between the kind and the state.
            if (words.size() >= 4 && (words.back() == "down" || words.back() == "up"))
            {
                // Joins the words with one blank: for "12 key left shift down" the loop adds word
                // 3 and stops before the state, giving "left shift".
                event.key = words[2];
                for (size_t i = 3; i + 1 < words.size(); ++i)
                    event.key += " " + words[i];
                event.down = words.back() == "down";
                if (IsHostKeyName(event.key))
                    return true;
                reason = "unknown key '" + event.key + "'";
                return false;
            }
            reason = "expected '<tick> key <name> down|up'";
            return false;
        }
        if (kind == "life")
        {
            event.kind = HostInputEvent::Kind::kLife;
            // The word count is tested in the loop condition, so a line with a missing or extra
            // word skips the loop and gets the message below.
            for (int i = 0; words.size() == 3 && i < 6; ++i)
            {
                if (words[2] == kLifeNames[i])
                {
                    event.life = HostLifeEvent(i);
                    return true;
                }
            }
            reason = "expected '<tick> life resign|activate|background|foreground|memory|terminate'";
            return false;
        }
        if (kind == "resize")
        {
            event.kind = HostInputEvent::Kind::kResize;
            if (words.size() == 4 && ParseDouble(words[2], event.width) && ParseDouble(words[3], event.height) && event.width >= 1 &&
                event.width <= kMaxScreenPoints && event.height >= 1 && event.height <= kMaxScreenPoints)
                return true;
            reason = "expected '<tick> resize <width> <height>' with sizes of 1 to 16384 points";
            return false;
        }
        if (kind == "clock")
        {
            event.kind = HostInputEvent::Kind::kClock;
            if (words.size() == 3 && ParseDouble(words[2], event.seconds) && event.seconds >= 0)
            {
                if (event.seconds <= kMaxSeconds)
                    return true;
                reason = "clock " + words[2] + " out of range (0-10000000 seconds)";
                return false;
            }
            reason = "expected '<tick> clock <seconds>' with seconds of 0 or more";
            return false;
        }
        if (kind == "url")
        {
            event.kind = HostInputEvent::Kind::kOpenURL;
            if (words.size() == 3 && IsPrintableWord(words[2], kMaxURLLength))
            {
                // Text lines use this field too; the kind tells the two apart.
                event.url = words[2];
                return true;
            }
            reason = "expected '<tick> url <url>' with 1 to 2048 printable characters";
            return false;
        }
        if (kind == "pad")
        {
            event.kind = HostInputEvent::Kind::kPad;
            return ParsePad(words, event, reason);
        }
        if (kind == "text")
        {
            event.kind = HostInputEvent::Kind::kText;
            return ParseText(line, event, reason);
        }
        if (kind == "keyboard")
        {
            event.kind = HostInputEvent::Kind::kKeyboard;
            for (int i = 0; words.size() == 3 && i < 4; ++i)
            {
                if (words[2] == kKeyboardNames[i])
                {
                    event.keyboard = HostKeyboardAction(i);
                    return true;
                }
            }
            reason = "expected '<tick> keyboard done|cancel|hide|backspace'";
            return false;
        }
        if (kind == "accel")
        {
            event.kind = HostInputEvent::Kind::kAccel;
            // The limit holds for each axis alone, not for the length of the vector: 100 100 100
            // passes.
            if (words.size() == 5 && ParseDouble(words[2], event.x) && ParseDouble(words[3], event.y) && ParseDouble(words[4], event.z) &&
                std::fabs(event.x) <= kMaxAcceleration && std::fabs(event.y) <= kMaxAcceleration && std::fabs(event.z) <= kMaxAcceleration)
                return true;
            reason = "expected '<tick> accel <x> <y> <z>' with accelerations of -100 to 100 g";
            return false;
        }
        if (kind == "alert")
        {
            event.kind = HostInputEvent::Kind::kAlert;
            if (words.size() == 3 && words[2] == "ok")
                return true;
            reason = "expected '<tick> alert ok'";
            return false;
        }
        if (kind == "rotate")
        {
            event.kind = HostInputEvent::Kind::kRotate;
            long orientation = 0;
            if (words.size() == 3 && ParseLong(words[2], orientation) && orientation >= 1 && orientation <= 4)
            {
                event.orientation = int(orientation);
                return true;
            }
            reason = "expected '<tick> rotate <orientation>' with an orientation of 1 to 4";
            return false;
        }
        reason = "unknown event '" + kind + "'";
        return false;
    }
}

bool IsHostKeyName(const std::string& name)
{
    static const char* const kNamed[] = { "up", "down", "left", "right", "escape", "caps lock", "left shift", "left ctrl", "left alt", "left cmd",
                                          "space", "tab", "return", "backspace", "enter", "equals" };
    for (const char* known : kNamed)
        if (name == known)
            return true;
    // strchr also finds the terminating null of its list, so a null between the brackets has to be
    // ruled out first. "[5]" passes, "[a]" does not.
    if (name.size() == 3 && name[0] == '[' && name[2] == ']' && name[1] != '\0' && std::strchr("1234567890-=*+/.", name[1]) != nullptr)
        return true;
    return name.size() == 1 && name[0] > ' ' && name[0] < 127;
}

// Goes through the lines in fixed stages: header, screen line, optional seed, events. After the
// header, blank lines and lines starting with # are skipped but still counted in line numbers.
// Results gather in a local value that moves to file at the very end, so a refused text leaves the
// caller's file as it was.
bool ParseHostInputFile(const std::string& text, HostInputFile& file, std::string& error)
{
    if (text.empty())
    {
        error = "empty file";
        return false;
    }
    HostInputFile parsed;
    int number = 0;
    bool headerSeen = false, screenSeen = false, seedSeen = false;
    // Whether a finger is down, by id. ParseTouch has limited the id to 0 to kMaxFingerId, so it
    // may index this.
    bool down[HostTouches::kMaxFingerId + 1] = {};
    // Ticks start at 0, so -1 matches none.
    long lastClockTick = -1;
    bool padConnected[kHostPadCount] = {};
    auto refuse = [&](const std::string& reason) {
        error = "line " + std::to_string(number) + ": " + reason;
        return false;
    };
    // Lines are views into the text: the file is held once.
    for (size_t at = 0; at < text.size();)
    {
        // Without a further line break find gives npos, and min turns that into the end of the
        // text. A line break at the very end adds no empty last line, since at then equals the
        // size.
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        ++number;
        // Lines may end in CR LF; the header is compared whole and would not match with the CR
        // left on.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!headerSeen)
        {
            if (line != "trelm-input 1")
                return refuse("expected 'trelm-input 1'");
            headerSeen = true;
            continue;
        }
        const std::vector<std::string> words = SplitWords(line);
        // SplitWords gives no empty words, so the first character exists. The # counts at the
        // start of the first word alone: "5 key # down" is still an event.
        if (words.empty() || words[0][0] == '#')
            continue;
        std::string reason;
        if (!screenSeen)
        {
            if (!ParseScreen(words, parsed.screen, reason))
                return refuse(reason);
            screenSeen = true;
            continue;
        }
        if (words[0] == "seed")
        {
            if (seedSeen)
                return refuse("a second seed line");
            if (!parsed.events.empty())
                return refuse("a seed line after an event line");
            if (words.size() != 2 || !ParseHostSeed(words[1], parsed.seed))
                return refuse("expected 'seed <0..4294967295>'");
            seedSeen = parsed.hasSeed = true;
            continue;
        }
        HostInputEvent event;
        if (!ParseEvent(line, words, event, reason))
            return refuse(reason);
        // Equal ticks are fine and keep their file order: 7 after 7 passes, 6 after 7 does not.
        if (!parsed.events.empty() && event.tick < parsed.events.back().tick)
            return refuse("tick " + words[0] + " goes back from " + std::to_string(parsed.events.back().tick));
        if (event.kind == HostInputEvent::Kind::kClock)
        {
            // Because ticks do not go back, remembering the last clock's tick is enough to find a
            // repeat.
            if (event.tick == lastClockTick)
                return refuse("a second clock for tick " + words[0]);
            lastClockTick = event.tick;
        }
        if (event.kind == HostInputEvent::Kind::kTouch)
        {
            const bool began = event.phase == UITouchPhaseBegan;
            if (began && down[event.finger])
                return refuse("touch " + words[2] + " began while it is down");
            if (!began && !down[event.finger])
                return refuse("touch " + words[2] + " is not down");
            // Began, moved and stationary come before ended in the enum, so they leave the finger
            // down; ended and cancelled free the id for a new began.
            down[event.finger] = event.phase < UITouchPhaseEnded;
        }
        if (event.kind == HostInputEvent::Kind::kPad)
        {
            const bool connect = event.padAction == HostInputEvent::PadAction::kConnect;
            if (connect && padConnected[event.pad])
                return refuse("pad " + words[2] + " connected while it is connected");
            if (!connect && !padConnected[event.pad])
                return refuse("pad " + words[2] + " is not connected");
            // Button and stick lines need a connected pad but leave this state alone.
            if (connect || event.padAction == HostInputEvent::PadAction::kDisconnect)
                padConnected[event.pad] = connect;
        }
        parsed.events.push_back(event);
    }
    if (!headerSeen)
        return refuse("expected 'trelm-input 1'");
    if (!screenSeen)
        return refuse("expected a screen line");
    file = std::move(parsed);
    return true;
}

bool ReadHostInputFile(const char* path, HostInputFile& file, std::string& error)
{
    // A file of any size, or one that never ends (a pipe), costs at most the limit.
    std::string text;
    const BoundedReadResult read = ReadFileWithinBound(path, kMaxFileBytes, text);
    if (read.status == BoundedReadStatus::kFailed)
    {
        error = std::string(path) + ": cannot be read (" + std::strerror(read.error) + ")";
        return false;
    }
    if (read.status == BoundedReadStatus::kTooLarge)
    {
        error = std::string(path) + ": larger than 64 MiB, the most an input file may hold";
        return false;
    }
    if (!ParseHostInputFile(text, file, error))
    {
        error = std::string(path) + ": " + error;
        return false;
    }
    return true;
}

// Takes digits alone, no sign. 4294967295 has ten digits, and the largest ten-digit number,
// 9999999999, fits in 64 bits, so the sum cannot overflow before the range test. Leading zeros
// count towards the ten: 0000000007 gives 7. seed is written on success alone.
bool ParseHostSeed(std::string_view text, uint32_t& seed)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (const char digit : text)
    {
        if (digit < '0' || digit > '9')
            return false;
        value = value * 10 + uint64_t(digit - '0');
    }
    if (value > UINT32_MAX)
        return false;
    seed = uint32_t(value);
    return true;
}

// Gives the line without a line break; in a file it goes after the screen line and before the
// first event.
std::string FormatHostInputSeed(uint32_t seed)
{
    return "seed " + std::to_string(seed);
}

std::string FormatHostInputHeader(const HostInputScreen& screen)
{
    std::string header = "trelm-input 1\nscreen ";
    header += FormatDouble(screen.width);
    for (const double value : { screen.height, screen.scale, screen.top, screen.bottom, screen.left, screen.right })
    {
        header += ' ';
        header += FormatDouble(value);
    }
    // Orientation 1 is left out like 0, so the ninth word is written for 2 to 4 alone.
    if (screen.orientation >= 2 && screen.orientation <= 4)
    {
        header += ' ';
        header += std::to_string(screen.orientation);
    }
    return header;
}

// Writes a line in the form ParseEvent reads, without a line break. Nothing is checked, so the
// event must already keep the parser's limits; a line break inside a text, for one, would split
// the line in two.
std::string FormatHostInputEvent(const HostInputEvent& event)
{
    std::string line = std::to_string(event.tick) + " ";
    switch (event.kind)
    {
    case HostInputEvent::Kind::kTouch:
        // Finger 0 beginning at 10, 20 with one tap on tick 5 gives "5 touch 0 0 10 20 tap 1". The
        // tap count is written even when it is 0; the time and the type follow under the
        // conditions below.
        line += "touch " + std::to_string(event.finger) + " " + std::to_string(event.phase) + " " + FormatDouble(event.x) + " " +
                FormatDouble(event.y) + " tap " + std::to_string(event.tapCount);
        if (event.hasTimestamp)
            line += " t " + FormatDouble(event.timestamp);
        if (event.touchType != UITouchTypeDirect)
            line += " type " + std::to_string(event.touchType);
        break;
    case HostInputEvent::Kind::kKey: line += "key " + event.key + (event.down ? " down" : " up"); break;
    case HostInputEvent::Kind::kLife: line += std::string("life ") + kLifeNames[int(event.life)]; break;
    case HostInputEvent::Kind::kResize: line += "resize " + FormatDouble(event.width) + " " + FormatDouble(event.height); break;
    case HostInputEvent::Kind::kClock: line += "clock " + FormatDouble(event.seconds); break;
    case HostInputEvent::Kind::kOpenURL: line += "url " + event.url; break;
    // One space, then the text as it is, so its own leading blanks survive the way back through
    // ParseText.
    case HostInputEvent::Kind::kText: line += "text " + event.url; break;
    case HostInputEvent::Kind::kKeyboard: line += std::string("keyboard ") + kKeyboardNames[int(event.keyboard)]; break;
    case HostInputEvent::Kind::kAccel: line += "accel " + FormatDouble(event.x) + " " + FormatDouble(event.y) + " " + FormatDouble(event.z); break;
    case HostInputEvent::Kind::kRotate: line += "rotate " + std::to_string(event.orientation); break;
    case HostInputEvent::Kind::kAlert: line += "alert ok"; break;
    case HostInputEvent::Kind::kPad:
        line += "pad " + std::to_string(event.pad) + " ";
        switch (event.padAction)
        {
        case HostInputEvent::PadAction::kConnect: line += "connect"; break;
        case HostInputEvent::PadAction::kDisconnect: line += "disconnect"; break;
        case HostInputEvent::PadAction::kButton: line += "button " + event.key + " " + FormatDouble(event.x); break;
        case HostInputEvent::PadAction::kStick: line += "stick " + event.key + " " + FormatDouble(event.x) + " " + FormatDouble(event.y); break;
        }
        break;
    }
    return line;
}
