/*
 * Loads the save, gives an uninitialised one its first-run state and then asks for the theme.
 */
#include "Scripts/Game/Screens/BoardStandalone.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SoundManager.h"

namespace Game
{
namespace TE = TrelmEngine;

void BoardStandalone::Start()
{
    SaveData::Load();
    if (!SaveData::Root()->initialised)
    {
        // The saved flag guards all four steps, so a later run keeps the player's progress and
        // switches. Both preferences are in place before the theme is requested.
        SaveData::ResetProgress();
        SaveData::MarkInitialised();
        TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefMusic), 1);
        TE::PlayerPrefs::SetInt(Tarnix::String::New(GameNames::kPrefSound), 1);
    }
    // A scene without a sound manager starts with no theme.
    if (SoundManager::GetInstance() != nullptr)
        SoundShortcuts::PlayTheme();
}

void RegisterBoardStandalone(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<BoardStandalone>(game, GameNames::kNamespace, "BoardStandalone")
        .Method("Start", &BoardStandalone::Start, Tarnix::MethodAttributes::Private);
}
} // namespace Game
