#pragma once
// The skin shop (four skins sold for points), the more-games popup with its share that earns
// skin 2 once, and the promotion gallery inside it: a tile per promotion entry of the downloaded
// configuration (at most the scene's tiles), a loading indicator polled every 0.5 s until the
// configuration is there, and a tap opening the entry's store page, which must be https. Main
// thread.
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class Texture2D;
}

namespace Oxbel
{
class UIGrid;
class UILabel;
class UITexture;
} // namespace Oxbel

namespace Game
{
class PopupPanel;
class PromotionEntry;

class ShopItem : public Tarnix::Object
{
    TARNIX_CLASS(ShopItem, Tarnix::Object)
public:
    static ShopItem* New(int32_t id, int32_t price);

    int32_t id;
    int32_t price;
};

class ShopCatalog : public Tarnix::Object
{
    TARNIX_CLASS(ShopCatalog, Tarnix::Object)
public:
    static void Cctor();
    static Tarnix::List<ShopItem*>* Items();
    // The first item of the skin, or null.
    static ShopItem* FindItem(int32_t id);

    static inline Tarnix::List<ShopItem*>* items = nullptr;
};

class ShopRow : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ShopRow, TrelmEngine::MonoBehaviour)
public:
    void Setup(ShopItem* shown);
    // Owned afterwards when not owned and affordable; otherwise the message popup, whose confirm
    // leads to the online menu where points are won.
    void Buy();
    void GoOnline();

    ShopItem* item;
    Oxbel::UILabel* priceLabel;
    TrelmEngine::GameObject* ownedMark;
    TrelmEngine::GameObject* buyButton;
};

class ShopPopup : public Singleton<ShopPopup>
{
    TARNIX_CLASS(ShopPopup, Singleton<ShopPopup>)
public:
    void Open();
    void Close();
    void RefreshPoints();

    PopupPanel* popup;
    Oxbel::UILabel* pointsLabel;
    Tarnix::List<ShopRow*>* rows;
};

class MoreGamesPopup : public Singleton<MoreGamesPopup>
{
    TARNIX_CLASS(MoreGamesPopup, Singleton<MoreGamesPopup>)
public:
    void Open();
    void Close();
    // Signed out, the login first (then the profile upload); then the share of the store link.
    void ShareForSkin();
    void OnLoggedInToShare();
    void Share();
    void OnShared();

    PopupPanel* popup;
};

class PromotionTile : public SingletonBase
{
    TARNIX_CLASS(PromotionTile, SingletonBase)
public:
    void Show(PromotionEntry* shown);
    void OnIcon(TrelmEngine::Texture2D* texture);
    // The click, then the store page when its address is https (another is refused, logged).
    void OnClick();

    Oxbel::UITexture* icon;
    Oxbel::UILabel* caption;
    PromotionEntry* entry;
};

class PromotionGallery : public Singleton<PromotionGallery>
{
    TARNIX_CLASS(PromotionGallery, Singleton<PromotionGallery>)
public:
    void Open();
    void Populate();
    Tarnix::IEnumerator* WaitForPromotions();

    TrelmEngine::GameObject* loadingIndicator;
    Oxbel::UIGrid* grid;
    Tarnix::List<PromotionTile*>* tiles;
};

// WaitForPromotions' enumerator: 0.5 s of game time between looks.
class PromotionWaitRoutine : public TaskRoutine
{
    TARNIX_CLASS(PromotionWaitRoutine, TaskRoutine)
public:
    static constexpr float kPollSeconds = 0.5f;
    static PromotionWaitRoutine* New(PromotionGallery* gallery);
    bool MoveNext();

    PromotionGallery* gallery;
};

void RegisterShop(Tarnix::Image* game);
} // namespace Game
