#pragma once
// ScoreKeeper: the score of the running game, its level number and a stored sound volume, one
// shared plain instance made on first use; and the best score, a preference. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Game
{
class ScoreKeeper : public Tarnix::Object
{
    TARNIX_CLASS(ScoreKeeper, Tarnix::Object)
public:
    void Ctor();
    static ScoreKeeper* get_Instance();
    // Drops the instance; the next get_Instance makes a new one (total 0, level 1).
    static void Reset();
    // Writes total as the best score when it is greater than the stored best.
    void SaveBest();
    // The stored best, 0 when none is stored.
    static int32_t GetBest();
    static void DeleteBest();
    float get_Volume() { return volume; }
    // Sets the volume; with save, also writes it as a preference.
    void SetVolume(bool save, float value);
    // The stored volume when one is stored; else the volume stays.
    void LoadVolume();

    int32_t total;
    int32_t level;
    float volume;

    static Tarnix::String* s_VolumeKey;
    static Tarnix::String* s_BestKey;
    static inline ScoreKeeper* s_Instance = nullptr;
};

void RegisterScoreKeeper(Tarnix::Image* game);
} // namespace Game
