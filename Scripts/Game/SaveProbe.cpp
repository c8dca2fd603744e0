/*
 * Exercises the save system and echoes the raw text found in the preferences store. Start reports
 * what was there and prepares the root, then each Update changes one value and reports the store
 * again.
 */
#include "Scripts/Game/SaveProbe.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/SaveData.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
void ProbeLine(const std::string& line)
{
    std::printf("SaveProbe: %s\n", line.c_str());
    std::fflush(stdout);
}

std::string StoredSaveText()
{
    // A missing key and a stored empty text both come back empty, and Start reports both as "read
    // nothing".
    Tarnix::String* key = Tarnix::String::New(GameNames::kPrefSaveRoot);
    return TE::PlayerPrefs::HasKey(key) ? Tarnix::Utf8Of(TE::PlayerPrefs::GetString(key)) : std::string();
}
} // namespace

void SaveProbe::Start()
{
    // Read before Load and the first-run reset, so the line shows what was stored before this
    // probe changed anything.
    const std::string stored = StoredSaveText();
    ProbeLine(stored.empty() ? std::string("read nothing") : "read " + stored);
    SaveData::Load();
    if (!SaveData::Root()->initialised)
    {
        SaveData::ResetProgress();
        SaveData::MarkInitialised();
        ProbeLine("first run");
    }
}

void SaveProbe::Update()
{
    ++m_Updates;
    SaveData::SetSkin(m_Updates);
    // Fetches the text from the store again after the setter, rather than printing the value just
    // passed in.
    ProbeLine("update " + std::to_string(m_Updates) + " saved " + StoredSaveText());
}

void RegisterSaveProbe(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<SaveProbe>(game, GameNames::kNamespace, GameNames::kSaveProbeClass)
        .Field("m_Updates", &SaveProbe::m_Updates)
        .Method("Start", &SaveProbe::Start)
        .Method("Update", &SaveProbe::Update);
}
} // namespace Game
