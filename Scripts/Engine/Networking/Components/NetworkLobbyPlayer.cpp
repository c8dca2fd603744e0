#include "Scripts/Engine/Networking/Components/NetworkLobbyPlayer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Components/LobbyTexts.h"
#include "Scripts/Engine/Networking/Components/NetworkLobbyManager.h"
#include "Scripts/Engine/Networking/Components/PanelWidgets.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
Tarnix::String* Text(const char* text)
{
    return Tarnix::String::New(text);
}

Tarnix::String* Bracketed(const char* lead, const std::string& value)
{
    std::string text = lead;
    text += value;
    text += LobbyTexts::kLabelEnd;
    return Tarnix::String::New(text.c_str());
}
} // namespace

void NetworkLobbyPlayer::Ctor()
{
    showPlayerPanel = true;
}

NetworkLobbyManager* NetworkLobbyPlayer::FindLobbyManager()
{
    NetworkManager* current = NetworkManager::GetCurrent();
    if (current == nullptr || !NetworkLobbyManager::StaticClass()->IsAssignableFrom(current->GetClass()))
        return nullptr;
    return static_cast<NetworkLobbyManager*>(current);
}

void NetworkLobbyPlayer::Start()
{
    Object::DontDestroyOnLoad(GetGameObject());
}

void NetworkLobbyPlayer::OnEnable()
{
    if (sceneLoadedHandler == nullptr)
        Tarnix::Collector::Store(&sceneLoadedHandler, static_cast<SceneManagement::SceneLoadedHandler*>(Tarnix::Delegate::Create(
                                                          SceneManagement::SceneLoadedHandler::StaticClass(), this, StaticClass()->FindOwnMethod("HandleSceneLoaded", 2))));
    SceneManagement::SceneManager::AddSceneLoaded(sceneLoadedHandler);
}

void NetworkLobbyPlayer::OnDisable()
{
    if (sceneLoadedHandler != nullptr)
        SceneManagement::SceneManager::RemoveSceneLoaded(sceneLoadedHandler);
}

void NetworkLobbyPlayer::OnClientStarted()
{
    NetworkLobbyManager* manager = FindLobbyManager();
    if (manager == nullptr)
    {
        Debug::LogError(Text(LobbyTexts::kNoLobbyManager));
        return;
    }
    // A seat the array does not hold (its length is fixed at the start) is not taken.
    if (manager->seats == nullptr || seatIndex >= manager->seats->GetLength())
        return;
    Tarnix::Collector::StoreReference(&(*manager->seats)[seatIndex], this);
    isReadyToStart = false;
    OnEnteredLobby();
}

bool NetworkLobbyPlayer::WriteState(PackedIntWriter* writer, bool /*initial*/)
{
    writer->WritePackedUInt32(1);
    writer->WriteByte(seatIndex);
    writer->WriteBool(isReadyToStart);
    return true;
}

void NetworkLobbyPlayer::ReadState(PackedIntReader* reader, bool /*initial*/)
{
    if (reader->ReadPackedUInt32() == 0)
        return;
    seatIndex = reader->ReadByte();
    isReadyToStart = reader->ReadBool();
}

void NetworkLobbyPlayer::SendReady(bool ready)
{
    NetworkLobbyManager* manager = FindLobbyManager();
    if (manager == nullptr || manager->clientPeer == nullptr)
        return;
    LobbyReadyMessage* body = WireObjects::NewOf<LobbyReadyMessage>();
    body->slot = static_cast<uint8_t>(GetPlayerNumber());
    body->isReady = ready;
    manager->clientPeer->Transmit(NetMessageKind::LobbyReadyFlag, body);
}

void NetworkLobbyPlayer::ReportReady()
{
    TRELM_NETLOG_DEBUG(LobbyTexts::kReportReady);
    SendReady(true);
}

void NetworkLobbyPlayer::ReportNotReady()
{
    TRELM_NETLOG_DEBUG(LobbyTexts::kReportNotReady);
    SendReady(false);
}

void NetworkLobbyPlayer::ReportSceneLoaded()
{
    TRELM_NETLOG_DEBUG(LobbyTexts::kReportSceneLoaded);
    NetworkLobbyManager* manager = FindLobbyManager();
    if (manager == nullptr || manager->clientPeer == nullptr)
        return;
    NumberMessage* body = WireObjects::NewOf<NumberMessage>();
    body->Ctor(GetPlayerNumber());
    manager->clientPeer->Transmit(NetMessageKind::LobbySceneReady, body);
}

void NetworkLobbyPlayer::LeaveLobby()
{
    if (!GetIsOwnPlayer() || isReadyToStart)
        return;
    TRELM_NETLOG_DEBUG(LobbyTexts::kLeaveLobby);
    ClientWorld::ReleasePlayer(GetPlayerNumber());
}

void NetworkLobbyPlayer::HandleSceneLoaded(SceneManagement::Scene scene, SceneManagement::LoadSceneMode /*mode*/)
{
    OnSceneLoaded(scene.GetName());
}

void NetworkLobbyPlayer::OnSceneLoaded(Tarnix::String* sceneName)
{
    NetworkLobbyManager* manager = FindLobbyManager();
    if (manager != nullptr && manager->lobbySceneName != nullptr && manager->lobbySceneName->Equals(sceneName))
        return;
    if (GetIsOwnPlayer())
        ReportSceneLoaded();
}

void NetworkLobbyPlayer::OnGUI()
{
    if (!showPlayerPanel)
        return;
    NetworkLobbyManager* manager = FindLobbyManager();
    if (manager != nullptr && (!manager->showLobbyWindow || !manager->InLobbyScene()))
        return;
    Rect row{kPanelX + kPanelStep * seatIndex, kPanelY, kPanelWidth, kRowHeight};
    if (!GetIsOwnPlayer())
    {
        PanelWidgets::Label(row, Bracketed(LobbyTexts::kPlayerLabel, std::to_string(GetObjectId().GetRawValue())));
        row.y += kRowStep;
        PanelWidgets::Label(row, Bracketed(LobbyTexts::kReadyLabel, isReadyToStart ? "True" : "False"));
        return;
    }
    PanelWidgets::Label(row, Text(isReadyToStart ? LobbyTexts::kOwnReady : LobbyTexts::kOwnNotReady));
    row.y += kRowStep;
    if (isReadyToStart)
    {
        if (PanelWidgets::Button(row, Text(LobbyTexts::kStopButton)))
            ReportNotReady();
        return;
    }
    if (PanelWidgets::Button(row, Text(LobbyTexts::kStartButton)))
        ReportReady();
    row.y += kRowStep;
    if (PanelWidgets::Button(row, Text(LobbyTexts::kRemoveButton)))
        ClientWorld::ReleasePlayer(GetPlayerNumber());
}

void RegisterNetworkLobbyPlayer(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetworkLobbyPlayer S;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkLobbyPlayer")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("showPlayerPanel", &S::showPlayerPanel, FieldAttributes::Public)
        .Field("seatIndex", &S::seatIndex, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("isReadyToStart", &S::isReadyToStart, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("sceneLoadedHandler", &S::sceneLoadedHandler, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&S::Ctor>()
        .Method("Start", &S::Start, kMessage)
        .Method("OnEnable", &S::OnEnable, kMessage)
        .Method("OnDisable", &S::OnDisable, kMessage)
        .Method("OnGUI", &S::OnGUI, kMessage)
        .Method("OnEnteredLobby", &S::OnEnteredLobby, kOverride)
        .Method("OnLeftLobby", &S::OnLeftLobby, kOverride)
        .Method("OnReadyChanged", &S::OnReadyChanged, kOverride)
        .Method("OnClientStarted", &S::OnClientStarted, kOverride)
        .Method("WriteState", &S::WriteState, kOverride)
        .Method("ReadState", &S::ReadState, kOverride)
        .Method("ReportReady", &S::ReportReady)
        .Method("ReportNotReady", &S::ReportNotReady)
        .Method("ReportSceneLoaded", &S::ReportSceneLoaded)
        .Method("LeaveLobby", &S::LeaveLobby)
        .Method("HandleSceneLoaded", &S::HandleSceneLoaded, kMessage);
}
} // namespace Networking
} // namespace TrelmEngine
