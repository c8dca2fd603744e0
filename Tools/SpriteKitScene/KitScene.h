#pragma once
// A kit scene: a scene of the sprite kit's objects that the data writer writes as the first
// scene (WritePlayerData --kit-scene <name>) and the capture test runs headless and probes. Each
// scene is one source file defining `extern const KitScene k<Name>Scene` and a row in
// KitScenes.cpp (README.md says how to add one).

#include <cstdint>
#include <string>
#include <vector>

class KitSceneBuilder;

struct KitTexel
{
    uint8_t r, g, b, a;
};

// The texel of an atlas page at (x, y), y up.
using KitTexelAt = KitTexel (*)(int x, int y);

// A sprite of an atlas page: a rectangle of texels (x, y from the page's lower left corner),
// anchored at its centre.
struct KitSpriteRegion
{
    const char* name;
    int x, y, width, height;
};

// One pixel of a captured frame and the colour it must have. x, y count from the lower left
// pixel of the screen; frame k is the capture "frame-00000k.png" (README.md: which updates it
// shows).
struct KitProbe
{
    int frame;
    int x, y;
    uint8_t r, g, b, a;
    // The largest difference allowed in each channel (0: exact, as point sampling draws).
    int tolerance;
    // What the pixel shows, for the failure report.
    std::string what;
};

// A rectangle of screen pixels from the lower left; width or height 0: none.
struct KitPixelRect
{
    int x, y, width, height;
};

// The ink of an area of a captured frame: the pixels that differ from the background by more
// than the tolerance in some channel. Their bounding box must be `ink`, each edge within `slack`
// pixels of its edge (none at all when `ink` is empty): a text's place and shape, without its
// renderer's grey levels (and, with slack, without a scaled glyph's exact reach). A 1 x 1 area
// asks whether one pixel holds ink.
struct KitInkProbe
{
    int frame;
    KitPixelRect area;
    KitTexel background;
    int tolerance;
    KitPixelRect ink;
    std::string what;
    int slack = 0;
};

// The count of an area's pixels of a captured frame that one colour channel dominates (at least
// 24 and more than twice each of the other two), which must lie in [min, max]: the share of
// each colour of a dithered cross-fade, say.
struct KitCountProbe
{
    int frame;
    KitPixelRect area;
    // 0 red, 1 green, 2 blue.
    int channel;
    int min, max;
    std::string what;
};

// A touch of the scene's replay, delivered before display-link tick `tick` (0 the first; README.md:
// which frame shows it): a finger, its phase (0 began, 1 moved, 2 stationary, 3 ended) and where,
// in screen pixels from the lower left as the probes count.
struct KitTouch
{
    int tick;
    int finger;
    int phase;
    float x, y;
    // The touch's tap count (2: the second tap of a double tap).
    int taps = 1;
};

// Another line of the scene's replay, delivered before display-link tick `tick`: the host's
// input line after its tick (Platform/Host/HostInputFile.h), such as "text Ann", "keyboard done",
// "pad 0 connect" or "pad 0 stick left 0 -1". A touch of the same tick comes before it.
struct KitInputLine
{
    int tick;
    std::string line;
};

// Every quality level's texture streaming: its six "streamingMipmaps..." values.
struct KitStreamingQuality
{
    bool active;
    bool addAllCameras;
    float memoryBudget; // MB
    int32_t renderersPerFrame;
    int32_t maxLevelReduction;
    int32_t maxFileIORequests;
};

struct KitScene
{
    const char* name;
    // One line for the list of scenes.
    const char* summary;
    // The headless run: frames and the screen in pixels (scale 1).
    int frames;
    int width, height;
    // Makes the scene's objects through the builder; false with error when one cannot be made.
    bool (*write)(KitSceneBuilder& builder, std::string& error);
    // The probes, computed from the scene's own data; null for none.
    std::vector<KitProbe> (*probes)();
    // Lines the scene's behaviours write to standard output, each of which the run must show.
    std::vector<std::string> output;
    // The touches the run replays (--replay), in tick order; null for a run without input.
    std::vector<KitTouch> (*touches)();
    // The player renders in linear colour space (the player settings' colour space 1).
    bool linearColorSpace = false;
    // The output lines must come in the run in their order.
    bool orderedOutput = false;
    // The replay's other lines (typed text, the keyboard's keys, pads), in tick order; null for
    // none.
    std::vector<KitInputLine> (*inputLines)() = nullptr;
    // When set, the run's lines that start with it must be exactly the output lines, in order:
    // none missing and none besides.
    const char* exactOutputPrefix = nullptr;
    // The ink probes, computed from the scene's own data; null for none.
    std::vector<KitInkProbe> (*inkProbes)() = nullptr;
    // The scene the first loads by name, when it has one: build scene 1, "Level1" (the files
    // "level1" and "sharedassets1.assets"), made through a builder of its own; null for none.
    bool (*writeNext)(KitSceneBuilder& builder, std::string& error) = nullptr;
    // The errors and warnings the run must log, each by its message's first line (no other may
    // be logged).
    std::vector<std::string> logged = {};
    // Every quality level's "pixelLightCount"; -1 keeps the levels' own.
    int32_t pixelLightCount = -1;
    // Lines the preferences file the run leaves must hold, each as the user defaults' file
    // writes it ("<type code> <key> <value>").
    std::vector<std::string> preferences = {};
    // Real-time shadows on: the build has shadows, every quality level draws hard shadows to
    // 20 units with 4 cascades (one while the tier's cascaded shadow maps stay off).
    bool shadows = false;
    // The quality levels' texture streaming; null keeps the levels' own.
    const KitStreamingQuality* streaming = nullptr;
    // Every quality level refreshes realtime reflection probes.
    bool realtimeReflectionProbes = false;
    // Every graphics tier renders HDR ("useHDR"): cameras that allow it draw into a floating-point
    // intermediate.
    bool hdr = false;
    // Every quality level's "lodBias" (its "maximumLODLevel" then 0); 0 keeps the levels' own.
    float lodBias = 0.0f;
    // The count probes, computed from the scene's own data; null for none.
    std::vector<KitCountProbe> (*countProbes)() = nullptr;
};
