#pragma once
// The host's input files: one text format for hand-written input scripts, window recordings and
// headless replays (a host test facility). Lines:
//   trelm-input 1
//   screen <width> <height> <scale> <top> <bottom> <left> <right> [<1..4>]
//                                                                   points, scale, safe area, the
//                                                                   orientation at the start
//   seed <0..4294967295>                                            optional, once, before the
//                                                                   first event line: the script
//                                                                   random generator's seed
//   <tick> touch <id> <phase> <x> <y> [tap <n>] [t <seconds>] [type <0..2>]
//                                                                   view points, origin top left;
//                                                                   type 2 a stylus, 0 a finger
//   <tick> key <name> down|up                                       a name may have blanks
//   <tick> life resign|activate|background|foreground|memory|terminate
//   <tick> resize <width> <height>                                  points
//   <tick> clock <seconds>                                          the engine clock of that tick
//   <tick> url <url>                                                another application opens url
//   <tick> rotate <1..4>                                            the device turns to that
//                                                                   orientation
//   <tick> pad <index> connect|disconnect                           a fake game controller
//   <tick> pad <index> button <name> <0..1>                         a, b, x, y, up, right, down,
//                                                                   left, l1, r1, l2, r2, pause
//   <tick> pad <index> stick left|right <x> <y>                     -1..1, y up
//   <tick> text <utf-8 text>                                        typed into the open keyboard
//   <tick> keyboard done|cancel|hide|backspace                      its keys and the system's hide
//   <tick> accel <x> <y> <z>                                        the accelerometer, in g
//   <tick> alert ok                                                 taps the alert's "Ok" (held
//                                                                   for the next alert when none
//                                                                   is up)
// An event line is delivered before display-link tick <tick> (0 is the first tick). Phases are
// UIKit's (0 began ... 4 cancelled); tap defaults to 1, t to the clock at delivery. Empty lines
// and lines starting with "#" are skipped. Limits: ticks up to 5,184,000 (a day at 60 a second),
// sizes and insets up to 16,384 points, touch points within 1,000,000 points of the origin,
// times and clocks up to 10,000,000 seconds, pads 0 to 15 (buttons and sticks only while
// connected), URLs of up to 2,048 printable characters without
// blanks, texts of 1 to 1,024 bytes of UTF-8 without control characters (everything after the
// one blank that follows "text", blanks included), accelerations within 100 g, files up to
// 64 MiB.

#include "Platform/UIKit/UITouch.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kHostPadCount = 16;
constexpr int kHostPadButtonCount = 13;
// In the order a, b, x, y, up, right, down, left, l1, r1, l2, r2, pause.
extern const char* const kHostPadButtonNames[kHostPadButtonCount];

enum class HostLifeEvent { kResign, kActivate, kBackground, kForeground, kMemory, kTerminate };
// The open keyboard's Done (the return key of a line), Cancel, the system hiding it, and the
// delete key.
enum class HostKeyboardAction { kDone, kCancel, kHide, kBackspace };

struct HostInputEvent
{
    enum class Kind { kTouch, kKey, kLife, kResize, kClock, kOpenURL, kPad, kText, kKeyboard, kAccel, kRotate, kAlert };
    enum class PadAction { kConnect, kDisconnect, kButton, kStick };

    long tick = 0;
    Kind kind = Kind::kTouch;
    // touch
    int finger = 0;
    UITouchPhase phase = UITouchPhaseBegan;
    double x = 0.0, y = 0.0;
    long tapCount = 1;
    UITouchType touchType = UITouchTypeDirect;
    bool hasTimestamp = false;
    double timestamp = 0.0;
    // key
    std::string key;
    bool down = false;
    // life
    HostLifeEvent life = HostLifeEvent::kResign;
    // resize (points)
    double width = 0.0, height = 0.0;
    // clock (seconds)
    double seconds = 0.0;
    // url; a text's UTF-8
    std::string url;
    // keyboard
    HostKeyboardAction keyboard = HostKeyboardAction::kDone;
    // accel: x, y and the acceleration's z (g)
    double z = 0.0;
    // pad: the button or stick name in key; its value in x (a stick's also in y)
    int pad = 0;
    PadAction padAction = PadAction::kConnect;
    // rotate: the device orientation, 1-4
    int orientation = 1;
};

struct HostInputScreen
{
    double width = 375, height = 667, scale = 2;
    double top = 0, bottom = 0, left = 0, right = 0;
    // The device's orientation at the start (1..4), 0 when the file names none.
    int orientation = 0;
};

struct HostInputFile
{
    HostInputScreen screen;
    bool hasSeed = false;
    uint32_t seed = 0;
    std::vector<HostInputEvent> events; // in file order; ticks never go back
};

// A text line's text: 1 to 1,024 bytes of well-formed UTF-8 without control characters.
bool IsHostTypedText(std::string_view text);

// Parses text. False with error "empty file" for no text, or "line N: <reason>" for a malformed
// line, a value beyond its limit, a seed line after an event line or a second one, a tick going backwards, a finger id or phase out of range, a
// began for a finger that is down, another phase for one that is not, or two clocks for one tick.
bool ParseHostInputFile(const std::string& text, HostInputFile& file, std::string& error);
// The names key lines may carry, those of the application's key commands: up, down, left,
// right, escape, caps lock, left shift|ctrl|alt|cmd, space, tab, return, backspace, enter,
// equals, the numeric pad's [0]..[9], [-], [=], [*], [+], [/], [.], and one printable ASCII
// character. Any other name refuses the file.
bool IsHostKeyName(const std::string& name);
// The same for a file; error "<path>: line N: ..." (or the reason it cannot be read).
bool ReadHostInputFile(const char* path, HostInputFile& file, std::string& error);

// A seed's text: decimal digits only, 0 to 2^32 - 1.
bool ParseHostSeed(std::string_view text, uint32_t& seed);

// Lines without their line break, read back exactly (numbers in full precision).
std::string FormatHostInputHeader(const HostInputScreen& screen);
std::string FormatHostInputSeed(uint32_t seed);
std::string FormatHostInputEvent(const HostInputEvent& event);
