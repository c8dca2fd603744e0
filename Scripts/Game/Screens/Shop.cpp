#include "Scripts/Game/Screens/Shop.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/BoardHud.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenTexts.h"
#include "Scripts/Game/Screens/ServiceAddress.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Shell/Achievements.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Game/Shell/TextureCache.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
struct CatalogRow
{
    int32_t id;
    int32_t price;
};
constexpr CatalogRow kCatalog[] = {{1, 150}, {2, 100}, {3, 200}, {4, 250}};

template<class Target>
Callback* CallbackTo(Target* target, const char* method)
{
    return static_cast<Callback*>(Tarnix::Delegate::Create(Callback::StaticClass(), target, Target::StaticClass()->FindOwnMethod(method, 0)));
}

bool SignedIn()
{
    Tarnix::String* id = AppData::get_Current()->userId;
    return id != nullptr && id->GetLength() > 0;
}

void Show(TE::GameObject* object, bool shown)
{
    if (TE::Object::op_Implicit(object))
        object->SetActive(shown);
}

Tarnix::List<PromotionEntry*>* Promotions()
{
    Tarnix::List<PromotionEntry*>* promotions = GameConfig::s_Promotions;
    return promotions != nullptr && promotions->Count() > 0 ? promotions : nullptr;
}
} // namespace

// --- the catalog ----------------------------------------------------------------------------------

ShopItem* ShopItem::New(int32_t id, int32_t price)
{
    auto* item = static_cast<ShopItem*>(StaticClass()->NewObject());
    item->id = id;
    item->price = price;
    return item;
}

void ShopCatalog::Cctor()
{
    auto* list = Tarnix::List<ShopItem*>::New(4);
    for (const CatalogRow& row : kCatalog)
        list->Add(ShopItem::New(row.id, row.price));
    Collector::StoreReference(&items, list);
}

Tarnix::List<ShopItem*>* ShopCatalog::Items()
{
    StaticClass()->EnsureInitialized();
    return items;
}

ShopItem* ShopCatalog::FindItem(int32_t id)
{
    Tarnix::List<ShopItem*>* list = Items();
    for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list)[i]->id == id)
            return (*list)[i];
    return nullptr;
}

// --- the shop -------------------------------------------------------------------------------------

void ShopRow::Setup(ShopItem* shown)
{
    Collector::StoreReference(&item, shown);
    ScreenTexts::SetLabel(priceLabel, std::to_string(shown->price));
    const bool owned = AppData::OwnsSkin(shown->id);
    Show(ownedMark, owned);
    Show(buyButton, !owned);
}

void ShopRow::Buy()
{
    SoundShortcuts::PlayClick();
    if (item == nullptr)
        return;
    const int32_t id = item->id;
    const int32_t price = item->price;
    if (!AppData::OwnsSkin(id) && AppData::get_Current()->onlineStats->points >= price)
    {
        AppData::AddOwnedSkin(id);
        Show(ownedMark, true);
        Show(buyButton, false);
        AppData::AddPoints(-price);
        if (ShopPopup* shop = ShopPopup::FindLoaded())
            shop->RefreshPoints();
        SoundShortcuts::PlayClear();
        Achievements::AddProgress(Tarnix::String::New(GameNames::kShopAchievement), 1);
        return;
    }
    MessagePopup::GetInstance()->Show(Tarnix::String::New(""), Tarnix::String::New(GameNames::kNotEnoughPoints), CallbackTo(this, "GoOnline"), nullptr);
}

void ShopRow::GoOnline()
{
    LoadScene(ScreenUtil::IsNotchedScreen() ? GameNames::kSceneOnlineMenuNotch : GameNames::kSceneOnlineMenu);
}

void ShopPopup::Open()
{
    popup->Open();
    SoundShortcuts::PlayCueC();
    RefreshPoints();
    Tarnix::List<ShopItem*>* catalog = ShopCatalog::Items();
    // A row's set-up may change the scene: the popup and its list are read again each turn.
    for (int32_t i = 0; TE::Object::op_Implicit(this) && rows != nullptr && i < rows->Count() && i < catalog->Count(); ++i)
        if (ShopRow* row = (*rows)[i]; TE::Object::op_Implicit(row))
            row->Setup((*catalog)[i]);
}

void ShopPopup::Close()
{
    SoundShortcuts::PlayClick();
    popup->Close();
}

void ShopPopup::RefreshPoints() { ScreenTexts::SetLabel(pointsLabel, std::to_string(AppData::get_Current()->onlineStats->points)); }

// --- more games -----------------------------------------------------------------------------------

void MoreGamesPopup::Open()
{
    popup->Open();
    PromotionGallery::GetInstance()->Open();
}

void MoreGamesPopup::Close()
{
    SoundShortcuts::PlayClick();
    popup->Close();
}

void MoreGamesPopup::ShareForSkin()
{
    SoundShortcuts::PlayClick();
    if (!SignedIn())
    {
        FacebookManager::GetInstance()->LogIn(CallbackTo(this, "OnLoggedInToShare"));
        return;
    }
    Share();
}

void MoreGamesPopup::OnLoggedInToShare()
{
    AppData::SendProfile();
    if (TE::Object::op_Implicit(this))
        Share();
}

void MoreGamesPopup::Share()
{
    FacebookManager::GetInstance()->ShareLink(Tarnix::String::New(GameNames::kStoreLink), Tarnix::String::New(GameNames::kShareTitle),
                                              Tarnix::String::New(GameNames::kShareDescription), CallbackTo(this, "OnShared"));
}

void MoreGamesPopup::OnShared()
{
    if (AppData::OwnsSkin(GameNames::kShareSkin))
        return;
    AppData::AddOwnedSkin(GameNames::kShareSkin);
    SoundShortcuts::PlayClear();
}

// --- the promotion gallery --------------------------------------------------------------------------

void PromotionTile::Show(PromotionEntry* shown)
{
    Collector::StoreReference(&entry, shown);
    ScreenTexts::SetLabel(caption, shown->title);
    // An entry without an image address keeps the tile's own icon: there is nothing to fetch.
    if (shown->imageUrl == nullptr || shown->imageUrl->GetLength() == 0)
        return;
    auto* callback = static_cast<TextureDownloader::Callback*>(
        Tarnix::Delegate::Create(TextureDownloader::Callback::StaticClass(), this, StaticClass()->FindOwnMethod("OnIcon", 1)));
    StartCoroutine(TextureDownloader::Download(shown->imageUrl, callback));
}

void PromotionTile::OnIcon(TE::Texture2D* texture)
{
    if (TE::Object::op_Implicit(icon))
        icon->SetMainTexture(texture);
}

void PromotionTile::OnClick()
{
    SoundShortcuts::PlayClick();
    if (entry == nullptr || entry->storeUrl == nullptr || entry->storeUrl->GetLength() == 0)
        return;
    // The address comes from the downloaded configuration: only a web page opens, never another
    // application's scheme.
    const std::string address = Tarnix::Utf8Of(entry->storeUrl);
    std::string reason;
    if (address.rfind("https://", 0) != 0 || !ServiceAddress::IsFetchable(address, reason))
    {
        TE::Debug::LogError(Tarnix::String::New((GameNames::kLogPromotionRefusedAddress + address).c_str()));
        return;
    }
    TE::Application::OpenURL(entry->storeUrl);
}

void PromotionGallery::Open()
{
    if (Promotions() != nullptr)
    {
        Show(loadingIndicator, false);
        Populate();
        return;
    }
    Show(loadingIndicator, true);
    if (TE::Object::op_Implicit(grid))
        grid->GetGameObject()->SetActive(false);
    StartCoroutine(Tarnix::String::New(GameNames::kGalleryWaitRoutine));
}

void PromotionGallery::Populate()
{
    if (TE::Object::op_Implicit(grid))
        grid->GetGameObject()->SetActive(true);
    Show(loadingIndicator, false);
    for (int32_t i = 0; tiles != nullptr && i < tiles->Count(); ++i)
        if (PromotionTile* tile = (*tiles)[i]; TE::Object::op_Implicit(tile))
            tile->GetGameObject()->SetActive(false);
    // Each tile's show starts a download; the gallery, its lists and the tile are looked at again.
    Tarnix::List<PromotionEntry*>* promotions = Promotions();
    for (int32_t i = 0; promotions != nullptr && TE::Object::op_Implicit(this) && tiles != nullptr && i < promotions->Count() && i < tiles->Count(); ++i)
    {
        PromotionTile* tile = (*tiles)[i];
        if (!TE::Object::op_Implicit(tile))
            continue;
        tile->GetGameObject()->SetActive(true);
        if (TE::Object::op_Implicit(tile))
            tile->Show((*promotions)[i]);
    }
    if (TE::Object::op_Implicit(this) && TE::Object::op_Implicit(grid))
        grid->Reposition();
}

Tarnix::IEnumerator* PromotionGallery::WaitForPromotions() { return PromotionWaitRoutine::New(this)->AsEnumerator(); }

PromotionWaitRoutine* PromotionWaitRoutine::New(PromotionGallery* gallery)
{
    auto* routine = static_cast<PromotionWaitRoutine*>(StaticClass()->NewObject());
    Collector::StoreReference(&routine->gallery, gallery);
    return routine;
}

bool PromotionWaitRoutine::MoveNext()
{
    if (state == 1 && Promotions() != nullptr)
    {
        if (TE::Object::op_Implicit(gallery))
        {
            Show(gallery->loadingIndicator, false);
            gallery->Populate();
        }
        return Finish();
    }
    state = 1;
    return WaitSeconds(kPollSeconds);
}

void RegisterShop(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    ClassBuilder<ShopItem>(game, kNamespace, "ShopItem").Field("id", &ShopItem::id).Field("price", &ShopItem::price);
    List<ShopItem*>::StaticClass();
    ClassBuilder<ShopCatalog>(game, kNamespace, "ShopCatalog")
        .StaticField("items", &ShopCatalog::items)
        .TypeInitializer<&ShopCatalog::Cctor>()
        .Method("FindItem", &ShopCatalog::FindItem);
    ClassBuilder<ShopRow>(game, kNamespace, "ShopRow")
        .Field("item", &ShopRow::item)
        .Field("priceLabel", &ShopRow::priceLabel)
        .Field("ownedMark", &ShopRow::ownedMark)
        .Field("buyButton", &ShopRow::buyButton)
        .Method("Setup", &ShopRow::Setup)
        .Method("Buy", &ShopRow::Buy)
        .Method("GoOnline", &ShopRow::GoOnline, MethodAttributes::Private);
    List<ShopRow*>::StaticClass();
    ClassBuilder<ShopPopup> shop(game, kNamespace, "ShopPopup");
    shop.Field("popup", &ShopPopup::popup)
        .Field("pointsLabel", &ShopPopup::pointsLabel)
        .Field("rows", &ShopPopup::rows)
        .Method("Open", &ShopPopup::Open)
        .Method("Close", &ShopPopup::Close)
        .Method("RefreshPoints", &ShopPopup::RefreshPoints);
    RegisterSingletonStatics<ShopPopup>(shop);
    ClassBuilder<MoreGamesPopup> more(game, kNamespace, "MoreGamesPopup");
    more.Field("popup", &MoreGamesPopup::popup)
        .Method("Open", &MoreGamesPopup::Open)
        .Method("Close", &MoreGamesPopup::Close)
        .Method("ShareForSkin", &MoreGamesPopup::ShareForSkin)
        .Method("OnLoggedInToShare", &MoreGamesPopup::OnLoggedInToShare, MethodAttributes::Private)
        .Method("Share", &MoreGamesPopup::Share, MethodAttributes::Private)
        .Method("OnShared", &MoreGamesPopup::OnShared, MethodAttributes::Private);
    RegisterSingletonStatics<MoreGamesPopup>(more);
    ClassBuilder<PromotionTile>(game, kNamespace, "PromotionTile")
        .Field("icon", &PromotionTile::icon)
        .Field("caption", &PromotionTile::caption)
        .Field("entry", &PromotionTile::entry)
        .Method("Show", &PromotionTile::Show)
        .Method("OnIcon", &PromotionTile::OnIcon)
        .Method("OnClick", &PromotionTile::OnClick);
    List<PromotionTile*>::StaticClass();
    ClassBuilder<PromotionGallery> gallery(game, kNamespace, "PromotionGallery");
    gallery.Field("loadingIndicator", &PromotionGallery::loadingIndicator)
        .Field("grid", &PromotionGallery::grid)
        .Field("tiles", &PromotionGallery::tiles)
        .Method("Open", &PromotionGallery::Open)
        .Method("Populate", &PromotionGallery::Populate)
        .Method(GameNames::kGalleryWaitRoutine, &PromotionGallery::WaitForPromotions, MethodAttributes::Private);
    RegisterSingletonStatics<PromotionGallery>(gallery);
    ClassBuilder<PromotionWaitRoutine>(game, kNamespace, "PromotionWaitRoutine", TypeAttributes::NotPublic)
        .Field("gallery", &PromotionWaitRoutine::gallery, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &PromotionWaitRoutine::MoveNext);
}
} // namespace Game
