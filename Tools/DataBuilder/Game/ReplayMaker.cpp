// ReplayMaker: plays the board scene's level headless in this process, as the player does, and
// writes what it pressed as an input file that replays the same game. Each display-link tick it
// reads the board through the game's own objects (the game's bottle, the falling and the waiting
// capsule) and, for each new falling capsule, plans where it goes with a small greedy search
// (every column and turn, scored by the runs of colours it makes, monsters' most, and by the
// height left); then it steers the capsule there through the same path a replay's key lines take
// (turns with "x", moves with the arrows, a press and a release each, then down until it lands).
// Once the level is cleared it lets the end play out, writes the file (the screen, the seed, each
// key line with its tick's clock) and ends the run. Comment lines note what the run showed, for
// the checks of its replay, each in the tick whose frame did it (the tick of the key lines; the
// player's first frame runs before the first tick, in "tick -1", and tick t's is its frame t + 2):
//     # monster <tick> <x> <y> <colour>       a monster placed (colour 0..2, GameNames' order)
//     # clear <tick> <x>,<y>,<colour> ...    a clear (the score rose): the cells whose pieces
//                                            left the board in it (popped) and that stay empty
//                                            through the next tick's frame
//     # line <tick> <text>                   a "Board: " log line
//
// With --taps it plays through the board's UI instead, by touch lines at the widgets' screen
// points (the design boxes of GameBoardUi through the root's scale): it taps pause, waits with
// the game stopped, resumes, opens the settings, switches the music off and resumes, steers
// every capsule with the on-screen controls, taps Next on the level-cleared screen and then
// holds the down control until the second level ends in a game over. It notes each tap and the
// HUD's seconds when it paused and resumed (which must stand):
//     # tap <tick> <what>                    a tap's touch went down (and up in the next tick)
//     # seconds <tick> <n>                   the seconds played, as the HUD counts them
//
// With --game it plays the whole game from its first scene instead (the data writer's default
// data): it lets the loading screen run, taps the home screen's first track button and the track
// screen's play, steers level 1 by keys to its clear, taps Next on the level-cleared screen and
// ends a while into level 2's first frames. It notes each tap and each scene as it became the
// active one:
//     # scene <tick> <name>                  the active scene in the frame of that tick
//
// With --menus it tours the menus from the first scene (the default data): each step waits until
// its widget (a path from the scene's root) is active and has stood kMenuTicks, then taps it (a
// slider at a fraction of its width). Where the tap lands and what the probe reads are the live
// scene's: the widget's centre through the UI camera, and the colour of its sprite (or of a
// child's sprite) a little inside its left end (an icon: its first opaque texel there), from the
// art. It notes each tap and each probe,
// and the scenes as --game does. With --screen WxH after --menus it tours on that screen (points,
// scale 1) instead of a third of the reference phone's:
//     # probe <frame> <x> <y> <r> <g> <b> <what>   the sprite's colour at that pixel (from the
//                                                  lower left) in that frame
//
// With --online it plays an online match's board as the player who joins the room: a lead-in
// file's lines (the menus' taps up to the join, a quick message) are delivered in their ticks and
// copied into the output, and the board loads when the server starts the match, a few ticks after
// the join. A replay's board can load a few ticks earlier or later than the maker's did, so every
// capsule is left alone for kSettleTicks after it enters and then pressed down to the full-width
// row first (each step down restarts the fall's countdown), then turned, moved and pressed down
// until it lands: it lands in the tick of the maker's presses as long as the first capsule
// entered within kSettleTicks after the maker's, or up to the fall interval less the settling
// before it, and the capsules after it enter in the maker's ticks. It notes the first capsule:
//     # entered <tick>                       the first capsule entered the board
//
//     ReplayMaker <bundle> <seed> <output.input> [--taps | --game | --menus]
//     ReplayMaker <bundle> <seed> <output.input> --online <lead-in.input> <answers>
//
// The bundle holds the data of WritePlayerData --game-board (with --game: the default data; with
// --online: the default data with the server's address, the answers the social stand-in's). Exit
// 0 when the level was cleared (with --taps: the game ended after it; with --game: level 2
// started after it; with --menus: the tour's steps were all taken) and the file written; 1
// otherwise.

#include "Classes/TrelmPlayerMain.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/HostInputDelivery.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "Runtime/Logging/LogRecord.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/BottleGame.h"
#include "Scripts/Game/Board/CapsuleController.h"
#include "Scripts/Game/Board/ScoreKeeper.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/BoardHud.h"
#include "Scripts/Game/Screens/MenuScreens.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Tools/DataBuilder/Game/GameArt.h"
#include "Tools/DataBuilder/Game/GameBoardUi.h"
#include "Tools/DataBuilder/Game/GameMenuScenes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

// A third of the reference phone's pixels: each texel of the art covers 1.5 pixels, so the checks
// of the replay's frames find every cell's centre texel. The menus' tour may run on another
// screen (--screen), its taps and probes where that screen puts the widgets.
int s_ScreenWidth = 375, s_ScreenHeight = 812;
// Ticks the end of a level takes to play out (its one-second wait and the link), with margin.
constexpr long kEndTicks = 60;
// The most ticks a level may take.
constexpr long kMostTicks = 20000;
constexpr int kRunLength = 4;
// The taps' pauses: long enough for a popup's tweens (0.25 s) and a second of stopped time.
constexpr long kUiStartTick = 75;
constexpr long kPausedTicks = 45;
constexpr long kPopupTicks = 15;
// After the level-cleared line: its screen's tweens, then Next; after the game over, its screen.
constexpr long kNextTicks = 60;
constexpr long kGameOverTicks = 45;
// The game's run: a menu screen shown this long before its tap; level 2 run this long after its
// board appeared.
constexpr long kMenuTicks = 20;
constexpr long kLevelTwoTicks = 45;
// Online: the ticks each capsule is left alone after it enters, the most a replay's first capsule
// may enter after the maker's; the fall interval (30 ticks) less these bounds how much earlier.
constexpr long kSettleTicks = 12;

// The menus' tour, step by step: the widget (a path from the scene's root) waited for and tapped;
// the child whose sprite is probed ("" the widget's own, nullptr none); a slider's tap at a
// fraction of its width (else the centre); a step that only probes.
struct TourStep
{
    const char* path;
    const char* what;
    const char* probe = "";
    float sliderAt = -1.0f;
    bool tap = true;
};
const TourStep kTour[] = {
    {"/UIRoot/Menu/OpenSettings", "settings"},
    {"/UIRoot/SettingsPopup/Root/Window/MusicSwitch", "music off", "Knob"},
    {"/UIRoot/SettingsPopup/Root/Window/MusicSwitch", "music on", "Knob"},
    {"/UIRoot/SettingsPopup/Root/Window/SoundSwitch", "sound off", "Knob"},
    {"/UIRoot/SettingsPopup/Root/Window/SoundSwitch", "sound on", "Knob"},
    {"/UIRoot/SettingsPopup/Root/Window/Volume", "volume half", nullptr, 0.5f},
    {"/UIRoot/SettingsPopup/Root/Window/ProfileOption", "profile option"},
    {"/UIRoot/SettingsPopup/Root/Window/Reset", "reset"},
    {"/UIRoot/MessagePopup/Root/Window/Buttons/No", "reset refused"},
    {"/UIRoot/SettingsPopup/Root/Window/Close", "settings close"},
    {"/UIRoot/Menu/OpenShop", "shop"},
    {"/UIRoot/ShopPopup/Root/Window/Row 1/Buy", "buy"},
    {"/UIRoot/MessagePopup/Root/Window/Buttons/Yes", "go online"},
    {"/UIRoot/SignInPrompt/SignIn", "sign-in prompt", "", -1.0f, false},
    {"/UIRoot/Header/Back", "online back"},
    {"/UIRoot/Menu/OpenMoreGames", "more games"},
    {"/UIRoot/MoreGamesPopup/Root/Window/Gallery/Grid/Tile 0", "gallery first tile", "", -1.0f, false},
    {"/UIRoot/MoreGamesPopup/Root/Window/Close", "more games close"},
    {"/UIRoot/Menu/OpenFriends", "friends"},
    {"/UIRoot/OnlineUsersPopup/Root/Window/Close", "friends close"},
    {"/UIRoot/Menu/OpenLeaderboardService", "leaderboard service"},
    {"/UIRoot/Menu/PlayTrack0", "first track"},
    {"/UIRoot/Header/Stats", "stats"},
    {"/UIRoot/StatsPopup/Root/Window/Close", "stats close"},
    {"/UIRoot/Actions/Skins", "skins"},
    {"/UIRoot/SkinChoicePopup/Root/Window/Close", "skins close"},
    {"/UIRoot/Actions/Play", "play"},
    {"/UIRoot/Hud/Pause", "pause"},
    {"/UIRoot/PausePopup/Root/Window/Resume", "pause resume"},
    {"/UIRoot/Hud/Settings", "board settings"},
    {"/UIRoot/SettingsPopup/Root/Window/Track", "back to track"},
    {"/UIRoot/Header/Back", "track back"},
    {"/UIRoot/Menu/PlayTrack1", "second track"},
    {"/UIRoot/Header/Stats", "second stats"},
    {"/UIRoot/StatsPopup/Root/Window/Close", "second stats close"},
    {"/UIRoot/Header/Back", "second track back"},
    {"/UIRoot/Menu/PlayTrack2", "third track"},
    {"/UIRoot/Header/Stats", "third stats"},
    {"/UIRoot/StatsPopup/Root/Window/Close", "third stats close"},
    {"/UIRoot/Header/Back", "third track back"},
    {"/UIRoot/Menu/PlayTrack0", "home again", "", -1.0f, false},
};

// A widget's design box as a point of the maker's screen, view points from the top left: the
// root fits the design's height to the screen's.
struct Point
{
    double x, y;
};
Point PointOf(const GameBoard::UiBox& box)
{
    const double scale = double(s_ScreenHeight) / double(GameBoard::kUiHeight);
    return {double(s_ScreenWidth) / 2.0 + double(box.x) * scale, double(s_ScreenHeight) / 2.0 - double(box.y) * scale};
}

// A capsule's pose: lying (first half left) or standing (first half below), and which of its two
// colours is the first half's.
struct Pose
{
    bool standing = false;
    int firstColour = 0, secondColour = 0;
    int x = 0; // the first half's column
};

int ColourIndex(Tarnix::String* key)
{
    const std::string text = Tarnix::Utf8Of(key);
    for (int c = 0; c < 3; ++c)
        if (text == GameNames::kColourKeys[c])
            return c;
    return -1;
}

bool Alive(TE::Object* object)
{
    return TE::Object::op_Implicit(object);
}

// The bottle as colours: -1 free, 0..2 a piece, 3..5 a monster of that colour.
struct Board
{
    int width = 0, height = 0;
    std::vector<int> cells;
    // Each cell's piece by instance ID (0 free): who left the board.
    std::vector<int32_t> pieces;
    std::vector<bool> inside;
    int& At(int x, int y) { return cells[size_t(y * width + x)]; }
    bool Free(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && inside[size_t(y * width + x)] && cells[size_t(y * width + x)] < 0; }
    int Colour(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return -1;
        const int v = cells[size_t(y * width + x)];
        return v < 0 ? -1 : v % 3;
    }
    bool Monster(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && cells[size_t(y * width + x)] >= 3; }
};

Board ReadBoard(Game::Bottle* bottle)
{
    Board board;
    board.width = bottle->get_Width();
    board.height = bottle->get_Height();
    board.cells.assign(size_t(board.width * board.height), -1);
    board.pieces.assign(size_t(board.width * board.height), 0);
    board.inside.assign(size_t(board.width * board.height), false);
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x)
        {
            board.inside[size_t(y * board.width + x)] = bottle->IsInsideCell(TE::Vector3Int{x, y, 0});
            Game::BottleCell* piece = bottle->GetCell(x, y);
            if (piece != nullptr && Alive(piece))
            {
                board.At(x, y) = ColourIndex(piece->colourKey) + (piece->isMonster ? 3 : 0);
                board.pieces[size_t(y * board.width + x)] = piece->GetInstanceID();
            }
        }
    return board;
}

// The run of the colour through (x, y) along (dx, dy), and whether a monster is in it.
int Run(const Board& board, int x, int y, int dx, int dy, int colour, bool& monster)
{
    int length = 1;
    for (int sign : {-1, 1})
        for (int i = 1; board.Colour(x + sign * i * dx, y + sign * i * dy) == colour; ++i)
        {
            monster = monster || board.Monster(x + sign * i * dx, y + sign * i * dy);
            ++length;
        }
    return length;
}

// The pose's landing score on the board (below any reachable one when it cannot be placed).
double Score(Board board, const Pose& pose, int entryRow)
{
    const int x2 = pose.standing ? pose.x : pose.x + 1;
    const int dy2 = pose.standing ? 1 : 0;
    int y = entryRow;
    if (!board.Free(pose.x, y) || !board.Free(x2, y + dy2))
        return -1e9;
    while (board.Free(pose.x, y - 1) && board.Free(x2, y - 1 + dy2))
        --y;
    board.At(pose.x, y) = pose.firstColour;
    board.At(x2, y + dy2) = pose.secondColour;
    double score = -2.0 * double(y + dy2);
    const int halves[2][3] = {{pose.x, y, pose.firstColour}, {x2, y + dy2, pose.secondColour}};
    for (const auto& half : halves)
        for (const auto& axis : {std::pair{1, 0}, std::pair{0, 1}})
        {
            bool monster = false;
            const int length = Run(board, half[0], half[1], axis.first, axis.second, half[2], monster);
            score += double(length * length) * (monster ? 3.0 : 1.0);
            if (length >= kRunLength)
                score += monster ? 400.0 : 60.0;
        }
    // A piece over a monster of another colour buries it.
    for (const auto& half : halves)
        if (board.Monster(half[0], half[1] - 1) && board.Colour(half[0], half[1] - 1) != half[2])
            score -= 8.0;
    return score;
}

class Maker
{
public:
    enum class Mode
    {
        kLevel, // the board scene's level by keys
        kTaps,  // the board scene through its UI
        kGame,  // the whole game from its first scene
        kMenus, // the menus' tour from the first scene
        kOnline // an online match's board, after a lead-in's taps
    };
    Maker(uint32_t seed, std::string output, Mode mode, std::vector<HostInputEvent> leadIn = {})
        : m_Seed(seed), m_Output(std::move(output)), m_Taps(mode == Mode::kTaps), m_Online(mode == Mode::kOnline), m_LeadIn(std::move(leadIn)),
          m_WholeGame(mode == Mode::kGame || mode == Mode::kMenus), m_Menus(mode == Mode::kMenus)
    {
    }

    static void Tick(void* self) { static_cast<Maker*>(self)->OnTick(); }
    // A log line is written in the frame of the tick before the next observation.
    static void Logged(const void* self, const LogRecord& record, LogType, bool)
    {
        auto* maker = static_cast<Maker*>(const_cast<void*>(self));
        if (std::strncmp(record.message, GameNames::kLogBoardPrefix, std::strlen(GameNames::kLogBoardPrefix)) == 0)
        {
            maker->m_Notes.push_back("line " + std::to_string(maker->m_Tick - 1) + " " + record.message);
            if (std::strncmp(record.message, GameNames::kLogGameOver, std::strlen(GameNames::kLogGameOver)) == 0)
                maker->m_GameOverTick = maker->m_Tick - 1;
            if (std::strncmp(record.message, GameNames::kLogLevelCleared, std::strlen(GameNames::kLogLevelCleared)) == 0)
                maker->m_ClearedLineTick = maker->m_Tick - 1;
        }
    }
    bool cleared() const { return m_ClearedTick >= 0; }
    bool written() const { return m_Written; }

private:
    void OnTick()
    {
        const long tick = m_Tick++;
        // The clock as the tick starts: a frame rate the game sets (the loading screen's) paces it.
        m_Clocks.push_back(HostClock::SecondsSinceStartup());
        Observe(tick);
        if (m_WholeGame)
            NoteScene(tick);
        for (; m_NextLeadIn < m_LeadIn.size() && m_LeadIn[m_NextLeadIn].tick <= tick; ++m_NextLeadIn)
        {
            DeliverHostInputEvent(m_LeadIn[m_NextLeadIn]);
            m_Events.push_back(m_LeadIn[m_NextLeadIn]);
        }
        if (m_PendingRelease.empty() == false)
        {
            Press(tick, m_PendingRelease, false);
            m_PendingRelease.clear();
            return;
        }
        if (m_Taps)
        {
            TapTick(tick);
            return;
        }
        if (m_Menus)
        {
            TourTick(tick);
            return;
        }
        if (m_WholeGame)
        {
            GameTick(tick);
            return;
        }
        if (m_ClearedTick >= 0)
        {
            if (tick >= m_ClearedTick + kEndTicks && !m_Written)
                Finish(tick);
            return;
        }
        if (tick > kMostTicks)
        {
            std::fprintf(stderr, "ReplayMaker: the level was not cleared in %ld ticks\n", kMostTicks);
            End();
            return;
        }
        if (!Alive(m_Game) || m_Game->bottle == nullptr || !Alive(m_Game->capsules))
            return;
        // Online the monsters are placed after the board loads: the level is cleared once a
        // capsule has fallen and none is left.
        if (!m_Game->HasMonsterLeft() && (!m_Online || m_Planned != nullptr))
        {
            m_ClearedTick = tick;
            return;
        }
        SteerActive(tick);
    }

    // The whole game's run: the menus' taps, level 1 by keys, Next, level 2's start.
    void GameTick(long tick)
    {
        if (m_PendingUp)
        {
            Touch(tick, m_UpAt, 3);
            m_PendingUp = false;
            return;
        }
        if (tick > kMostTicks)
        {
            std::fprintf(stderr, "ReplayMaker: the game did not reach level 2 in %ld ticks\n", kMostTicks);
            End();
            return;
        }
        switch (m_Stage)
        {
        case Stage::kHome:
            if (Shown<Game::HomeScreen>(tick))
            {
                Tap(tick, GameMenus::HomeMenuButton(0), "first track");
                m_Stage = Stage::kTrack;
            }
            return;
        case Stage::kTrack:
            if (Shown<Game::TrackScreen>(tick))
            {
                Tap(tick, GameMenus::kTrackPlay, "play");
                m_Stage = Stage::kLevelOne;
            }
            return;
        case Stage::kLevelOne:
            if (!Alive(m_Game) || m_Game->bottle == nullptr || !Alive(m_Game->capsules))
                return;
            if (!m_Game->HasMonsterLeft())
            {
                m_ClearedTick = tick;
                m_Stage = Stage::kCleared;
                return;
            }
            SteerActive(tick);
            return;
        case Stage::kCleared:
            // The level-cleared screen opens with the board's line, a second's wait after the
            // last monster went.
            if (m_ClearedLineTick >= 0 && tick >= m_ClearedLineTick + kNextTicks)
            {
                Tap(tick, GameBoard::kEndLeft, "next");
                m_Stage = Stage::kLevelTwo;
            }
            return;
        case Stage::kLevelTwo:
            // Next loads the board scene again: its new game is level 2's.
            if (m_LevelTwoStart < 0 && Alive(m_Game) && m_Games == 2)
                m_LevelTwoStart = tick;
            if (m_LevelTwoStart >= 0 && tick >= m_LevelTwoStart + kLevelTwoTicks && !m_Written)
                Finish(tick);
            return;
        }
    }

    // The menus' tour: the next step's widget once it has stood kMenuTicks, its probe in the
    // frame this tick's observation saw, then its tap; after the last step the file is written.
    void TourTick(long tick)
    {
        if (m_PendingUp)
        {
            Touch(tick, m_UpAt, 3);
            m_PendingUp = false;
            return;
        }
        if (m_TourStep >= std::size(kTour))
        {
            if (!m_Written)
                Finish(tick);
            return;
        }
        const TourStep& step = kTour[m_TourStep];
        if (tick > kMostTicks)
        {
            std::fprintf(stderr, "ReplayMaker: the tour did not reach its step \"%s\" in %ld ticks\n", step.what, kMostTicks);
            End();
            return;
        }
        TE::GameObject* widget = TE::GameObject::Find(Tarnix::String::New(step.path));
        if (!Alive(widget))
        {
            m_ShownSince = -1;
            return;
        }
        if (m_ShownSince < 0)
            m_ShownSince = tick;
        if (tick < m_ShownSince + kMenuTicks)
            return;
        m_ShownSince = -1;
        ++m_TourStep;
        TE::Camera* camera = UiCamera();
        if (camera == nullptr || (step.probe != nullptr && !NoteProbe(tick, camera, step)))
        {
            std::fprintf(stderr, "ReplayMaker: no UI camera or no sprite to probe for the step \"%s\"\n", step.what);
            End();
            return;
        }
        if (!step.tap)
            return;
        Point at = ScreenPoint(camera, widget->GetTransform()->GetPosition());
        if (step.sliderAt >= 0.0f)
        {
            Oxbel::UISprite* track = SpriteOf(step, "Back");
            if (track == nullptr)
            {
                std::fprintf(stderr, "ReplayMaker: the slider of the step \"%s\" has no \"Back\" sprite\n", step.what);
                End();
                return;
            }
            const auto [left, right] = Edges(camera, track);
            at.x = left.x + double(step.sliderAt) * (right.x - left.x);
        }
        m_UpAt = at;
        Touch(tick, at, 0);
        m_PendingUp = true;
        m_Notes.push_back("tap " + std::to_string(tick) + " " + step.what);
    }

    static TE::Camera* UiCamera()
    {
        TE::GameObject* object = TE::GameObject::Find(Tarnix::String::New("/UICamera"));
        return Alive(object) ? object->GetComponent<TE::Camera>() : nullptr;
    }

    // A world point as view points from the screen's top left.
    static Point ScreenPoint(TE::Camera* camera, TE::Vector3 world)
    {
        const TE::Vector3 pixel = camera->WorldToScreenPoint(world);
        return {double(pixel.x), double(s_ScreenHeight) - double(pixel.y)};
    }

    // The step widget's sprite, or its child's of that name; null when there is none.
    static Oxbel::UISprite* SpriteOf(const TourStep& step, const char* child)
    {
        std::string path = step.path;
        if (*child != '\0')
            path += std::string("/") + child;
        TE::GameObject* object = TE::GameObject::Find(Tarnix::String::New(path.c_str()));
        return Alive(object) ? object->GetComponent<Oxbel::UISprite>() : nullptr;
    }

    // The left and right ends of a sprite's middle line, on the screen.
    static std::pair<Point, Point> Edges(TE::Camera* camera, Oxbel::UISprite* sprite)
    {
        TE::Transform* transform = sprite->GetTransform();
        const float half = float(sprite->GetWidth()) / 2.0f;
        return {ScreenPoint(camera, transform->TransformPoint(-half, 0, 0)), ScreenPoint(camera, transform->TransformPoint(half, 0, 0))};
    }

    // The step's probe: its sprite's colour a little inside the left end of its middle line, in
    // the probes' pixels (from the lower left).
    bool NoteProbe(long tick, TE::Camera* camera, const TourStep& step)
    {
        Oxbel::UISprite* sprite = SpriteOf(step, step.probe);
        if (sprite == nullptr || sprite->GetSpriteName() == nullptr)
            return false;
        const auto [left, right] = Edges(camera, sprite);
        const double width = right.x - left.x;
        if (!(width > 0.0))
            return false;
        // A tenth of the width in (at most 10 pixels: clear of a caption or an icon), or the middle
        // of the first opaque texel of the middle row when that one is clear (an icon's ring, whose
        // spinning leaves it where it is).
        const std::string name = Tarnix::Utf8Of(sprite->GetSpriteName());
        const int row = GameArt::kUiCell / 2;
        double inside = std::min(10.0, width / 10.0);
        int u = std::min(GameArt::kUiCell / 2, int(inside / width * GameArt::kUiCell));
        for (int first = 0; GameArt::UiSpriteTexel(name, u, row).a != 255 && first < GameArt::kUiCell / 2; ++first)
        {
            u = first;
            inside = (double(first) + 0.5) * width / GameArt::kUiCell;
        }
        const KitTexel colour = GameArt::UiSpriteTexel(name, u, row);
        if (colour.a != 255)
            return false;
        m_Notes.push_back("probe " + std::to_string(tick + 1) + " " + std::to_string(long(left.x + inside)) + " " + std::to_string(long(double(s_ScreenHeight) - left.y)) + " " +
                          std::to_string(colour.r) + " " + std::to_string(colour.g) + " " + std::to_string(colour.b) + " " + step.what);
        return true;
    }

    // Whether a screen of that type has been shown kMenuTicks; counted from the tick it was found.
    template<class Screen>
    bool Shown(long tick)
    {
        if (!Alive(TE::Object::FindObjectOfType<Screen>()))
        {
            m_ShownSince = -1;
            return false;
        }
        if (m_ShownSince < 0)
            m_ShownSince = tick;
        if (tick < m_ShownSince + kMenuTicks)
            return false;
        m_ShownSince = -1;
        return true;
    }

    // The active scene's name when it changed, noted in the tick whose frame showed it.
    void NoteScene(long tick)
    {
        const TE::SceneManagement::Scene scene = TE::SceneManagement::SceneManager::GetActiveScene();
        const std::string name = scene.IsValid() ? Tarnix::Utf8Of(scene.GetName()) : std::string();
        if (name == m_Scene)
            return;
        m_Scene = name;
        m_Notes.push_back("scene " + std::to_string(tick - 1) + " " + name);
    }

    void SteerActive(long tick)
    {
        Game::CapsuleController* capsules = m_Game->capsules;
        Game::BottleCell* first = capsules->active;
        if (!Alive(first) || !Alive(first->partner))
            return;
        if (first != m_Planned && first->partner != m_Planned)
        {
            if (m_Online && m_Planned == nullptr)
                m_Notes.push_back("entered " + std::to_string(tick - 1));
            Tarnix::Collector::StoreReference(&m_Planned, first);
            Plan(first, capsules);
            m_SteerFrom = m_Online ? tick + kSettleTicks : tick;
        }
        if (tick >= m_SteerFrom)
            Steer(tick, first, capsules->spawnCell.y - 2);
    }

    // The taps' run: the UI's steps around the first level, then the level steered by the
    // controls, Next, and the second level's capsules held down until the game is over.
    void TapTick(long tick)
    {
        if (m_PendingUp)
        {
            Touch(tick, m_UpAt, 3);
            m_PendingUp = false;
            return;
        }
        if (tick > kMostTicks)
        {
            std::fprintf(stderr, "ReplayMaker: the game did not end in %ld ticks\n", kMostTicks);
            End();
            return;
        }
        if (m_GameOverTick >= 0)
        {
            if (tick >= m_GameOverTick + kGameOverTicks && !m_Written)
                Finish(tick);
            return;
        }
        if (!Alive(m_Game) || m_Game->bottle == nullptr || !Alive(m_Game->capsules))
            return;
        Game::CapsuleController* capsules = m_Game->capsules;
        Game::BottleCell* first = capsules->active;
        const bool falling = Alive(first) && Alive(first->partner);
        if (m_Level == 1)
        {
            if (m_ClearedTick >= 0)
            {
                if (tick >= m_ClearedTick + kNextTicks)
                {
                    Tap(tick, GameBoard::kEndLeft, "next");
                    m_Level = 2;
                    m_ClearedTick = -1;
                }
                return;
            }
            if (!m_Game->HasMonsterLeft())
            {
                m_ClearedTick = tick;
                return;
            }
            if (!falling)
                return;
            // The UI's steps, once the first capsule falls and the HUD has counted seconds.
            if (m_UiStep < 5)
            {
                if (m_UiStart < 0 && tick < kUiStartTick)
                    return;
                if (m_UiStart < 0)
                    m_UiStart = tick;
                const long at[] = {0, kPausedTicks, kPausedTicks + kPopupTicks, kPausedTicks + 2 * kPopupTicks, kPausedTicks + 3 * kPopupTicks};
                if (tick - m_UiStart < at[m_UiStep])
                    return;
                switch (m_UiStep++)
                {
                case 0: NoteSeconds(tick); Tap(tick, GameBoard::kHudPause, "pause"); break;
                case 1: NoteSeconds(tick); Tap(tick, GameBoard::kPauseResume, "resume"); break;
                case 2: Tap(tick, GameBoard::kHudSettings, "settings"); break;
                case 3: Tap(tick, GameBoard::kSettingsSwitches[0], "music off"); break;
                default: Tap(tick, GameBoard::kSettingsResume, "settings resume"); break;
                }
                return;
            }
            SteerActive(tick);
            return;
        }
        // The second level: the down control held from the first capsule on; its repeat moves
        // every capsule after it down too, until one cannot enter.
        if (falling && !m_Holding)
        {
            Touch(tick, PointOf(GameBoard::kControls[1]), 0);
            m_Notes.push_back("tap " + std::to_string(tick) + " hold down");
            m_Holding = true;
        }
    }

    void NoteSeconds(long tick)
    {
        Game::MonsterCounter* counter = Game::MonsterCounter::FindLoaded();
        const int32_t seconds = counter != nullptr ? counter->elapsedSeconds : -1;
        m_Notes.push_back("seconds " + std::to_string(tick) + " " + std::to_string(seconds));
        if (m_PausedSeconds >= 0 && seconds != m_PausedSeconds)
        {
            std::fprintf(stderr, "ReplayMaker: the seconds went from %d to %d while the game was paused\n", m_PausedSeconds, seconds);
            End();
        }
        m_PausedSeconds = seconds;
    }

    // A touch down now and up in the next tick, at the widget's point.
    void Tap(long tick, const GameBoard::UiBox& box, const char* what)
    {
        m_UpAt = PointOf(box);
        Touch(tick, m_UpAt, 0);
        m_PendingUp = true;
        m_Notes.push_back("tap " + std::to_string(tick) + " " + what);
    }

    void Touch(long tick, Point at, int phase)
    {
        HostInputEvent event;
        event.tick = tick;
        event.kind = HostInputEvent::Kind::kTouch;
        event.finger = 1;
        event.phase = UITouchPhase(phase);
        event.x = at.x;
        event.y = at.y;
        DeliverHostInputEvent(event);
        m_Events.push_back(event);
    }

    // The board as the last tick's frame left it: monsters that appeared and clears (the score
    // rose) are noted in that tick; a clear's cells once the tick after it has run too. A new
    // board (the next level's scene) starts from nothing seen.
    void Observe(long tick)
    {
        if (!Alive(m_Game))
        {
            Tarnix::Collector::StoreReference(&m_Game, TE::Object::FindObjectOfType<Game::BottleGame>());
            if (Alive(m_Game) && m_Games > 0)
            {
                m_Seen.clear();
                m_Clears.clear();
                m_Score = 0;
            }
            m_Games += Alive(m_Game) ? 1 : 0;
        }
        if (!Alive(m_Game) || m_Game->bottle == nullptr)
            return;
        const Board board = ReadBoard(m_Game->bottle);
        const int32_t score = Game::ScoreKeeper::get_Instance()->total;
        // Before the first observation the bottle was empty and the score 0.
        Board before = board;
        if (m_Seen.empty())
        {
            before.cells.assign(board.cells.size(), -1);
            before.pieces.assign(board.cells.size(), 0);
        }
        else
            before = m_Seen.back();
        for (size_t i = 0; i < board.cells.size(); ++i)
            if (board.cells[i] >= 3 && before.cells[i] < 3)
                m_Notes.push_back("monster " + std::to_string(tick - 1) + " " + std::to_string(int(i) % board.width) + " " +
                                  std::to_string(int(i) / board.width) + " " + std::to_string(board.cells[i] - 3));
        if (score != m_Score)
            m_Clears.push_back(Clear{tick - 1, before});
        // A clear's popped cells: their pieces gone from the board after its frame, the cells
        // empty after it and after the next.
        for (Clear& clear : m_Clears)
            if (clear.tick == tick - 2 && !m_Seen.empty())
            {
                std::string cells;
                const Board& next = m_Seen.back();
                for (size_t i = 0; i < board.cells.size(); ++i)
                {
                    const int32_t piece = clear.before.pieces[i];
                    const bool gone = piece != 0 && std::find(next.pieces.begin(), next.pieces.end(), piece) == next.pieces.end();
                    if (gone && next.cells[i] < 0 && board.cells[i] < 0)
                        cells += " " + std::to_string(int(i) % board.width) + "," + std::to_string(int(i) / board.width) + "," +
                                 std::to_string(clear.before.cells[i] % 3);
                }
                m_Notes.push_back("clear " + std::to_string(clear.tick) + cells);
            }
        m_Score = score;
        m_Seen.push_back(board);
        if (m_Seen.size() > 2)
            m_Seen.erase(m_Seen.begin());
    }

    Pose PoseOf(Game::BottleCell* first)
    {
        Pose pose;
        pose.standing = first->partner->cell.x == first->cell.x;
        pose.firstColour = ColourIndex(first->colourKey);
        pose.secondColour = ColourIndex(first->partner->colourKey);
        pose.x = first->cell.x;
        return pose;
    }

    void Plan(Game::BottleCell* first, Game::CapsuleController* capsules)
    {
        const Board board = ReadBoard(m_Game->bottle);
        const Pose now = PoseOf(first);
        // The highest full-width row: where the capsule goes sideways once below the neck.
        const int entryRow = capsules->spawnCell.y - 2;
        double best = -1e18;
        for (int standing = 0; standing < 2; ++standing)
            for (int swap = 0; swap < 2; ++swap)
                for (int x = 0; x < board.width; ++x)
                {
                    Pose pose;
                    pose.standing = standing != 0;
                    pose.firstColour = swap != 0 ? now.secondColour : now.firstColour;
                    pose.secondColour = swap != 0 ? now.firstColour : now.secondColour;
                    pose.x = x;
                    const double score = Score(board, pose, entryRow);
                    if (score > best)
                    {
                        best = score;
                        m_Target = pose;
                    }
                }
        m_Turns = 0;
        m_LastX = -1;
    }

    void Steer(long tick, Game::BottleCell* first, int entryRow)
    {
        const Pose now = PoseOf(first);
        if (m_Online && first->cell.y > entryRow)
        {
            Press(tick, "down", true);
            return;
        }
        const bool turned = now.standing == m_Target.standing && now.firstColour == m_Target.firstColour;
        if (!turned && m_Turns < 4)
        {
            ++m_Turns;
            Press(tick, "x", true);
            return;
        }
        if (now.x != m_Target.x && !(m_LastX == now.x && m_Blocked))
        {
            m_Blocked = m_LastX == now.x;
            m_LastX = now.x;
            Press(tick, now.x > m_Target.x ? "left" : "right", true);
            return;
        }
        // Blocked sideways (in the neck) or in place: one row down, then try again.
        m_Blocked = false;
        m_LastX = -1;
        Press(tick, "down", true);
    }

    // A key press; in the taps' run the on-screen control of the same move, tapped.
    void Press(long tick, const std::string& key, bool down)
    {
        if (m_Taps)
        {
            const int control = key == "left" ? 0 : key == "down" ? 1 : key == "right" ? 2 : 3;
            Tap(tick, GameBoard::kControls[control], key.c_str());
            return;
        }
        HostInputEvent event;
        event.tick = tick;
        event.kind = HostInputEvent::Kind::kKey;
        event.key = key;
        event.down = down;
        DeliverHostInputEvent(event);
        m_Events.push_back(event);
        if (down)
            m_PendingRelease = key;
    }

    void Finish(long tick)
    {
        std::ofstream out(m_Output, std::ios::trunc);
        HostInputScreen screen;
        screen.width = s_ScreenWidth;
        screen.height = s_ScreenHeight;
        screen.scale = 1;
        out << FormatHostInputHeader(screen) << "\n" << FormatHostInputSeed(m_Seed) << "\n";
        if (m_Taps)
            out << "# Made by ReplayMaker --taps: the game ends in tick " << m_GameOverTick << "; run it for " << tick << " frames.\n";
        else if (m_Online)
            out << "# Made by ReplayMaker --online: the lead-in's lines, then the board's capsules steered; the level is cleared in tick "
                << m_ClearedTick << ".\n";
        else if (m_Menus)
            out << "# Made by ReplayMaker --menus: the tour's " << std::size(kTour) << " steps; run it for " << tick << " frames.\n";
        else if (m_WholeGame)
            out << "# Made by ReplayMaker --game: level 1 is cleared in tick " << m_ClearedTick << ", level 2 starts in tick " << m_LevelTwoStart - 1
                << "; run it for " << tick << " frames.\n";
        else
            out << "# Made by ReplayMaker: the level is cleared in tick " << m_ClearedTick << "; run it for " << tick << " frames.\n";
        // In tick order ("<what> <tick> ..."), each tick's notes as they came.
        std::stable_sort(m_Notes.begin(), m_Notes.end(), [](const std::string& a, const std::string& b) {
            return std::atol(a.c_str() + a.find(' ')) < std::atol(b.c_str() + b.find(' '));
        });
        for (const std::string& note : m_Notes)
            out << "# " << note << "\n";
        long lastClock = -1;
        for (const HostInputEvent& event : m_Events)
        {
            if (event.tick != lastClock)
            {
                HostInputEvent clock;
                clock.tick = event.tick;
                clock.kind = HostInputEvent::Kind::kClock;
                clock.seconds = m_Clocks[size_t(event.tick)];
                out << FormatHostInputEvent(clock) << "\n";
                lastClock = event.tick;
            }
            out << FormatHostInputEvent(event) << "\n";
        }
        m_Written = bool(out);
        std::printf("ReplayMaker: %s in tick %ld, %zu input lines, %ld frames, written to %s\n", m_Taps ? "game over" : m_Menus ? "toured" : "cleared",
                    m_Taps ? m_GameOverTick : m_Menus ? tick : m_ClearedTick, m_Events.size(), tick, m_Output.c_str());
        End();
    }

    void End()
    {
        HostInputEvent terminate;
        terminate.kind = HostInputEvent::Kind::kLife;
        terminate.life = HostLifeEvent::kTerminate;
        DeliverHostInputEvent(terminate);
    }

    struct Clear
    {
        long tick;
        Board before;
    };

    uint32_t m_Seed;
    std::string m_Output;
    bool m_Taps;
    // The taps' run: the level, the UI step and the tick the steps began, the touch to lift
    // in the next tick, the down control held, the seconds at the pause, the game over's tick.
    int m_Level = 1;
    int m_UiStep = 0;
    long m_UiStart = -1;
    bool m_PendingUp = false;
    Point m_UpAt{};
    bool m_Holding = false;
    int32_t m_PausedSeconds = -1;
    long m_GameOverTick = -1;
    // Online: the lead-in's events and the next to deliver, the tick the capsule's steering starts.
    bool m_Online;
    std::vector<HostInputEvent> m_LeadIn;
    size_t m_NextLeadIn = 0;
    long m_SteerFrom = 0;
    // The boards found so far (a new one with each load of the board scene).
    int m_Games = 0;
    // The whole game's run: its stage, the tick the screen waited for was found, the active
    // scene's name, the tick level 2's board was found.
    enum class Stage
    {
        kHome,
        kTrack,
        kLevelOne,
        kCleared,
        kLevelTwo
    };
    bool m_WholeGame;
    // The menus' tour and its next step.
    bool m_Menus;
    size_t m_TourStep = 0;
    Stage m_Stage = Stage::kHome;
    long m_ShownSince = -1;
    std::string m_Scene;
    long m_LevelTwoStart = -1;
    long m_ClearedLineTick = -1;
    // The boards of the last two observations, the score at the last, the clears seen.
    std::vector<Board> m_Seen;
    int32_t m_Score = 0;
    std::vector<Clear> m_Clears;
    std::vector<std::string> m_Notes;
    long m_Tick = 0;
    long m_ClearedTick = -1;
    bool m_Written = false;
    std::vector<HostInputEvent> m_Events;
    // Each tick's clock as it started.
    std::vector<double> m_Clocks;
    std::string m_PendingRelease;
    Pose m_Target;
    int m_Turns = 0;
    int m_LastX = -1;
    bool m_Blocked = false;
    // Script objects, in static storage the collector scans.
    static inline Game::BottleGame* m_Game = nullptr;
    static inline Game::BottleCell* m_Planned = nullptr;
};
} // namespace

int main(int argc, char** argv)
{
    uint32_t seed = 0;
    Maker::Mode mode = Maker::Mode::kLevel;
    if (argc == 5 && std::strcmp(argv[4], "--taps") == 0)
        mode = Maker::Mode::kTaps;
    else if (argc == 5 && std::strcmp(argv[4], "--game") == 0)
        mode = Maker::Mode::kGame;
    else if (argc == 5 && std::strcmp(argv[4], "--menus") == 0)
        mode = Maker::Mode::kMenus;
    else if (argc == 7 && std::strcmp(argv[4], "--menus") == 0 && std::strcmp(argv[5], "--screen") == 0)
    {
        int consumed = 0;
        if (std::sscanf(argv[6], "%dx%d%n", &s_ScreenWidth, &s_ScreenHeight, &consumed) != 2 || argv[6][consumed] != '\0' || s_ScreenWidth < 1 ||
            s_ScreenHeight < 1 || s_ScreenWidth > 4096 || s_ScreenHeight > 4096)
        {
            std::fprintf(stderr, "ReplayMaker: --screen %s is not <width>x<height> in points\n", argv[6]);
            return 2;
        }
        mode = Maker::Mode::kMenus;
    }
    else if (argc == 7 && std::strcmp(argv[4], "--online") == 0)
        mode = Maker::Mode::kOnline;
    if ((argc != 4 && mode == Maker::Mode::kLevel) || !ParseHostSeed(argv[2], seed))
    {
        std::fprintf(stderr, "usage: ReplayMaker <bundle> <seed 0..4294967295> <output.input> [--taps | --game | --menus [--screen WxH] | --online <lead-in.input> <answers>]\n");
        return 2;
    }
    HostInputFile leadIn;
    if (mode == Maker::Mode::kOnline)
    {
        std::string error;
        if (!ReadHostInputFile(argv[5], leadIn, error))
        {
            std::fprintf(stderr, "ReplayMaker: %s\n", error.c_str());
            return 2;
        }
        // The output's header is the maker's: the lead-in must have been written for it.
        if ((leadIn.hasSeed && leadIn.seed != seed) || leadIn.screen.width != s_ScreenWidth || leadIn.screen.height != s_ScreenHeight ||
            leadIn.screen.scale != 1)
        {
            std::fprintf(stderr, "ReplayMaker: %s is not for seed %u on %dx%d@1\n", argv[5], seed, s_ScreenWidth, s_ScreenHeight);
            return 2;
        }
        for (const HostInputEvent& event : leadIn.events)
            if (event.kind == HostInputEvent::Kind::kKey || event.kind == HostInputEvent::Kind::kClock)
            {
                std::fprintf(stderr, "ReplayMaker: %s holds key or clock lines, which are the maker's\n", argv[5]);
                return 2;
            }
    }
    static Maker maker(seed, argv[3], mode, std::move(leadIn.events));
    CADisplayLink::hostObserveTicks(&Maker::Tick, &maker);
    // From the start: the first frame runs before the first tick ("tick -1").
    RegisterLogCallback(&Maker::Logged, &maker);
    const std::string screen = std::to_string(s_ScreenWidth) + "x" + std::to_string(s_ScreenHeight) + "@1";
    std::vector<std::string> arguments = {argv[0], "--headless", "--bundle", argv[1], "--seed", argv[2], "--screen", screen, "-audio-output", "none"};
    if (mode == Maker::Mode::kOnline)
        arguments.insert(arguments.end(), {"-service-answers", argv[6]});
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const int status = TrelmPlayerMain(int(arguments.size()), pointers.data());
    CADisplayLink::hostStopObservingTicks(&Maker::Tick, &maker);
    UnregisterLogCallback(&Maker::Logged, &maker);
    if (status != 0 || !maker.written())
    {
        std::fprintf(stderr, "ReplayMaker: no input file written (the player ended with %d)\n", status);
        return 1;
    }
    return 0;
}
