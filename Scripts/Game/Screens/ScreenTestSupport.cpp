#include "Scripts/Game/Screens/ScreenTestSupport.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"

namespace GameTest
{
namespace
{
constexpr char kRefusedPrefix[] = "error: Scene '";
} // namespace

void ScreenFixture::SetUp()
{
    BoardFixture::SetUp();
    // The screens' delays in whole frames of 1/30 s.
    step = kDefaultFrame;
    Game::GameMode::SetMode0();
    Game::PlayState::state = 0;
    Game::ModeResultCache::ResetStatics();
    Game::StoreRatingTrigger::finishedGames = 0;
    Game::StoreRatingTrigger::promptShown = false;
    Game::StoreLinkPopup::dismissed = false;
    Game::SoundManager::GetInstance()->logMutedRequests = true;
    ClearLog();
}

void ScreenFixture::TearDown()
{
    TE::Time::SetTimeScale(1.0f);
    Game::GameMode::SetMode0();
    Game::PlayState::state = 0;
    Game::GameConfig::ResetStatics();
    BoardFixture::TearDown();
}

Game::PopupPanel* ScreenFixture::Popup(const char* name, bool withMove, bool withScale)
{
    TE::GameObject* holder = NewObject(name);
    auto* panel = holder->AddComponent<Game::PopupPanel>();
    TE::GameObject* root = NewObject((std::string(name) + " root").c_str());
    root->SetActive(false);
    Tarnix::Collector::StoreReference(&panel->backdropTween, static_cast<Oxbel::UITweener*>(root->AddComponent<Oxbel::TweenAlpha>()));
    if (withMove)
    {
        TE::GameObject* move = NewObject((std::string(name) + " move").c_str());
        move->SetActive(false);
        Tarnix::Collector::StoreReference(&panel->moveTween, static_cast<Oxbel::UITweener*>(move->AddComponent<Oxbel::TweenPosition>()));
    }
    if (withScale)
    {
        TE::GameObject* scale = NewObject((std::string(name) + " scale").c_str());
        scale->SetActive(false);
        Tarnix::Collector::StoreReference(&panel->scaleTween, static_cast<Oxbel::UITweener*>(scale->AddComponent<Oxbel::TweenScale>()));
    }
    return panel;
}

Oxbel::UILabel* ScreenFixture::Label(const char* name)
{
    return NewObject(name)->AddComponent<Oxbel::UILabel>();
}

Oxbel::UISprite* ScreenFixture::Sprite(const char* name)
{
    return NewObject(name)->AddComponent<Oxbel::UISprite>();
}

std::string ScreenFixture::Text(Oxbel::UILabel* label)
{
    return Utf8(label->GetText());
}

std::vector<std::string> ScreenFixture::TakeLoads()
{
    std::vector<std::string> loads;
    for (const std::string& line : Logged())
        if (line.rfind(kRefusedPrefix, 0) == 0)
        {
            const size_t end = line.find('\'', sizeof(kRefusedPrefix) - 1);
            loads.push_back(line.substr(sizeof(kRefusedPrefix) - 1, end - (sizeof(kRefusedPrefix) - 1)));
        }
    ClearLog();
    return loads;
}

int ScreenFixture::Sounds(const char* clip) const
{
    const std::string line = std::string("log: ") + GameNames::kLogMutedEffect + clip;
    int count = 0;
    for (const std::string& logged : Logged())
        count += logged == line;
    return count;
}
} // namespace GameTest
