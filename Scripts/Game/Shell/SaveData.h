#pragma once
// The player's lasting progress: one root record saved as one JSON text under one preference
// key (GameNames.h). SaveData holds the root: Load reads it (a new root on the first run, or
// when the stored text cannot be read: one error naming the key, the text kept under the backup
// key), and every change ends in Save. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace Game
{
class AppData;
class AchievementProgressList;

class SaveRoot : public Tarnix::Object
{
    TARNIX_CLASS(SaveRoot, Tarnix::Object)
public:
    bool initialised;
    AppData* appData;
    AchievementProgressList* achievements;
    // The piece skin in use; 0 is the default.
    int32_t skin;
    // While false, starting a game opens the tutorial.
    bool tutorialDone;
};

class SaveData : public Tarnix::Object
{
    TARNIX_CLASS(SaveData, Tarnix::Object)
public:
    // Null until Load.
    static inline SaveRoot* root = nullptr;

    static void Load();
    // The whole root as JSON text under the save key; a refused write raises
    // PreferenceWriteException and the stored text stays the previous one.
    static void Save();
    // First-run values: every track at level 1, points 0, the profile option on, skin 0 owned.
    static void ResetProgress();
    static void MarkInitialised();
    static void SetSkin(int32_t skin);
    static void SetTutorialDone();
    // The current root; NullReferenceException before Load.
    static SaveRoot* Root();
};

void RegisterSaveData(Tarnix::Image* game);
} // namespace Game
