/*
 * Drives a counting label, a quit check, a cache of results per game mode and a rating prompt,
 * which share no fields with one another. The label, the quit check and the prompt work from a
 * per-frame Update over state set beforehand, so a changed field takes effect in a later frame.
 * The cache is static: its per-mode accessors first ensure that the type initializer has built the
 * arrays, then turn the current game mode into a slot. RegisterScreenCounters describes these
 * types and the two reply types to the runtime.
 */
#include "Scripts/Game/Screens/ScreenCounters.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

// --- CountUpLabel -------------------------------------------------------------------------------

void CountUpLabel::SetValue(int32_t value, bool immediate)
{
    // Stored before the early return, because the target is all Update needs to count on from the
    // number now shown. A call in the middle of a count only redirects it.
    target = value;
    // A step of 0 can't be left to Update, which would add 0 every frame and never arrive.
    if (value != 0 && step != 0 && !immediate)
        return;
    current = value;
    Show();
}

void CountUpLabel::SetCaption(Tarnix::String* text)
{
    if (TE::Object::op_Implicit(captionLabel))
        captionLabel->SetText(text);
}

void CountUpLabel::Update()
{
    // Equality ends the count, so an idle label builds no text.
    if (current == target)
        return;
    current = WrappingAdd(current, step);
    // The sign of step picks the side to clamp. Step 5 towards 12 gives 5, 10, then 15 cut to 12;
    // step -5 from 12 towards 3 gives 7, then 2 raised to 3.
    if (step < 0 && current < target)
        current = target;
    else if (step > 0 && current > target)
        current = target;
    Show();
}

// Writes current, not target, so a running count shows its intermediate numbers. Without a label
// only the text is skipped.
void CountUpLabel::Show()
{
    if (TE::Object::op_Implicit(valueLabel))
        valueLabel->SetText(Tarnix::String::New(std::to_string(current).c_str()));
}

// --- QuitHandler --------------------------------------------------------------------------------

void QuitHandler::Ctor()
{
    // A default only: a name assigned before Start runs replaces it.
    Collector::StoreReference(&quitAxisName, Tarnix::String::New(GameNames::kButtonQuit));
}

void QuitHandler::Start()
{
    // Cleared first, so the return for a null or empty name leaves Update on the Escape check
    // alone.
    axisAvailable = false;
    if (quitAxisName == nullptr || quitAxisName->GetLength() == 0)
        return;
    try
    {
        // The value is discarded; what matters is whether the call throws, since the next line is
        // reached only if it doesn't.
        TE::Input::GetAxis(quitAxisName);
        axisAvailable = true;
    }
    catch (const Tarnix::ManagedException& failure)
    {
        // Subclasses of ArgumentException count as an unknown axis too.
        if (!Tarnix::ArgumentException::StaticClass()->IsAssignableFrom(failure.GetException()->GetClass()))
            throw;
        axisAvailable = false;
    }
}

void QuitHandler::Update()
{
    // The flag is tested first, so a name that Start saw refused isn't asked for again each frame.
    // Any non-zero value quits, a negative one included, and the else keeps one frame from
    // quitting twice.
    if (axisAvailable && TE::Input::GetAxis(quitAxisName) != 0.0f)
        Quit();
    else if (quitOnEscape && TE::Input::GetKeyDownInt(TE::KeyCode(27)))
        Quit();
}

// Checks neither axisAvailable nor quitOnEscape, so a direct call quits whatever they hold.
void QuitHandler::Quit()
{
    if (!TE::Cursor::GetVisible())
        TE::Cursor::SetVisible(true);
    TE::Application::Quit(0);
}

// --- ModeResultCache ----------------------------------------------------------------------------

namespace
{
// The current single-player mode, or -1.
int32_t ModeSlot()
{
    if (GameMode::IsMode0())
        return 0;
    if (GameMode::IsMode1())
        return 1;
    if (GameMode::IsMode2())
        return 2;
    // Callers must test for -1 before indexing, as the arrays hold just the slots 0 to 2.
    return -1;
}
} // namespace

void ModeResultCache::TypeInitializer()
{
    // The lists are created up front because CurrentList and ClearLists use them without a null
    // check. The reply arrays keep null elements, which mean no reply yet.
    Collector::StoreReference(&modeLists, Tarnix::ArrayOf<Tarnix::List<AppData*>*>::New(3));
    for (int32_t i = 0; i < 3; ++i)
        Collector::StoreReference(&(*modeLists)[i], Tarnix::List<AppData*>::New());
    Collector::StoreReference(&onlineList, Tarnix::List<AppData*>::New());
    Collector::StoreReference(&modeFlags, Tarnix::ArrayOf<bool>::New(3));
    Collector::StoreReference(&topListReplies, Tarnix::ArrayOf<LeaderboardReply*>::New(3));
    Collector::StoreReference(&ownRankReplies, Tarnix::ArrayOf<OwnRankReply*>::New(3));
    Collector::StoreReference(&highlightedRecord, static_cast<AppData*>(nullptr));
}

void ModeResultCache::ResetStatics()
{
    // Builds new arrays and lists instead of emptying the old ones, so a list taken from
    // CurrentList earlier is no longer the cache's.
    TypeInitializer();
}

LeaderboardReply* ModeResultCache::GetTopList()
{
    StaticClass()->EnsureInitialized();
    const int32_t slot = ModeSlot();
    // Null has two meanings: the mode has no slot, or nothing was stored for it yet.
    return slot < 0 ? nullptr : (*topListReplies)[slot];
}

void ModeResultCache::SetTopList(LeaderboardReply* reply)
{
    StaticClass()->EnsureInitialized();
    const int32_t slot = ModeSlot();
    // Passing null empties the slot.
    if (slot >= 0)
        Collector::StoreReference(&(*topListReplies)[slot], reply);
}

OwnRankReply* ModeResultCache::GetOwnRank()
{
    StaticClass()->EnsureInitialized();
    const int32_t slot = ModeSlot();
    return slot < 0 ? nullptr : (*ownRankReplies)[slot];
}

void ModeResultCache::SetOwnRank(OwnRankReply* reply)
{
    StaticClass()->EnsureInitialized();
    const int32_t slot = ModeSlot();
    if (slot >= 0)
        Collector::StoreReference(&(*ownRankReplies)[slot], reply);
}

bool ModeResultCache::GetModeFlag()
{
    StaticClass()->EnsureInitialized();
    const int32_t slot = ModeSlot();
    return slot >= 0 && (*modeFlags)[slot];
}

void ModeResultCache::SetModeFlag(bool value)
{
    StaticClass()->EnsureInitialized();
    const int32_t slot = ModeSlot();
    if (slot >= 0)
        (*modeFlags)[slot] = value;
}

Tarnix::List<AppData*>* ModeResultCache::CurrentList()
{
    StaticClass()->EnsureInitialized();
    const int32_t slot = ModeSlot();
    // This is the cache's own list, so what a caller adds to it is cached.
    return slot < 0 ? nullptr : (*modeLists)[slot];
}

void ModeResultCache::ClearLists()
{
    StaticClass()->EnsureInitialized();
    // Runs over all three modes whatever the current one is, and empties the lists in place, so
    // pointers to them stay good.
    for (int32_t i = 0; i < 3; ++i)
        (*modeLists)[i]->Clear();
    onlineList->Clear();
}

// --- StoreRatingTrigger -------------------------------------------------------------------------

void StoreRatingTrigger::Update()
{
    CheckPrompt();
}

void StoreRatingTrigger::CheckPrompt()
{
    ServerInfo* server = GameConfig::s_ServerInfo;
    // Returns without setting promptShown, so the check simply repeats until a configuration is
    // there.
    if (server == nullptr)
        return;
    // The threshold is inclusive: with 3, the check passes once finishedGames reads 3.
    if (promptShown || finishedGames < server->ratingAfterLevels)
        return;
    // Set before the call, so the prompt isn't asked for again even if Ask throws.
    promptShown = true;
    StoreReview::Ask();
}

void RegisterScreenCounters(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    constexpr uint16_t kPublicStatic = FieldAttributes::Public | FieldAttributes::Static;
    // The running numbers are marked NotSerialized, unlike step and the labels, which are the
    // settings.
    ClassBuilder<CountUpLabel>(game, kNamespace, "CountUpLabel")
        .Field("captionLabel", &CountUpLabel::captionLabel)
        .Field("valueLabel", &CountUpLabel::valueLabel)
        .Field("step", &CountUpLabel::step)
        .Field("current", &CountUpLabel::current, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("target", &CountUpLabel::target, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Method("SetValue", &CountUpLabel::SetValue)
        .Method("SetCaption", &CountUpLabel::SetCaption)
        .Method("Update", &CountUpLabel::Update, MethodAttributes::Private);
    ClassBuilder<QuitHandler>(game, kNamespace, "QuitHandler")
        .Field("quitOnEscape", &QuitHandler::quitOnEscape)
        .Field("quitAxisName", &QuitHandler::quitAxisName)
        .Field("axisAvailable", &QuitHandler::axisAvailable, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&QuitHandler::Ctor>()
        .Method("Start", &QuitHandler::Start, MethodAttributes::Private)
        .Method("Update", &QuitHandler::Update, MethodAttributes::Private)
        .Method("Quit", &QuitHandler::Quit);
    ClassBuilder<LeaderboardReply>(game, kNamespace, "LeaderboardReply", RH::kSerializableRecord)
        .Field("entries", &LeaderboardReply::entries);
    ClassBuilder<OwnRankReply>(game, kNamespace, "OwnRankReply", RH::kSerializableRecord)
        .Field("entry", &OwnRankReply::entry);
    ClassBuilder<ModeResultCache>(game, kNamespace, "ModeResultCache", RH::kStaticClass)
        .StaticField("modeLists", &ModeResultCache::modeLists, RH::kPrivateStatic)
        .StaticField("onlineList", &ModeResultCache::onlineList, RH::kPrivateStatic)
        .StaticField("modeFlags", &ModeResultCache::modeFlags, RH::kPrivateStatic)
        .StaticField("topListReplies", &ModeResultCache::topListReplies, RH::kPrivateStatic)
        .StaticField("ownRankReplies", &ModeResultCache::ownRankReplies, RH::kPrivateStatic)
        .StaticField("highlightedRecord", &ModeResultCache::highlightedRecord, kPublicStatic)
        .TypeInitializer<&ModeResultCache::TypeInitializer>()
        .Method("GetTopList", &ModeResultCache::GetTopList)
        .Method("SetTopList", &ModeResultCache::SetTopList)
        .Method("GetOwnRank", &ModeResultCache::GetOwnRank)
        .Method("SetOwnRank", &ModeResultCache::SetOwnRank)
        .Method("GetModeFlag", &ModeResultCache::GetModeFlag)
        .Method("SetModeFlag", &ModeResultCache::SetModeFlag)
        .Method("ClearLists", &ModeResultCache::ClearLists);
    // The builder is kept in a variable because RegisterSingletonStatics has to add to the same
    // one afterwards.
    ClassBuilder<StoreRatingTrigger> trigger(game, kNamespace, "StoreRatingTrigger");
    trigger.StaticField("finishedGames", &StoreRatingTrigger::finishedGames, kPublicStatic)
        .StaticField("promptShown", &StoreRatingTrigger::promptShown, RH::kPrivateStatic)
        .Method("Update", &StoreRatingTrigger::Update, MethodAttributes::Private)
        .Method("CheckPrompt", &StoreRatingTrigger::CheckPrompt);
    RegisterSingletonStatics<StoreRatingTrigger>(trigger);
}
} // namespace Game
