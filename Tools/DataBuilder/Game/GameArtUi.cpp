// The UI page of the game's art: solid panels and buttons, the dimmed backdrop, the switches'
// knobs and track, the HUD's icons and the on-screen control arrows, each a function of its
// sprite's name; and the flags.
#include "Tools/DataBuilder/Game/GameArt.h"

#include "Scripts/Game/GameNames.h"

#include <cstdlib>
#include <cstring>

namespace GameArt
{
namespace
{
constexpr KitTexel kClear = {0, 0, 0, 0};
constexpr KitTexel kWhite = {250, 250, 250, 255};

enum class UiKind
{
    Solid,
    Disc,
    Pause,
    Ring,
    Left,
    Right,
    Down,
    Monster,
};

struct UiEntry
{
    const char* name;
    UiKind kind;
    KitTexel colour;
};

const UiEntry kUiEntries[] = {
    {kUiPanel, UiKind::Solid, kUiPanelColour},
    {kUiBackdrop, UiKind::Solid, kUiBackdropColour},
    {kUiButton, UiKind::Solid, kUiButtonColour},
    {GameNames::kKnobOnSprite, UiKind::Disc, kUiKnobOnColour},
    {GameNames::kKnobOffSprite, UiKind::Disc, kUiKnobOffColour},
    {kUiTrack, UiKind::Solid, kUiTrackColour},
    {kUiIconPause, UiKind::Pause, kWhite},
    {kUiIconSettings, UiKind::Ring, kWhite},
    {kUiArrowLeft, UiKind::Left, kWhite},
    {kUiArrowRight, UiKind::Right, kWhite},
    {kUiArrowDown, UiKind::Down, kWhite},
    {kUiIconRotate, UiKind::Ring, kWhite},
    {kUiIconMonster, UiKind::Monster, kUiMonsterColour},
};
constexpr int kUiCount = int(sizeof(kUiEntries) / sizeof(kUiEntries[0]));
constexpr int kUiColumns = kUiPageWidth / kUiCell;
static_assert(kUiCount <= kUiColumns * (kUiPageHeight / kUiCell));

const UiEntry* FindUi(const std::string& name)
{
    for (const UiEntry& entry : kUiEntries)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// u, v from the cell's lower left; the cell's centre between texels 7 and 8.
KitTexel UiTexel(const UiEntry& entry, int u, int v)
{
    const int du = 2 * u - (kUiCell - 1), dv = 2 * v - (kUiCell - 1); // twice the offset from the centre
    switch (entry.kind)
    {
    case UiKind::Solid: return entry.colour;
    case UiKind::Disc: return du * du + dv * dv <= (kUiCell - 1) * (kUiCell - 1) ? entry.colour : kClear;
    case UiKind::Pause: return ((u >= 3 && u <= 5) || (u >= 10 && u <= 12)) && v >= 2 && v <= 13 ? entry.colour : kClear;
    case UiKind::Ring:
    {
        const int d = du * du + dv * dv;
        return d >= 7 * 7 && d <= 13 * 13 ? entry.colour : kClear;
    }
    // Triangles pointing their way, two texels in from the cell's edges.
    case UiKind::Left: return u >= 3 && u <= 12 && std::abs(dv) <= 2 * (u - 2) ? entry.colour : kClear;
    case UiKind::Right: return u >= 3 && u <= 12 && std::abs(dv) <= 2 * (13 - u) ? entry.colour : kClear;
    case UiKind::Down: return v >= 3 && v <= 12 && std::abs(du) <= 2 * (v - 2) ? entry.colour : kClear;
    // A monster's face: a disc with two white eyes above its middle.
    case UiKind::Monster:
    {
        if (du * du + dv * dv > (kUiCell - 1) * (kUiCell - 1))
            return kClear;
        const bool eye = v >= 8 && v <= 10 && ((u >= 4 && u <= 6) || (u >= 9 && u <= 11));
        return eye ? kWhite : entry.colour;
    }
    }
    return kClear;
}
} // namespace

const std::vector<KitSpriteRegion>& UiPageRegions()
{
    static const std::vector<KitSpriteRegion> regions = [] {
        std::vector<KitSpriteRegion> made;
        for (int i = 0; i < kUiCount; ++i)
            made.push_back({kUiEntries[i].name, (i % kUiColumns) * kUiCell, (i / kUiColumns) * kUiCell, kUiCell, kUiCell});
        return made;
    }();
    return regions;
}

KitTexel UiSpriteTexel(const std::string& name, int u, int v)
{
    const UiEntry* entry = FindUi(name);
    if (entry == nullptr || u < 0 || v < 0 || u >= kUiCell || v >= kUiCell)
        return kClear;
    return UiTexel(*entry, u, v);
}

KitTexel UiPageTexel(int x, int y)
{
    const int index = (y / kUiCell) * kUiColumns + x / kUiCell;
    if (x >= kUiColumns * kUiCell || index >= kUiCount)
        return kClear;
    return UiTexel(kUiEntries[index], x % kUiCell, y % kUiCell);
}

const std::vector<std::string>& FlagCodes()
{
    static const std::vector<std::string> codes = {"", "gb", "fr", "de"};
    return codes;
}

// Three bands: the default grey; the others of their own three colours, across or down.
KitTexel FlagTexel(const std::string& code, int x, int y)
{
    if (code.empty())
        return {160, 160, 170, 255};
    if (code == "gb")
        return (x == kFlagWidth / 2 || y == kFlagHeight / 2) ? KitTexel{200, 16, 46, 255} : KitTexel{1, 33, 105, 255};
    if (code == "fr")
    {
        const KitTexel bands[] = {{0, 85, 164, 255}, {255, 255, 255, 255}, {239, 65, 53, 255}};
        return bands[x * 3 / kFlagWidth];
    }
    const KitTexel bands[] = {{255, 206, 0, 255}, {221, 0, 0, 255}, {0, 0, 0, 255}};
    return bands[y * 3 / kFlagHeight];
}
} // namespace GameArt
