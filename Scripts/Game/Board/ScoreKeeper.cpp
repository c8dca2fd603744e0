/*
 * Keeps one shared score object, made on first use, and moves the best score and the volume to and
 * from the preferences. The total, level and volume live on the instance and are lost on Reset,
 * while a stored best score or volume outlasts it. The key strings are null at first, so each
 * method that reaches the preferences has them made beforehand; SaveBest gets this through its
 * call of GetBest.
 */
#include "Scripts/Game/Board/ScoreKeeper.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

Tarnix::String* ScoreKeeper::s_VolumeKey = nullptr;
Tarnix::String* ScoreKeeper::s_BestKey = nullptr;

namespace
{
// Makes each key string on first need and stores it through the collector. Each key is tested on
// its own, so later calls make nothing, and Reset leaves both in place.
void EnsureKeys()
{
    if (ScoreKeeper::s_VolumeKey == nullptr)
        Collector::StoreReference(&ScoreKeeper::s_VolumeKey, Tarnix::String::New(GameNames::kPrefVolume));
    if (ScoreKeeper::s_BestKey == nullptr)
        Collector::StoreReference(&ScoreKeeper::s_BestKey, Tarnix::String::New(GameNames::kPrefBestScore));
}
} // namespace

void ScoreKeeper::Ctor()
{
    level = 1;
    // Full until a volume is stored: the settings' slider starts from it and sets the mixer, which
    // at 0 silenced every effect as soon as a first run opened the settings.
    volume = 1.0f;
}

ScoreKeeper* ScoreKeeper::get_Instance()
{
    if (s_Instance == nullptr)
    {
        auto* made = static_cast<ScoreKeeper*>(StaticClass()->NewObject());
        // Set up before it becomes the instance: should either step raise, s_Instance stays null
        // and the next call starts afresh.
        made->Ctor();
        Collector::StoreReference(&s_Instance, made);
    }
    return s_Instance;
}

void ScoreKeeper::Reset()
{
    // A caller still holding the old pointer now works on an object that get_Instance no longer
    // returns.
    Collector::StoreReference(&s_Instance, static_cast<ScoreKeeper*>(nullptr));
}

void ScoreKeeper::SaveBest()
{
    // GetBest must run first, as it makes the key used for the write. With 40 stored, a total of
    // 40 writes nothing and 41 does. With none stored the best counts as 0, so a total of 0 or
    // less is not written.
    if (total > GetBest())
        TE::PlayerPrefs::SetInt(s_BestKey, total);
}

int32_t ScoreKeeper::GetBest()
{
    EnsureKeys();
    return TE::PlayerPrefs::GetInt(s_BestKey, 0);
}

void ScoreKeeper::DeleteBest()
{
    EnsureKeys();
    TE::PlayerPrefs::DeleteKey(s_BestKey);
}

void ScoreKeeper::SetVolume(bool save, float value)
{
    EnsureKeys();
    // Set before the write, so the instance has the new value even if storing it raises.
    volume = value;
    if (save)
        TE::PlayerPrefs::SetFloat(s_VolumeKey, value);
}

void ScoreKeeper::LoadVolume()
{
    EnsureKeys();
    if (TE::PlayerPrefs::HasKey(s_VolumeKey))
        volume = TE::PlayerPrefs::GetFloat(s_VolumeKey, volume);
}

void RegisterScoreKeeper(Tarnix::Image* game)
{
    namespace RH = TE::RegistrationHelpers;
    using Self = ScoreKeeper;
    Tarnix::ClassBuilder<Self>(game, GameNames::kNamespace, "ScoreKeeper")
        .Field("total", &Self::total)
        .Field("level", &Self::level)
        .Field("volume", &Self::volume)
        .StaticField("volumeKey", &Self::s_VolumeKey, RH::kPrivateStatic)
        .StaticField("bestKey", &Self::s_BestKey, RH::kPrivateStatic)
        .StaticField("instance", &Self::s_Instance, RH::kPrivateStatic)
        .Constructor<&Self::Ctor>()
        .Method("get_Instance", &Self::get_Instance, RH::kAccessor)
        .Method("Reset", &Self::Reset)
        .Method("SaveBest", &Self::SaveBest)
        .Method("GetBest", &Self::GetBest)
        .Method("DeleteBest", &Self::DeleteBest)
        .Method("get_Volume", &Self::get_Volume, RH::kAccessor)
        .Method("SetVolume", &Self::SetVolume)
        .Method("LoadVolume", &Self::LoadVolume);
}
} // namespace Game
