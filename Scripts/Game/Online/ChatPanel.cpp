/*
 * Runs two online panels: the public chat, and a popup listing users to invite. Opening the chat
 * binds its two handlers and requests the history until one has arrived; past and new lines then
 * reach the handlers, which add rows and lay the table out again. The popup requests its users
 * when it opens, and the reply is parsed and checked for emptiness before the rows are made.
 * Callback methods are found by their registered names, so the registration at the end is part of
 * the control flow. Waits are coroutines built by OnlineRoutine.
 */
#include "Scripts/Game/Online/ChatPanel.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/MatchWidgets.h"
#include "Scripts/Game/Online/OnlineRecords.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Online/OnlineRoutines.h"
#include "Scripts/Game/Online/OnlineScreenTools.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Online/RoomScreens.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/JsonHelper.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
namespace OT = OnlineTools;
using Tarnix::Collector;
using Tarnix::String;

namespace
{
// Finds the method by name and parameter count in the target's class and wraps it in a delegate of
// type D. The compiler checks neither the name nor its fit with D, so a renamed handler must
// change at the Bound call and in RegisterChatPanel together.
template<class D>
D* Bound(Tarnix::Object* target, const char* method, int parameters)
{
    return static_cast<D*>(Tarnix::Delegate::Create(D::StaticClass(), target, target->GetClass()->FindOwnMethod(method, parameters)));
}

// A null or destroyed tween is skipped, so callers can pass their fields unchecked.
void Play(Oxbel::UITweener* tween, bool forward)
{
    if (!TE::Object::op_Implicit(tween))
        return;
    if (forward)
        tween->PlayForward();
    else
        tween->PlayReverse();
}
} // namespace

// --- ChatPanel ----------------------------------------------------------------------------------

void ChatPanel::Open()
{
    // Switched on before the tweens play, as components of an inactive object get no updates.
    if (TE::Object::op_Implicit(slideTween))
        slideTween->GetGameObject()->SetActive(true);
    Play(slideTween, true);
    Play(fadeTween, true);
    // Each opening replaces the delegates of the one before. The 1 is the handler's parameter
    // count and is part of the lookup.
    Collector::StoreReference(&historyHandler, Bound<HistoryHandler>(this, "OnChatHistory", 1));
    Collector::StoreReference(&messageHandler, Bound<MessageHandler>(this, "OnChatMessage", 1));
    // The flag is set by OnChatHistory, not here, so a panel reopened before any history came asks
    // again.
    if (!historyLoaded)
        OnlineSession::RequestList();
    // Read once, so that exactly one of the login prompt and the input area is meant to show.
    const bool signedIn = OT::SignedIn();
    OT::SetActive(loginPrompt, !signedIn);
    OT::SetActive(inputArea, signedIn);
}

// Plays the opening backwards and leaves the switching off to a coroutine, so that the tweens have
// time to run. The handlers and historyLoaded stay as they are, so the next Open keeps the rows
// and does not ask for the history again.
void ChatPanel::Close()
{
    Play(slideTween, false);
    Play(fadeTween, false);
    StartCoroutine(DeactivateAfterClose());
}

void ChatPanel::CloseClicked()
{
    SoundShortcuts::PlayClick();
    Close();
}

void ChatPanel::CloseSilently()
{
    Close();
}

// The content is hidden before the coroutine starts, so it stays out of sight while the connection
// is being checked.
void ChatPanel::CheckConnection()
{
    OT::SetActive(onlineContent, false);
    StartCoroutine(ShowIfConnected());
}

// Sends the typed line, empties the input and starts the cool-down. Without a player id, an input
// or a text it returns after the click sound, with no cool-down. No row is added here: rows are
// made by OnChatHistory and OnChatMessage.
void ChatPanel::SendMessage()
{
    SoundShortcuts::PlayClick();
    AppData* profile = AppData::get_Current();
    if (profile->userId == nullptr || profile->userId->GetLength() == 0 || !TE::Object::op_Implicit(messageInput))
        return;
    String* text = messageInput->GetValue();
    if (text == nullptr || text->GetLength() == 0)
        return;
    auto* message = NewRecord<ChatMessage>();
    Collector::StoreReference(&message->senderId, profile->userId);
    Collector::StoreReference(&message->senderName, profile->userName);
    Collector::StoreReference(&message->text, text);
    // A text line names no sticker, hence -1 together with kText.
    message->stickerIndex = -1;
    message->kind = ChatMessage::kText;
    Collector::StoreReference(&message->country, profile->countryCode);
    OnlineSession::SendRecord(message);
    // Tested again because the send has run code outside this class since the first test. The
    // message already holds the text, so the input can be emptied.
    if (TE::Object::op_Implicit(messageInput))
        messageInput->SetValue(String::Empty());
    StartSendCooldown();
}

// Hides the button and its icon at once, so no second press can come through them before the
// coroutine has waited. It is a method of its own, registered by name, so that other senders can
// share the wait.
void ChatPanel::StartSendCooldown()
{
    OT::SetActive(sendButton, false);
    OT::SetActive(sendIcon, false);
    StartCoroutine(SendCooldown());
}

void ChatPanel::OpenStickers()
{
    SoundShortcuts::PlayClick();
    if (StickerPicker* picker = StickerPicker::FindLoaded())
        picker->Toggle();
}

// The panel does not change here; OnLoggedIn swaps the prompt for the input area when the login
// calls back.
void ChatPanel::LoginClicked()
{
    SoundShortcuts::PlayClick();
    FacebookManager::GetInstance()->LogIn(Bound<FacebookManager::Callback>(this, "OnLoggedIn", 0));
}

void ChatPanel::OnLoggedIn()
{
    OT::SetActive(loginPrompt, false);
    OT::SetActive(inputArea, true);
    AppData::SendProfile();
}

TE::Object* ChatPanel::FindSticker(int32_t index)
{
    if (stickers == nullptr)
        return nullptr;
    // Matched by name, not by place in the list: index 7 looks for the prefix followed by 7,
    // wherever that sticker stands.
    const std::string name = GameNames::kStickerPrefix + std::to_string(index);
    for (TE::Object* sticker : *stickers)
        if (TE::Object::op_Implicit(sticker) && Tarnix::Utf8Of(sticker->GetName()) == name)
            return sticker;
    return nullptr;
}

// Makes one row under the table but does not lay the table out, so a caller adding many rows can
// do that once at the end. A prefab without a ChatLineRow still leaves its child in the table, not
// set up.
void ChatPanel::AddRow(ChatMessage* message)
{
    if (!TE::Object::op_Implicit(messageTable))
        return;
    TE::GameObject* child = Oxbel::OxbelTools::AddChild(messageTable->GetGameObject(), messageRowPrefab);
    ChatLineRow* row = TE::Object::op_Implicit(child) ? child->GetComponent<ChatLineRow>() : nullptr;
    if (TE::Object::op_Implicit(row))
        row->Setup(message);
}

void ChatPanel::OnChatHistory(ChatHistory* history)
{
    // Returning before historyLoaded is set lets the next Open ask again.
    if (history == nullptr || history->messages == nullptr)
        return;
    // Rows are added last message first: a reply of A, B, C gives rows C, B, A. The loop below
    // also walks this private copy, not the reply's own list.
    auto* reversed = Tarnix::List<ChatMessage*>::New();
    for (int32_t i = history->messages->Count() - 1; i >= 0; --i)
        reversed->Add((*history->messages)[i]);
    historyLoaded = true;
    for (ChatMessage* message : *reversed)
    {
        // A row's wake may destroy the panel: look again each turn.
        if (!TE::Object::op_Implicit(this))
            return;
        AddRow(message);
    }
    // The test in the loop comes before each row, so the last row's effects are caught here.
    if (!TE::Object::op_Implicit(this) || !TE::Object::op_Implicit(messageTable))
        return;
    messageTable->Reposition();
    // The scroll view is looked for on the table's direct parent; with another object in between,
    // the scroll step is skipped.
    TE::Transform* parent = messageTable->GetTransform()->GetParent();
    Oxbel::UIScrollView* scroll = TE::Object::op_Implicit(parent) ? parent->GetComponent<Oxbel::UIScrollView>() : nullptr;
    if (TE::Object::op_Implicit(scroll))
        scroll->WheelScroll(kHistoryScroll);
}

void ChatPanel::OnChatMessage(ChatMessage* message)
{
    AddRow(message);
    if (TE::Object::op_Implicit(this) && TE::Object::op_Implicit(messageTable))
        messageTable->Reposition();
}

// This and the next two methods hold no steps themselves: each gives OnlineRoutine the panel and
// the kind of routine to run.
Tarnix::IEnumerator* ChatPanel::ShowIfConnected()
{
    return OnlineRoutine::New(this, OnlineRoutine::kShowIfConnected);
}

Tarnix::IEnumerator* ChatPanel::DeactivateAfterClose()
{
    return OnlineRoutine::New(this, OnlineRoutine::kDeactivateAfterClose);
}

Tarnix::IEnumerator* ChatPanel::SendCooldown()
{
    return OnlineRoutine::New(this, OnlineRoutine::kSendCooldown);
}

// --- OnlineUsersPopup ---------------------------------------------------------------------------

void OnlineUsersPopup::Open()
{
    if (TE::Object::op_Implicit(popup))
        popup->Open();
    RequestUsers();
    SoundShortcuts::PlayCueC();
}

void OnlineUsersPopup::RequestUsers()
{
    // Set by Fill, so after an empty or failed reply the next Open sends the request again.
    if (loaded)
        return;
    auto* request = NewRecord<UserListRequest>();
    Collector::StoreReference(&request->userId, AppData::get_Current()->userId);
    OnlineSession::Emit(OT::Text(GameNames::kEventUserList), request, OnlineReplies::To("Users"));
}

void OnlineUsersPopup::OnUsersReply(OnlineReply* reply)
{
    if (reply == nullptr)
        return;
    UserListReply* users = JsonHelper::FromJson<UserListReply>(reply->json);
    // The reply goes to the popup loaded now, which need not be this one; with none loaded it is
    // dropped.
    if (OnlineUsersPopup* shown = OnlineUsersPopup::FindLoaded())
        shown->ShowUsers(users);
}

void OnlineUsersPopup::ShowUsers(UserListReply* reply)
{
    // An empty list leaves the loading indicator on and loaded false.
    if (reply == nullptr || reply->users == nullptr || reply->users->Count() == 0)
        return;
    Fill(reply->users);
}

void OnlineUsersPopup::Fill(Tarnix::List<PlayerInfo*>* users)
{
    loaded = true;
    OT::SetActive(loadingIndicator, false);
    if (!TE::Object::op_Implicit(grid))
        return;
    const int32_t count = users->Count();
    // Both limits matter: users added meanwhile are not shown, and a list cut from 5 to 3 ends the
    // loop at i = 3 instead of reading past its end.
    for (int32_t i = 0; i < count && i < users->Count(); ++i)
    {
        // A row's wake may change the popup: look again each turn.
        if (!TE::Object::op_Implicit(this) || !TE::Object::op_Implicit(grid))
            return;
        TE::GameObject* child = Oxbel::OxbelTools::AddChild(grid->GetGameObject(), rowPrefab);
        InviteRow* row = TE::Object::op_Implicit(child) ? child->GetComponent<InviteRow>() : nullptr;
        if (TE::Object::op_Implicit(row))
            row->Setup((*users)[i]);
    }
    if (TE::Object::op_Implicit(this) && TE::Object::op_Implicit(grid))
        grid->Reposition();
}

void OnlineUsersPopup::Close()
{
    SoundShortcuts::PlayClick();
    if (TE::Object::op_Implicit(popup))
        popup->Close();
}

// Shares at once when signed in; otherwise the share waits for OnLoggedInForInvite.
void OnlineUsersPopup::Invite()
{
    SoundShortcuts::PlayClick();
    if (OT::SignedIn())
        Share();
    else
        FacebookManager::GetInstance()->LogIn(Bound<FacebookManager::Callback>(this, "OnLoggedInForInvite", 0));
}

void OnlineUsersPopup::OnLoggedInForInvite()
{
    AppData::SendProfile();
    Share();
}

void OnlineUsersPopup::Share()
{
    // Nothing is left to do after the share, so NoOp serves as the callback.
    FacebookManager::GetInstance()->FeedShare(OT::Text(GameNames::kInvitationShare), Bound<FacebookManager::Callback>(this, "NoOp", 0));
}

void RegisterChatPanel(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    // For state made while running: such fields are kept out of the serialised data, unlike the
    // object references set up in the scene.
    constexpr auto kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // Called for its effect alone: the list class is requested before the stickers field of that
    // type is registered.
    Tarnix::List<TE::Object*>::StaticClass();
    ClassBuilder<ChatPanel> chat(game, kNamespace, "ChatPanel");
    chat.Field("slideTween", &ChatPanel::slideTween)
        .Field("fadeTween", &ChatPanel::fadeTween)
        .Field("sendButton", &ChatPanel::sendButton)
        .Field("sendIcon", &ChatPanel::sendIcon)
        .Field("loginPrompt", &ChatPanel::loginPrompt)
        .Field("inputArea", &ChatPanel::inputArea)
        .Field("onlineContent", &ChatPanel::onlineContent)
        .Field("messageInput", &ChatPanel::messageInput)
        .Field("messageTable", &ChatPanel::messageTable)
        .Field("messageRowPrefab", &ChatPanel::messageRowPrefab)
        .Field("stickers", &ChatPanel::stickers)
        .Field("historyHandler", &ChatPanel::historyHandler, kRunTime)
        .Field("messageHandler", &ChatPanel::messageHandler, kRunTime)
        .Field("historyLoaded", &ChatPanel::historyLoaded, kRunTime)
        .Method("Open", &ChatPanel::Open)
        .Method("Close", &ChatPanel::Close)
        .Method("CloseClicked", &ChatPanel::CloseClicked)
        .Method("CloseSilently", &ChatPanel::CloseSilently)
        .Method("CheckConnection", &ChatPanel::CheckConnection)
        .Method("SendMessage", &ChatPanel::SendMessage)
        .Method("StartSendCooldown", &ChatPanel::StartSendCooldown)
        .Method("OpenStickers", &ChatPanel::OpenStickers)
        .Method("LoginClicked", &ChatPanel::LoginClicked)
        .Method("OnLoggedIn", &ChatPanel::OnLoggedIn)
        .Method("FindSticker", &ChatPanel::FindSticker)
        .Method("OnChatHistory", &ChatPanel::OnChatHistory)
        .Method("OnChatMessage", &ChatPanel::OnChatMessage)
        .Method("ShowIfConnected", &ChatPanel::ShowIfConnected)
        .Method("DeactivateAfterClose", &ChatPanel::DeactivateAfterClose)
        .Method("SendCooldown", &ChatPanel::SendCooldown);
    RegisterSingletonStatics<ChatPanel>(chat);
    // The private methods below are registered too, since Bound must find OnLoggedInForInvite and
    // NoOp by name.
    ClassBuilder<OnlineUsersPopup> users(game, kNamespace, "OnlineUsersPopup");
    users.Field("popup", &OnlineUsersPopup::popup)
        .Field("loadingIndicator", &OnlineUsersPopup::loadingIndicator)
        .Field("rowPrefab", &OnlineUsersPopup::rowPrefab)
        .Field("grid", &OnlineUsersPopup::grid)
        .Field("loaded", &OnlineUsersPopup::loaded, kRunTime)
        .Method("Open", &OnlineUsersPopup::Open)
        .Method("RequestUsers", &OnlineUsersPopup::RequestUsers)
        .Method("OnUsersReply", &OnlineUsersPopup::OnUsersReply)
        .Method("ShowUsers", &OnlineUsersPopup::ShowUsers)
        .Method("Fill", &OnlineUsersPopup::Fill)
        .Method("Close", &OnlineUsersPopup::Close)
        .Method("Invite", &OnlineUsersPopup::Invite)
        .Method("OnLoggedInForInvite", &OnlineUsersPopup::OnLoggedInForInvite, MethodAttributes::Private)
        .Method("Share", &OnlineUsersPopup::Share, MethodAttributes::Private)
        .Method("NoOp", &OnlineUsersPopup::NoOp, MethodAttributes::Private);
    RegisterSingletonStatics<OnlineUsersPopup>(users);
}
} // namespace Game
