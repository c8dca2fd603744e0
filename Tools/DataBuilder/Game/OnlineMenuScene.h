#pragma once
// The online menu scenes ("OnlineMenu", and "OnlineMenuNotch" below the status bar): the header
// (back, statistics), the sign-in prompt and the lobby (create, join, refresh, ranking, chat and
// the room list with its row prefab), the room popup with the create form, its stake marks and
// the created panel, the search popup, the online-play popup with its code field, the online
// ranking and statistics popups, the chat panel sliding in (its message table in a scroll view,
// the line prefab, the sticker sprites and picker), the online users popup with its invite-row
// prefab and the waiting bar. The message popup is the menus' own.
#include "Tools/DataBuilder/Game/GameUiWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"

#include <string>

class DataFolderWriter;

namespace GameOnline
{
// The stickers: engine sprites named GameNames::kStickerPrefix and 1 to kStickers, kStickerSize
// texels square on a page of their own, each a face of its own colour.
constexpr int kStickers = 8;
constexpr int kStickerSize = 32;
KitTexel StickerTexel(int sticker, int u, int v);

// The scene's screens under `screens`, its widgets under the writer's root; false with the
// writer's error when a part cannot be made.
bool WriteOnlineMenu(GameBoard::UiWriter& ui, DataFolderWriter& writer, const char* assetFile, GameBoard::Made& made, TrelmEngine::GameObject* screens,
                     bool notched);
// The online users popup with its invite-row prefab (the home screen's friends popup too).
bool AddUsersPopup(GameBoard::UiWriter& ui, TrelmEngine::GameObject* screens);
// The sticker picker's cell prefab (the board's match picker too): a sticker button over its
// sprite widget, clicked through its collider; null with the writer's error.
TrelmEngine::GameObject* StickerCellPrefab(GameBoard::UiWriter& ui);
} // namespace GameOnline
