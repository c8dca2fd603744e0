/*
 * Fills the online match's widgets from OnlineRoomState and sends the player's actions out through
 * OnlineSession. Kills and the end of the own game come in through the BoardLinks callbacks that
 * MatchController::Awake sets; the opponent's results and counts come in through its methods that
 * take a socket id. Both ways lead to the player panels, to OnlineRoomState::winnerSocketId and to
 * the end popups, and the winner is stored before this code opens a popup that depends on it.
 * Timed work is handed to OnlineRoutine coroutines. RegisterMatchWidgets describes the classes to
 * the script runtime.
 */
#include "Scripts/Game/Online/MatchWidgets.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/ChatPanel.h"
#include "Scripts/Game/Online/OnlineRecords.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Online/OnlineRoutines.h"
#include "Scripts/Game/Online/OnlineScreenTools.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Online/RoomScreens.h"
#include "Scripts/Game/Screens/Avatar.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Screens/ScreenTexts.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/JsonHelper.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "Scripts/Kits/Oxbel/widgets/UITrelm2DSprite.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <algorithm>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;
namespace OT = OnlineTools;
using Tarnix::Collector;
using Tarnix::String;
using ScreenTexts::SetLabel;

namespace
{
String* OwnId()
{
    // Compared with the players' socket ids. Chat lines and invitations go by the user id instead,
    // so the two must not be mixed.
    return OnlineSession::get_ConnectionId();
}

// The single panel whose player is (own) or is not (!own) this connection.
MatchPlayerPanel* FindRow(Tarnix::List<MatchPlayerPanel*>* panels, bool own)
{
    // Callers must expect null: for no list, for no match and for more than one match.
    if (panels == nullptr)
        return nullptr;
    String* self = OwnId();
    MatchPlayerPanel* found = nullptr;
    for (MatchPlayerPanel* panel : *panels)
    {
        // A panel that was never given a player belongs to neither side and must not count as an
        // opponent.
        if (!TE::Object::op_Implicit(panel) || panel->player == nullptr)
            continue;
        if (OT::SameText(panel->player->socketId, self) != own)
            continue;
        // A second match makes the answer ambiguous. With three players in the panels, the search
        // for the opponent meets two of them and gives null rather than the first.
        if (found != nullptr)
            return nullptr;
        found = panel;
    }
    return found;
}

// For the events that carry nothing but the room key: win, loss and match end.
void EmitKeyed(const char* event)
{
    OnlineSession::Emit(OT::Text(event), RoomKeyPayload::Current(), nullptr);
}
} // namespace

// --- MatchPlayerPanel ---------------------------------------------------------------------------

void MatchPlayerPanel::set_Player(PlayerInfo* value)
{
    Collector::StoreReference(&player, value);
}

void MatchPlayerPanel::Setup(PlayerInfo* info)
{
    // A null info still clears the player and restarts the count, but leaves the old picture and
    // flag. With no player, the panel is then passed over by FindRow and OnCountUpdate.
    set_Player(info);
    set_MonstersLeft(OnlineRoomState::GetMonsterCount());
    SetLabel(monstersLabel, std::to_string(get_MonstersLeft()));
    if (info != nullptr)
        Avatar::Show(this, info->id, info->country, avatar, flag);
}

void MatchPlayerPanel::OnMonsterKilled()
{
    // Stops at zero. MatchController reads the count right after this call to tell a further kill
    // from the win.
    set_MonstersLeft(std::max(get_MonstersLeft() - 1, 0));
    SetLabel(monstersLabel, std::to_string(get_MonstersLeft()));
}

void MatchPlayerPanel::SetMonsters(int32_t n)
{
    // The count replaces the old one instead of being subtracted from it, so a repeated or skipped
    // update leaves no lasting error.
    set_MonstersLeft(std::max(n, 0));
    SetLabel(monstersLabel, std::to_string(get_MonstersLeft()));
}

void MatchPlayerPanel::ShowQuickMessage(int32_t index)
{
    // The text comes from the index alone; PhraseText gives null for one out of range. Nothing
    // here closes the bubble again, that is left to the routine started last.
    OT::SetActive(bubble, true);
    SetLabel(bubbleLabel, QuickChatPanel::PhraseText(index));
    StartCoroutine(HideBubble());
}

Tarnix::IEnumerator* MatchPlayerPanel::HideBubble()
{
    // Only builds the routine, with this panel as its owner; it has to be handed to
    // StartCoroutine. CountSeconds and Countdown work the same way.
    return OnlineRoutine::New(this, OnlineRoutine::kHideBubble);
}

// --- RoomPlayerRow ------------------------------------------------------------------------------

void RoomPlayerRow::Setup(PlayerInfo* info)
{
    if (info == nullptr)
        return;
    SetLabel(nameLabel, info->name);
    // Both ids are tested for null first, so that a player without a socket id isn't shown as the
    // winner while no winner is stored. The row reads winnerSocketId just this once, so it must be
    // set up after the result is known.
    const bool winner = info->socketId != nullptr && OnlineRoomState::winnerSocketId != nullptr && info->socketId->Equals(OnlineRoomState::winnerSocketId);
    SetLabel(resultLabel, OT::Text(winner ? GameNames::kTextWinner : GameNames::kTextOtherPlayer));
    // Yellow for the winner, pink for the other player.
    if (TE::Object::op_Implicit(resultLabel))
        resultLabel->SetColor(winner ? TE::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f} : TE::Color{1.0f, 0.5294118f, 1.0f, 1.0f});
    Avatar::Show(this, info->id, info->country, avatar, flag);
}

// --- MatchHud -----------------------------------------------------------------------------------

void MatchHud::Start()
{
    // In the other modes the HUD does nothing by itself: no rows are shown and no seconds routine
    // is started.
    if (GameMode::IsMode3())
        Init();
}

void MatchHud::Init()
{
    OT::SetActive(rowContainer, true);
    Tarnix::List<PlayerInfo*>* players = OnlineRoomState::players;
    // Panels and players are paired by position. With two panels and one player, panel 0 is set up
    // and panel 1 is left alone.
    if (panels != nullptr)
        for (int32_t i = 0; i < panels->Count(); ++i)
        {
            MatchPlayerPanel* panel = (*panels)[i];
            // The panels past the room's players stay as they are.
            if (TE::Object::op_Implicit(panel) && players != nullptr && i < players->Count())
                panel->Setup((*players)[i]);
        }
    // Shows the current value at once, so that the label doesn't wait for the routine's first
    // step. The seconds are not reset here, and each call of Init starts one more counting
    // routine, so it is meant to run once per HUD.
    ShowSeconds();
    StartCoroutine(CountSeconds());
}

Tarnix::IEnumerator* MatchHud::CountSeconds()
{
    return OnlineRoutine::New(this, OnlineRoutine::kMatchSeconds);
}

void MatchHud::ShowSeconds()
{
    SetLabel(secondsLabel, std::to_string(seconds));
}

// --- MatchController ----------------------------------------------------------------------------

void MatchController::Awake()
{
    // The base class's part of the singleton runs before the links are taken.
    SingletonBase::Awake();
    BoardLinks& links = GetBoardLinks();
    // The callbacks capture nothing and look the controller up on each call. They may therefore
    // outlive this object: with no controller loaded, the kill is simply not counted. A later
    // Awake replaces all three.
    links.ownMonsterKilled = [] {
        if (MatchController* match = MatchController::FindLoaded())
            match->OnOwnMonsterKilled();
    };
    links.onlineGameOver = [] {
        // OnOwnGameOver stores the winner, so it has to run before the popup opens.
        if (MatchController* match = MatchController::FindLoaded())
            match->OnOwnGameOver();
        // Not tied to the controller: the defeat popup opens even when none was found.
        if (OnlineDefeatPopup* popup = OnlineDefeatPopup::FindLoaded())
            popup->Open();
    };
    // Only opens the popup. The winner and the win events belong to OnOwnMonsterKilled, when the
    // count reaches zero.
    links.onlineLevelCleared = [] {
        if (OnlineWinPopup* popup = OnlineWinPopup::FindLoaded())
            popup->Open();
    };
}

MatchPlayerPanel* MatchController::FindOwnRow()
{
    return FindRow(panels, true);
}

MatchPlayerPanel* MatchController::FindOpponentRow()
{
    return FindRow(panels, false);
}

void MatchController::OnOwnMonsterKilled()
{
    // Without exactly one own panel there is no count to go by, so neither a count nor a win is
    // sent.
    MatchPlayerPanel* own = FindOwnRow();
    if (own == nullptr)
        return;
    own->OnMonsterKilled();
    // With two monsters left, the first kill sends a count of 1 and returns; the second brings the
    // count to 0 and goes on to the win below.
    if (own->get_MonstersLeft() > 0)
    {
        auto* payload = NewRecord<CountPayload>();
        Collector::StoreReference(&payload->roomKey, OnlineRoomState::roomKey);
        payload->count = own->get_MonstersLeft();
        OnlineSession::Emit(OT::Text(GameNames::kEventCount), payload, nullptr);
        return;
    }
    // The winner is stored locally before the events go out, without waiting for an answer.
    Collector::StoreReference(&OnlineRoomState::winnerSocketId, OwnId());
    EmitKeyed(GameNames::kEventWin);
    EmitKeyed(GameNames::kEventMatchEnd);
}

void MatchController::OnOwnGameOver()
{
    // The opponent may be null, also when several other players are in the panels. The loss and
    // the match end are sent all the same; only the stored winner falls back to String::Empty().
    MatchPlayerPanel* opponent = FindOpponentRow();
    Collector::StoreReference(&OnlineRoomState::winnerSocketId, opponent && opponent->player ? opponent->player->socketId : String::Empty());
    EmitKeyed(GameNames::kEventLoss);
    EmitKeyed(GameNames::kEventMatchEnd);
}

void MatchController::OnOpponentWon(String* socketId)
{
    // An own win was already handled when it was sent, so news of it coming back must not open the
    // defeat popup.
    if (OT::SameText(socketId, OwnId()))
        return;
    Collector::StoreReference(&OnlineRoomState::winnerSocketId, socketId);
    if (OnlineDefeatPopup* popup = OnlineDefeatPopup::FindLoaded())
        popup->Open();
}

void MatchController::OnOpponentLost(String* socketId)
{
    // As in OnOpponentWon, the own result is skipped; an own loss coming back would otherwise make
    // this player the winner.
    if (OT::SameText(socketId, OwnId()))
        return;
    // One other player's loss is taken as this player's win, which holds for a match of two.
    Collector::StoreReference(&OnlineRoomState::winnerSocketId, OwnId());
    if (OnlineWinPopup* popup = OnlineWinPopup::FindLoaded())
        popup->Open();
}

void MatchController::OnCountUpdate(String* socketId, int32_t count)
{
    // An empty id is refused up front, so it can't be matched with a player whose own id is
    // missing.
    if (panels == nullptr || Tarnix::IsNullOrEmpty(socketId))
        return;
    // Searches by socket id rather than through FindOpponentRow, so it also works when several
    // other players have panels. The first panel that matches takes the count and ends the search.
    for (MatchPlayerPanel* panel : *panels)
        if (TE::Object::op_Implicit(panel) && panel->player != nullptr && OT::SameText(panel->player->socketId, socketId))
        {
            panel->SetMonsters(count);
            return;
        }
}

// --- quick messages -----------------------------------------------------------------------------

void QuickChatPanel::TypeInitializer()
{
    // The list is filled before it is stored, so Phrases is either null or complete. A phrase's
    // position in kQuickPhrases is its index, and QuickChatButton sends that index instead of the
    // text, so the order must agree on both ends of a match.
    auto* phrases = Tarnix::List<String*>::New();
    for (const char* phrase : GameNames::kQuickPhrases)
        phrases->Add(OT::Text(phrase));
    Collector::StoreReference(&Phrases, phrases);
}

String* QuickChatPanel::PhraseText(int32_t index)
{
    // This static method may be the first use of the class, and Phrases stays null until the type
    // initializer has run.
    StaticClass()->EnsureInitialized();
    // With 14 phrases, 0 and 13 are the ends of the range; -1 and 14 give null.
    if (Phrases == nullptr || index < 0 || index >= Phrases->Count())
        return nullptr;
    return (*Phrases)[index];
}

void QuickChatPanel::Show()
{
    // StartCooldown makes this non-zero, and the panel can't be opened again until it is back at
    // 0.
    if (cooldown != 0)
        return;
    OT::SetActive(panel, true);
    // Clears what the last countdown left in the label.
    SetLabel(countdownLabel, std::string());
}

void QuickChatPanel::Hide()
{
    OT::SetActive(panel, false);
}

void QuickChatPanel::StartCooldown()
{
    // The panel closes first, then the cool-down is set before the routine starts, so that a Show
    // right after this call is already refused. The label starts at 3.
    Hide();
    cooldown = kCooldownSeconds;
    SetLabel(countdownLabel, std::to_string(kCooldownSeconds));
    StartCoroutine(Countdown());
}

Tarnix::IEnumerator* QuickChatPanel::Countdown()
{
    return OnlineRoutine::New(this, OnlineRoutine::kQuickCountdown);
}

void QuickChatButton::OnClick()
{
    SoundShortcuts::PlayClick();
    // Starts the cool-down and closes the panel with every message sent from here.
    if (QuickChatPanel* quick = QuickChatPanel::FindLoaded())
        quick->StartCooldown();
    // The own bubble is shown directly, not when the message comes back. Neither a missing quick
    // chat panel nor a missing own row keeps the message below from being sent.
    if (MatchController* match = MatchController::FindLoaded())
        if (MatchPlayerPanel* own = match->FindOwnRow())
            own->ShowQuickMessage(index);
    auto* payload = NewRecord<QuickMessagePayload>();
    Collector::StoreReference(&payload->roomKey, OnlineRoomState::roomKey);
    payload->index = index;
    OnlineSession::Emit(OT::Text(GameNames::kEventQuickMessage), payload, nullptr);
}

void QuickChatToggle::OnClick()
{
    SoundShortcuts::PlayClick();
    QuickChatPanel* quick = QuickChatPanel::FindLoaded();
    if (quick == nullptr)
        return;
    // One class serves both the opening and the closing button; the flag set on the component
    // decides. Show may still refuse during the cool-down, while Hide works at any time.
    if (closes)
        quick->Hide();
    else
        quick->Show();
}

// --- stickers -----------------------------------------------------------------------------------

void StickerPicker::Populate()
{
    ChatPanel* chat = ChatPanel::FindLoaded();
    // Needs the chat panel loaded, since the stickers are its list. Cells are added without
    // removing earlier ones, so a second run on the same grid would double them.
    if (chat == nullptr || chat->stickers == nullptr || !TE::Object::op_Implicit(grid))
        return;
    // Taken once: stickers added during the loop get no cell, and a list that became shorter ends
    // the loop through the test inside.
    const int32_t count = chat->stickers->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // A cell's wake may change the panel or the picker: look again each turn.
        chat = ChatPanel::FindLoaded();
        if (chat == nullptr || chat->stickers == nullptr || i >= chat->stickers->Count() || !TE::Object::op_Implicit(grid))
            return;
        TE::Object* sticker = (*chat->stickers)[i];
        TE::GameObject* cell = Oxbel::OxbelTools::AddChild(grid->GetGameObject(), cellPrefab);
        StickerButton* button = TE::Object::op_Implicit(cell) ? cell->GetComponent<StickerButton>() : nullptr;
        // The numbers start at 1: three stickers get 1, 2 and 3. The number is sent as the
        // message's stickerIndex, and ChatLineRow passes it to FindSticker unchanged.
        if (TE::Object::op_Implicit(button))
            button->Setup(i + 1, sticker);
    }
    // Laid out once, after the last cell, and tested again because that cell may have changed the
    // grid.
    if (TE::Object::op_Implicit(grid))
        grid->Reposition();
}

void StickerPicker::Toggle()
{
    // The state is kept in the flag and not read from the panel, so the panel must be opened and
    // closed only through Toggle and Hide, or the next click does the wrong thing.
    if (shown)
    {
        Hide();
        return;
    }
    OT::SetActive(panel, true);
    shown = true;
}

void StickerPicker::Hide()
{
    // Also called by StickerButton after a choice. Clearing the flag here lets the next Toggle
    // open the picker again.
    OT::SetActive(panel, false);
    shown = false;
}

void StickerButton::Setup(int32_t stickerIndex, TE::Object* sticker)
{
    index = stickerIndex;
    // The list holds general engine objects, so the type is tested before the cast; anything that
    // isn't a Sprite empties the picture. The index is kept either way.
    if (TE::Object::op_Implicit(sprite))
        sprite->SetSprite2D(TypeTest::Is<TE::Sprite>(sticker) ? static_cast<TE::Sprite*>(sticker) : nullptr);
}

void StickerButton::OnClick()
{
    SoundShortcuts::PlayClick();
    // The picker closes as soon as a sticker is chosen, before the message is built.
    if (StickerPicker* picker = StickerPicker::FindLoaded())
        picker->Hide();
    AppData* profile = AppData::get_Current();
    auto* message = NewRecord<ChatMessage>();
    Collector::StoreReference(&message->senderId, profile->userId);
    Collector::StoreReference(&message->senderName, profile->userName);
    // A sticker message carries a text too, though ChatLineRow shows only the picture for this
    // kind.
    Collector::StoreReference(&message->text, OT::Text(GameNames::kStickerLineText));
    message->stickerIndex = index;
    message->kind = ChatMessage::kSticker;
    Collector::StoreReference(&message->country, profile->countryCode);
    // The line is only sent; nothing here adds it to the chat panel.
    OnlineSession::SendRecord(message);
    if (ChatPanel* chat = ChatPanel::FindLoaded())
        chat->StartSendCooldown();
}

void ChatPanelToggle::OnClick()
{
    SoundShortcuts::PlayClick();
    // The flag is a stored field of the component, so its set value decides the first click: from
    // false it opens the chat, from true it closes it.
    open = !open;
    ChatPanel* chat = ChatPanel::FindLoaded();
    if (chat == nullptr)
        return;
    if (open)
        chat->Open();
    else
        chat->Close();
}

// --- chat lines ---------------------------------------------------------------------------------

void ChatLineRow::Setup(ChatMessage* shown)
{
    if (shown == nullptr)
        return;
    // From here on the groups are only switched on and the colour is only set for own lines.
    // Nothing is undone, so a row is meant for one message and not for reuse with another.
    Collector::StoreReference(&message, shown);
    SetLabel(senderLabel, shown->senderName);
    // Own lines are told by user id, not by socket id. Other people's lines keep the colours they
    // came with.
    if (OT::SameText(shown->senderId, AppData::get_Current()->userId))
    {
        if (TE::Object::op_Implicit(background))
            background->SetColor(ownColor);
        if (TE::Object::op_Implicit(tinted))
            tinted->SetColor(ownColor);
    }
    switch (shown->kind)
    {
    case ChatMessage::kText:
        // The order matters: the group is shown and the text set before the label's height is
        // read. A label 40 high gives a background of 40 + 50 = 90.
        OT::SetActive(textGroup, true);
        SetLabel(textLabel, shown->text);
        if (TE::Object::op_Implicit(background) && TE::Object::op_Implicit(textLabel))
            background->SetDimensions(kWidth, textLabel->GetHeight() + kTextPadding);
        break;
    case ChatMessage::kSticker:
    {
        OT::SetActive(stickerGroup, true);
        if (TE::Object::op_Implicit(stickerSprite))
        {
            // Showing the object may run script code, so the sprite is tested again before it is
            // used.
            stickerSprite->GetGameObject()->SetActive(true);
            ChatPanel* chat = ChatPanel::FindLoaded();
            // With no chat panel loaded there is no sticker to find, and the picture is emptied
            // while the line stays.
            TE::Object* sticker = chat ? chat->FindSticker(shown->stickerIndex) : nullptr;
            if (TE::Object::op_Implicit(stickerSprite))
                stickerSprite->SetSprite2D(TypeTest::Is<TE::Sprite>(sticker) ? static_cast<TE::Sprite*>(sticker) : nullptr);
        }
        // A fixed height, since there is no text to measure.
        if (TE::Object::op_Implicit(background))
            background->SetDimensions(kWidth, kStickerHeight);
        break;
    }
    // Only shows the group; neither the message's text nor the background's size is touched.
    case ChatMessage::kNotice:
        OT::SetActive(noticeGroup, true);
        break;
    // An unknown kind still shows its sender, picture and flag, but none of the groups.
    default:
        break;
    }
    Avatar::Show(this, shown->senderId, shown->country, picture, flag);
}

// --- invitations --------------------------------------------------------------------------------

void InviteRow::Setup(PlayerInfo* shown)
{
    if (shown == nullptr)
        return;
    Collector::StoreReference(&user, shown);
    SetLabel(nameLabel, shown->name);
    // Hides the button for somebody already invited, also when the row is built anew. The null
    // test comes first, so Contains is never asked for a null id.
    OT::SetActive(inviteButton, shown->id == nullptr || !OnlineRoomState::GetInvited()->Contains(shown->id));
    Avatar::Show(this, shown->id, shown->country, picture, flag);
}

void InviteRow::OnInviteClick()
{
    SoundShortcuts::PlayClick();
    // Asked again at the click, because the same user may have been invited through another row
    // since Setup.
    if (user == nullptr || Tarnix::IsNullOrEmpty(user->id) || OnlineRoomState::GetInvited()->Contains(user->id))
        return;
    String* code = OnlineRoomState::GetRoomCode();
    // Without a room there is no code to send. The player gets a popup that leads to the online
    // menu, and the user isn't marked as invited, so a later click can still invite them.
    if (Tarnix::IsNullOrEmpty(code))
    {
        if (MessagePopup* popup = MessagePopup::FindLoaded())
        {
            // The method is looked up by name and parameter count, so both must match the entry
            // for LoadOnlineMenu in RegisterMatchWidgets.
            auto* confirm = static_cast<Callback*>(Tarnix::Delegate::Create(
                Callback::StaticClass(), this, StaticClass()->FindOwnMethod("LoadOnlineMenu", 0)));
            popup->Show(String::Empty(), OT::Text(GameNames::kMessageInviteNeedsRoom), confirm, nullptr);
            // Tested again, since Show runs the popup's own code in between.
            if (TE::Object::op_Implicit(popup))
                popup->SingleButton();
        }
        return;
    }
    // Marked before the event is sent, and not taken back afterwards, so a second click can't send
    // a second invitation.
    OnlineRoomState::GetInvited()->Add(user->id);
    OT::SetActive(inviteButton, false);
    auto* payload = NewRecord<InvitePayload>();
    // The code goes between the first two fixed pieces and the name between the last two. A user
    // without a name leaves an empty place there.
    const std::string text =
        std::string(GameNames::kInviteBeforeCode) + Tarnix::Utf8Of(code) + GameNames::kInviteBeforeName + (user->name ? Tarnix::Utf8Of(user->name) : std::string()) +
        GameNames::kInviteAfterName;
    Collector::StoreReference(&payload->text, OT::Text(text));
    // The invitation carries the invited user's socket id, while the user id above only keeps
    // track of who was asked.
    Collector::StoreReference(&payload->socketId, user->socketId);
    OnlineSession::Emit(OT::Text(GameNames::kEventInvite), payload, nullptr);
}

void InviteRow::LoadOnlineMenu()
{
    LoadOnlineMenuScene();
}

// --- OnlineOnlyObject ---------------------------------------------------------------------------

void OnlineOnlyObject::Start()
{
    // Sets the target both ways, on in mode 3 and off in the others. It is decided once, at Start,
    // and doesn't follow a later change of mode.
    OT::SetActive(target, GameMode::IsMode3());
}

void RegisterMatchWidgets(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    // For fields filled while the game runs, such as the player or the cool-down. They are kept
    // out of the serialized data; fields without it are set on the component.
    constexpr auto kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<MatchPlayerPanel>(game, kNamespace, "MatchPlayerPanel")
        .Field("avatar", &MatchPlayerPanel::avatar)
        .Field("flag", &MatchPlayerPanel::flag)
        .Field("monstersLabel", &MatchPlayerPanel::monstersLabel)
        .Field("bubble", &MatchPlayerPanel::bubble)
        .Field("bubbleLabel", &MatchPlayerPanel::bubbleLabel)
        .Field("player", &MatchPlayerPanel::player, kRunTime)
        .Field("monstersLeft", &MatchPlayerPanel::monstersLeft, kRunTime)
        .Method("Setup", &MatchPlayerPanel::Setup)
        .Method("OnMonsterKilled", &MatchPlayerPanel::OnMonsterKilled)
        .Method("SetMonsters", &MatchPlayerPanel::SetMonsters)
        .Method("ShowQuickMessage", &MatchPlayerPanel::ShowQuickMessage)
        .Method("HideBubble", &MatchPlayerPanel::HideBubble)
        .Method("get_Player", &MatchPlayerPanel::get_Player, RH::kAccessor)
        .Method("set_Player", &MatchPlayerPanel::set_Player, RH::kAccessor)
        .Method("get_MonstersLeft", &MatchPlayerPanel::get_MonstersLeft, RH::kAccessor)
        .Method("set_MonstersLeft", &MatchPlayerPanel::set_MonstersLeft, RH::kAccessor);
    // Called for its effect, the result is unused: the list's class is asked for once its element
    // class is registered and before MatchHud and MatchController declare fields of that type.
    Tarnix::List<MatchPlayerPanel*>::StaticClass();
    ClassBuilder<RoomPlayerRow>(game, kNamespace, "RoomPlayerRow")
        .Field("avatar", &RoomPlayerRow::avatar)
        .Field("flag", &RoomPlayerRow::flag)
        .Field("nameLabel", &RoomPlayerRow::nameLabel)
        .Field("resultLabel", &RoomPlayerRow::resultLabel)
        .Method("Setup", &RoomPlayerRow::Setup);
    Tarnix::List<RoomPlayerRow*>::StaticClass();
    ClassBuilder<MatchHud>(game, kNamespace, "MatchHud")
        .Field("rowContainer", &MatchHud::rowContainer)
        .Field("panels", &MatchHud::panels)
        .Field("secondsLabel", &MatchHud::secondsLabel)
        .Field("seconds", &MatchHud::seconds, kRunTime)
        .Method("Start", &MatchHud::Start, MethodAttributes::Private)
        .Method("Init", &MatchHud::Init)
        .Method("CountSeconds", &MatchHud::CountSeconds);
    // The singletons' builders get a name because RegisterSingletonStatics needs the same builder
    // after the class's own members.
    ClassBuilder<MatchController> match(game, kNamespace, "MatchController");
    match.Field("panels", &MatchController::panels)
        .Method("Awake", &MatchController::Awake, RH::kOverride)
        .Method("FindOwnRow", &MatchController::FindOwnRow)
        .Method("FindOpponentRow", &MatchController::FindOpponentRow)
        .Method("OnOwnMonsterKilled", &MatchController::OnOwnMonsterKilled)
        .Method("OnOwnGameOver", &MatchController::OnOwnGameOver)
        .Method("OnOpponentWon", &MatchController::OnOpponentWon)
        .Method("OnOpponentLost", &MatchController::OnOpponentLost)
        .Method("OnCountUpdate", &MatchController::OnCountUpdate);
    RegisterSingletonStatics<MatchController>(match);
    ClassBuilder<QuickChatPanel> quick(game, kNamespace, "QuickChatPanel");
    // The TypeInitializer entry ties the filling of Phrases to the class, which PhraseText relies
    // on when it calls EnsureInitialized.
    quick.Field("panel", &QuickChatPanel::panel)
        .Field("countdownLabel", &QuickChatPanel::countdownLabel)
        .Field("cooldown", &QuickChatPanel::cooldown, kRunTime)
        .StaticField("Phrases", &QuickChatPanel::Phrases)
        .TypeInitializer<&QuickChatPanel::TypeInitializer>()
        .Method("Show", &QuickChatPanel::Show)
        .Method("Hide", &QuickChatPanel::Hide)
        .Method("StartCooldown", &QuickChatPanel::StartCooldown)
        .Method("Countdown", &QuickChatPanel::Countdown)
        .Method("PhraseText", &QuickChatPanel::PhraseText);
    RegisterSingletonStatics<QuickChatPanel>(quick);
    ClassBuilder<QuickChatButton>(game, kNamespace, "QuickChatButton").Field("index", &QuickChatButton::index).Method("OnClick", &QuickChatButton::OnClick);
    ClassBuilder<QuickChatToggle>(game, kNamespace, "QuickChatToggle").Field("closes", &QuickChatToggle::closes).Method("OnClick", &QuickChatToggle::OnClick);
    ClassBuilder<StickerPicker> picker(game, kNamespace, "StickerPicker");
    picker.Field("panel", &StickerPicker::panel)
        .Field("shown", &StickerPicker::shown, kRunTime)
        .Field("grid", &StickerPicker::grid)
        .Field("cellPrefab", &StickerPicker::cellPrefab)
        .Method("Populate", &StickerPicker::Populate)
        .Method("Toggle", &StickerPicker::Toggle)
        .Method("Hide", &StickerPicker::Hide);
    RegisterSingletonStatics<StickerPicker>(picker);
    ClassBuilder<StickerButton>(game, kNamespace, "StickerButton")
        .Field("index", &StickerButton::index)
        .Field("sprite", &StickerButton::sprite)
        .Method("Setup", &StickerButton::Setup)
        .Method("OnClick", &StickerButton::OnClick);
    ClassBuilder<ChatPanelToggle>(game, kNamespace, "ChatPanelToggle").Field("open", &ChatPanelToggle::open).Method("OnClick", &ChatPanelToggle::OnClick);
    ClassBuilder<ChatLineRow>(game, kNamespace, "ChatLineRow")
        .Field("background", &ChatLineRow::background)
        .Field("tinted", &ChatLineRow::tinted)
        .Field("ownColor", &ChatLineRow::ownColor)
        .Field("senderLabel", &ChatLineRow::senderLabel)
        .Field("textGroup", &ChatLineRow::textGroup)
        .Field("textLabel", &ChatLineRow::textLabel)
        .Field("stickerGroup", &ChatLineRow::stickerGroup)
        .Field("stickerSprite", &ChatLineRow::stickerSprite)
        .Field("noticeGroup", &ChatLineRow::noticeGroup)
        .Field("picture", &ChatLineRow::picture)
        .Field("flag", &ChatLineRow::flag)
        .Field("message", &ChatLineRow::message, kRunTime)
        .Method("Setup", &ChatLineRow::Setup);
    // LoadOnlineMenu is listed although no code here calls it directly: OnInviteClick finds it
    // through this entry.
    ClassBuilder<InviteRow>(game, kNamespace, "InviteRow")
        .Field("nameLabel", &InviteRow::nameLabel)
        .Field("picture", &InviteRow::picture)
        .Field("flag", &InviteRow::flag)
        .Field("inviteButton", &InviteRow::inviteButton)
        .Field("user", &InviteRow::user, kRunTime)
        .Method("Setup", &InviteRow::Setup)
        .Method("OnInviteClick", &InviteRow::OnInviteClick)
        .Method("LoadOnlineMenu", &InviteRow::LoadOnlineMenu, MethodAttributes::Private);
    ClassBuilder<OnlineOnlyObject>(game, kNamespace, "OnlineOnlyObject")
        .Field("target", &OnlineOnlyObject::target)
        .Method("Start", &OnlineOnlyObject::Start, MethodAttributes::Private);
}
} // namespace Game
