/*
 * Supplies string pieces that are joined with run-time values to form log lines and labels.
 * Spaces, brackets and colons at the edges of a piece belong to the joined sentence, so trimming
 * or adding one changes the finished text. The constants are inline, so source files that include
 * them share one definition.
 */
#pragma once
// The lobby's fixed texts: log lines (the values they carry are appended), the window title, the
// buttons and the player panel's labels. One table for the code and the tests.
namespace TrelmEngine
{
namespace Networking
{
namespace LobbyTexts
{
// The manager.
inline constexpr const char* kTemplateWithoutIdentity = "NetworkLobbyManager: the lobby player template has no NetworkIdentity";
inline constexpr const char* kGameTemplateWithoutIdentity = "NetworkLobbyManager: the game player template has no NetworkIdentity";
// Ends in a space so that a connection number can follow, and the two refusal reasons below begin
// with one. With connection 3 and the full-lobby reason the line reads "NetworkLobbyManager:
// connection 3 refused: the lobby is full".
inline constexpr const char* kRefusedConnection = "NetworkLobbyManager: connection ";
inline constexpr const char* kRefusedFull = " refused: the lobby is full";
inline constexpr const char* kRefusedNotInLobby = " refused: the server is not in the lobby scene";
inline constexpr const char* kTooManyPlayers = "NetworkLobbyManager: the connection has as many players as it may add";
inline constexpr const char* kNoFreeSeat = "NetworkLobbyManager: no free seat for another player";
inline constexpr const char* kReadyRequest = "NetworkLobbyManager: ready request";
// The closing colon and space leave room for the value at the end of the line; the seat and scene
// loaded variants below use the same shape.
inline constexpr const char* kReadyUnknownPlayer = "NetworkLobbyManager: a ready request for a player the connection does not have: ";
inline constexpr const char* kReadyUnknownSeat = "NetworkLobbyManager: a ready state for a seat without a player: ";
inline constexpr const char* kSceneLoadedReport = "NetworkLobbyManager: scene loaded report";
inline constexpr const char* kSceneLoadedUnknownPlayer = "NetworkLobbyManager: a scene loaded report for a player the connection does not have: ";
// First half of a line with two values: the scene name goes after this piece and the connection
// after kPromotionFor, whose spaces on both sides keep the values apart.
inline constexpr const char* kPromotion = "NetworkLobbyManager: promoting a lobby player in the scene ";
inline constexpr const char* kPromotionFor = " for connection ";
inline constexpr const char* kReturnRequest = "NetworkLobbyManager: return to the lobby requested";
inline constexpr const char* kReturnWithoutServer = "NetworkLobbyManager: no server is active to return to the lobby";
inline constexpr const char* kNoLobbyScene = "NetworkLobbyManager: the lobby scene is not set";
inline constexpr const char* kNoGameScene = "NetworkLobbyManager: the game scene is not set";
inline constexpr const char* kNoLobbyTemplate = "NetworkLobbyManager: no lobby player template to register";
inline constexpr const char* kNoGameTemplate = "NetworkLobbyManager: no game player template to register";
inline constexpr const char* kPlayerRefused = "NetworkLobbyManager: the server refused the player";
inline constexpr const char* kNoActiveClient = "NetworkLobbyManager: no client is active to add a player";
// Pairs with kAnotherPlayerReady: for player 2, the number sits between the two pieces as "adding
// the player 2 ready ", and a ready value can follow the last space.
inline constexpr const char* kAnotherPlayer = "NetworkLobbyManager: adding the player ";
inline constexpr const char* kAnotherPlayerReady = " ready ";
inline constexpr const char* kNoPlayerNumber = "NetworkLobbyManager: no free player number";
inline constexpr const char* kWindowTitle = "Lobby";
inline constexpr const char* kAddPlayerButton = "Add Player";

// The lobby player.
inline constexpr const char* kNoLobbyManager = "NetworkLobbyPlayer: no lobby manager is current";
inline constexpr const char* kReportReady = "NetworkLobbyPlayer: reporting ready";
inline constexpr const char* kReportNotReady = "NetworkLobbyPlayer: reporting not ready";
inline constexpr const char* kReportSceneLoaded = "NetworkLobbyPlayer: reporting the scene loaded";
inline constexpr const char* kLeaveLobby = "NetworkLobbyPlayer: leaving the lobby";
// Opens a bracket that kLabelEnd closes, so number 2 gives "Player [2]". kReadyLabel works with
// the same end piece.
inline constexpr const char* kPlayerLabel = "Player [";
inline constexpr const char* kReadyLabel = "Ready [";
inline constexpr const char* kLabelEnd = "]";
inline constexpr const char* kOwnReady = "Ready";
inline constexpr const char* kOwnNotReady = "Not Ready";
inline constexpr const char* kStopButton = "STOP";
inline constexpr const char* kStartButton = "START";
inline constexpr const char* kRemoveButton = "Remove";
} // namespace LobbyTexts
} // namespace Networking
} // namespace TrelmEngine
