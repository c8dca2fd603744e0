#pragma once
// The board scene "Board" of the board-alone data, written over the kit scene builder with the
// game's and the kits' own classes: a camera showing the whole bottle on the reference phone's
// screen, the level host, the game, the grid with the monster set-up, the capsules with their
// input, the bottle's walls, the background, the online quit guard, the sound manager with every
// clip, the effects and sounds pools with their prefabs, a frame-rate counter switched off, the
// services object (start-up services and advertising, with the default configuration among the
// resources), and BoardStandalone, which does the loading screen's start-up before anything else
// wakes. Its assets (the art's page, tile and bottle, the sounds, the mixer, the prefabs) go to
// the builder's asset file.
#include "Tools/SpriteKitScene/KitScene.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioMixerGroup;
class DataFolderWriter;
class InputManager;
class KitSceneBuilder;
class Object;

namespace TrelmEngine
{
class AudioClip;
}

namespace GameBoard
{
// The reference phone's screen in pixels, and the camera over it.
constexpr int kScreenWidth = 1125, kScreenHeight = 2436;
constexpr float kPixelsPerUnit = 112.5f;
// The bottle (its walls included) between the HUD and the on-screen controls, inside the notched
// phone's safe area: its bottom wall ends 5 design units above the controls, the neck's top 44.5
// below the screen's top (a design unit is a third of a pixel here).
constexpr float kCameraX = -0.42f, kCameraY = -0.58f;
constexpr KitTexel kBackground = {16, 18, 34, 255};
// The grid's cells and the board's lower left corner (where the game places the grid).
constexpr float kCellSize = 0.84f;
constexpr float kBoardX = -4.2f, kBoardY = -9.0f;
constexpr int kColumns = 10, kRows = 20, kNeckHeight = 2, kNeckWidth = 4;

// An asset scripts load by path (the resource manager's entry, the path lower-cased).
struct Resource
{
    std::string path;
    int32_t instanceID;
};

// What the scene made outside the builder (the clips, the mixer and its groups, the tile's
// texture and sprite): added to the writer, destroyed by the caller after the write; and the
// resources the global managers list (the sprite kit's settings asset).
struct Made
{
    std::vector<Object*> objects;
    std::vector<Resource> resources;
    ~Made();
};

// The services object's settings; an empty text is no address (nothing fetched, no server of
// its own).
struct ServiceSettings
{
    std::string configUrl;
    std::string backupConfigUrl;
    std::string locationUrl;
    std::string pushAppId;
    // A host with an optional port: the online server in place of the configuration's.
    std::string server;
};

// The scene through the builder; the assets it needs besides go to the writer's assetFile, the
// clips' bytes to resourceFile (a name in the writer's data folder). False with error when a part
// cannot be made.
bool Write(KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, const std::string& resourceFile, Made& made,
           std::string& error, const ServiceSettings& services = {});
// The sounds a scene plays: the clips (the theme, then the effects) with their bytes in
// resourceFile, the game mixer, the one-shot prefab routed to its master, the sounds pool and the
// sound manager with every clip. The mixer's master and the click clip are handed back.
struct SoundSystem
{
    ::AudioMixerGroup* master = nullptr;
    TrelmEngine::AudioClip* click = nullptr;
};
bool AddSoundSystem(KitSceneBuilder& builder, DataFolderWriter& writer, const char* assetFile, const std::string& resourceFile, Made& made,
                    SoundSystem& sounds, std::string& error);
// The services object: the start-up services with the settings, the advertising controller and
// the two networks' services.
bool AddServices(KitSceneBuilder& builder, const ServiceSettings& settings, std::string& error);
// The input manager's five capsule buttons (arrows, "z" and "x", game-pad buttons as the
// secondary keys) and the quit axis.
void AddInputAxes(InputManager& input);
// The board scene's script assets ordered: BoardStandalone before every other script.
void OrderScripts(KitSceneBuilder& builder);
} // namespace GameBoard
