#include "Scripts/Game/Shell/SaveData.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/LevelTable.h"
#include "Scripts/Game/Shell/Achievements.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/JsonHelper.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// The stored text read back; null (and the text kept, with one error) when the reader refuses it.
SaveRoot* Read(Tarnix::String* stored)
{
    try
    {
        return JsonHelper::FromJson<SaveRoot>(stored);
    }
    catch (const Tarnix::ManagedException& e)
    {
        if (e.As<Tarnix::ArgumentException>() == nullptr)
            throw;
    }
    // One unreadable save must not stop every launch: keep the text for a later look, start anew.
    bool kept = true;
    try
    {
        TE::PlayerPrefs::SetString(Tarnix::String::New(GameNames::kPrefSaveRootRejected), stored);
    }
    catch (const Tarnix::ManagedException& e)
    {
        if (e.As<TE::PreferenceWriteException>() == nullptr)
            throw;
        kept = false;
    }
    const std::string message = std::string(GameNames::kLogSaveRootRejected) + GameNames::kPrefSaveRoot +
                                (kept ? GameNames::kLogSaveRootRejectedKept : GameNames::kLogSaveRootRejectedLost) +
                                GameNames::kPrefSaveRootRejected + "'";
    TE::Debug::LogError(Tarnix::String::New(message.c_str()));
    return nullptr;
}

// A set-up root whose track stands outside the table (a hand-edited or damaged save: the reader
// takes a text or null as 0 and a number past the int range wrapped) would start no level: the
// track goes back to level 1, said in one line. Past the last level is the finished track.
void RepairTrackLevels(SaveRoot* read)
{
    if (!read->initialised)
        return;
    const char* names[] = {"track0", "track1", "track2"};
    TrackProgress* tracks[] = {read->appData->track0, read->appData->track1, read->appData->track2};
    std::string repaired;
    for (int i = 0; i < 3; ++i)
    {
        const int32_t level = tracks[i]->level;
        if (level >= 1 && level <= LevelTable::kLevelCount + 1)
            continue;
        repaired += std::string(repaired.empty() ? "" : ", ") + names[i] + " (" + std::to_string(level) + ")";
        tracks[i]->level = 1;
    }
    if (!repaired.empty())
        TE::Debug::LogWarning(Tarnix::String::New((std::string(GameNames::kLogSaveRootLevelRepaired) + repaired).c_str()));
}

// The sound switches beside the root: a stored value other than an int 0 or 1 (a hand edit, a
// text, a float) would read as off for ever; such a switch goes back to its default, on, said in
// one line. A missing switch is the first run's to set.
void RepairSwitches(SaveRoot* read)
{
    if (!read->initialised)
        return;
    std::string repaired;
    for (const char* key : {GameNames::kPrefMusic, GameNames::kPrefSound})
    {
        Tarnix::String* name = Tarnix::String::New(key);
        if (!TE::PlayerPrefs::HasKey(name))
            continue;
        const int32_t low = TE::PlayerPrefs::GetInt(name, 0), high = TE::PlayerPrefs::GetInt(name, 1);
        if (low == high && (low == 0 || low == 1))
            continue;
        TE::PlayerPrefs::SetInt(name, 1);
        repaired += std::string(repaired.empty() ? "" : ", ") + key;
    }
    if (!repaired.empty())
        TE::Debug::LogWarning(Tarnix::String::New((std::string(GameNames::kLogSwitchRepaired) + repaired).c_str()));
}
} // namespace

SaveRoot* SaveData::Root()
{
    if (root == nullptr)
        Tarnix::Raise(nullptr);
    return root;
}

void SaveData::Load()
{
    Tarnix::String* stored = TE::PlayerPrefs::GetString(Tarnix::String::New(GameNames::kPrefSaveRoot));
    SaveRoot* read = stored->GetLength() == 0 ? nullptr : Read(stored);
    if (read == nullptr)
        read = NewRecord<SaveRoot>();
    Collector::StoreReference(&root, read);
    // The reader answers a missing nested record with an empty one whose own records stay null:
    // such a hollow record stands for a root saved without appData.
    AppData* data = read->appData;
    if (data == nullptr || (data->track0 == nullptr && data->track1 == nullptr && data->track2 == nullptr &&
                            data->onlineStats == nullptr && data->ownedSkins == nullptr))
    {
        Collector::StoreReference(&read->appData, AppData::NewEmpty());
        Collector::StoreReference(&read->achievements, AchievementProgressList::NewEmpty());
    }
    // A text of an older layout may lack a nested record the setters go on to use.
    AppData::CompleteRecords(read->appData);
    if (read->achievements == nullptr)
        Collector::StoreReference(&read->achievements, AchievementProgressList::NewEmpty());
    if (read->achievements->list == nullptr)
        Collector::StoreReference(&read->achievements->list, AchievementProgressList::NewEmpty()->list);
    RepairTrackLevels(read);
    RepairSwitches(read);
}

void SaveData::Save()
{
    TE::PlayerPrefs::SetString(Tarnix::String::New(GameNames::kPrefSaveRoot), JsonHelper::ToJson(Root()));
}

void SaveData::ResetProgress()
{
    AppData* data = Root()->appData;
    for (TrackProgress* track : {data->track0, data->track1, data->track2})
        track->level = 1;
    data->onlineStats->points = 0;
    data->profileOption = true;
    data->ownedSkins->Add(0);
    Save();
}

void SaveData::MarkInitialised()
{
    Root()->initialised = true;
    Save();
}

void SaveData::SetSkin(int32_t skin)
{
    Root()->skin = skin;
    Save();
}

void SaveData::SetTutorialDone()
{
    Root()->tutorialDone = true;
    Save();
}

void RegisterSaveData(Tarnix::Image* game)
{
    namespace RH = TE::RegistrationHelpers;
    Tarnix::ClassBuilder<SaveRoot>(game, GameNames::kNamespace, "SaveRoot", RH::kSerializableRecord)
        .Field("initialised", &SaveRoot::initialised)
        .Field("appData", &SaveRoot::appData)
        .Field("achievements", &SaveRoot::achievements)
        .Field("skin", &SaveRoot::skin)
        .Field("tutorialDone", &SaveRoot::tutorialDone);
    Tarnix::ClassBuilder<SaveData>(game, GameNames::kNamespace, "SaveData", RH::kStaticClass)
        .StaticField("root", &SaveData::root)
        .Method("Load", &SaveData::Load)
        .Method("Save", &SaveData::Save)
        .Method("ResetProgress", &SaveData::ResetProgress)
        .Method("MarkInitialised", &SaveData::MarkInitialised)
        .Method("SetSkin", &SaveData::SetSkin)
        .Method("SetTutorialDone", &SaveData::SetTutorialDone);
}
} // namespace Game
