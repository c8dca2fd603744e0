/*
 * Checks a downloaded configuration text against tables of expected member kinds, clears the
 * configuration statics and registers the records the text is read into. IsWellFormed parses the
 * text and starts CheckRecord at the root; CheckRecord and CheckMember then call each other down
 * the tables, and the first mismatch ends the check with its path in the reason. Table names and
 * registered field names are the same JSON keys, so the two have to change together.
 */
#include "Scripts/Game/Screens/GameConfig.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Screens/Ads.h"

#include <iterator>

namespace Game
{
namespace
{
// The kinds a record's members may have; members not listed are ignored, as the reader does.
struct MemberKind
{
    const char* name;
    JsonKind kind;
    // For a list (Array): the element record's members; for a record (Object): its members.
    const MemberKind* members = nullptr;
    // Kept beside the pointer because the array's size is lost in it. Texts, numbers and bools
    // leave both at their defaults.
    size_t memberCount = 0;
};

// A member added to a record but not to its table passes the check whatever its kind.
constexpr MemberKind kSwitches[] = {{"bannerRulesOn", JsonKind::Bool}, {"placementsOn", JsonKind::Bool}, {"rewardedOn", JsonKind::Bool}};
constexpr MemberKind kBannerRule[] = {{"screenKey", JsonKind::String}, {"showBanner", JsonKind::Bool}};
constexpr MemberKind kPlacement[] = {{"key", JsonKind::String}, {"count", JsonKind::Number}};
constexpr MemberKind kNetwork[] = {{"network", JsonKind::String}, {"count", JsonKind::Number}, {"order", JsonKind::Number}};
constexpr MemberKind kPromotion[] = {{"imageUrl", JsonKind::String}, {"title", JsonKind::String}, {"storeUrl", JsonKind::String}};
constexpr MemberKind kServer[] = {{"promoPopupMode", JsonKind::Number}, {"ratingAfterLevels", JsonKind::Number}, {"serverUrl", JsonKind::String}};
// The tables nest two levels deep, root and record, which also bounds the recursion of the check
// however deep the text itself goes.
constexpr MemberKind kConfig[] = {
    {"switches", JsonKind::Object, kSwitches, std::size(kSwitches)},
    {"bannerRules", JsonKind::Array, kBannerRule, std::size(kBannerRule)},
    {"placements", JsonKind::Array, kPlacement, std::size(kPlacement)},
    {"rewardedNetworks", JsonKind::Array, kNetwork, std::size(kNetwork)},
    {"promotions", JsonKind::Array, kPromotion, std::size(kPromotion)},
    {"server", JsonKind::Object, kServer, std::size(kServer)},
};

// Declared ahead because CheckMember and CheckRecord call each other.
bool CheckRecord(JsonObject* node, const MemberKind* members, size_t count, const std::string& where, std::string& reason);

bool CheckMember(JsonObject* value, const MemberKind& member, const std::string& where, std::string& reason)
{
    const std::string name = where + member.name;
    // A null text or record is an absent one; a bool or number cannot be null.
    if (value == nullptr || (value->IsNull() && member.kind != JsonKind::Bool && member.kind != JsonKind::Number))
        return true;
    // A null bool or number gets this far and is refused: {"bannerRules":[{"showBanner":null}]}
    // gives "bannerRules[0].showBanner is of the wrong kind".
    if (value->kind != member.kind)
    {
        reason = name + " is of the wrong kind";
        return false;
    }
    if (member.kind == JsonKind::Object)
        return CheckRecord(value, member.members, member.memberCount, name + ".", reason);
    // An empty list passes, as the loop has nothing to look at.
    if (member.kind == JsonKind::Array)
        for (int32_t i = 0; i < value->GetCount(); ++i)
        {
            JsonObject* element = value->GetElement(i);
            const std::string at = name + "[" + std::to_string(i) + "]";
            // A null element is refused, although null in place of the whole list counts as
            // absent.
            if (element == nullptr || !element->IsObject())
            {
                reason = at + " is no object";
                return false;
            }
            if (!CheckRecord(element, member.members, member.memberCount, at + ".", reason))
                return false;
        }
    return true;
}

bool CheckRecord(JsonObject* node, const MemberKind* members, size_t count, const std::string& where, std::string& reason)
{
    // Walks the table and not the node, so unlisted members are never looked at and absent ones
    // arrive in CheckMember as null.
    for (size_t m = 0; m < count; ++m)
        if (!CheckMember(node->FindMember(Tarnix::String::New(members[m].name)), members[m], where, reason))
            return false;
    return true;
}
} // namespace

// The reason is written only on failure; on success the caller's string stays as it was.
bool GameConfig::IsWellFormed(Tarnix::String* text, std::string& reason)
{
    if (text == nullptr || text->GetLength() == 0)
    {
        reason = "empty";
        return false;
    }
    // Tested before parsing, so an overlong text costs no parse. The limit is 1 << 20 = 1048576: a
    // text of exactly that length goes on, one unit more is refused.
    if (text->GetLength() > kMaxTextUnits)
    {
        reason = "longer than " + std::to_string(kMaxTextUnits) + " characters";
        return false;
    }
    JsonObject* root = JsonObject::FromText(text, JsonObject::kUnlimitedDepth, false, true);
    if (root == nullptr || !root->IsObject())
    {
        reason = "not a JSON object";
        return false;
    }
    // The empty prefix keeps top-level names free of a leading dot; deeper ones become
    // "server.serverUrl". Every member may be absent, so "{}" is well formed.
    return CheckRecord(root, kConfig, std::size(kConfig), "", reason);
}

// Flags and references are cleared together, so no configuration object stays reachable from these
// statics while s_Loaded says there is none.
void GameConfig::ResetStatics()
{
    s_Loaded = false;
    s_Started = false;
    Tarnix::Collector::StoreReference(&s_Current, static_cast<GameConfig*>(nullptr));
    Tarnix::Collector::StoreReference(&s_ServerInfo, static_cast<ServerInfo*>(nullptr));
    Tarnix::Collector::StoreReference(&s_Promotions, static_cast<Tarnix::List<PromotionEntry*>*>(nullptr));
}

void RegisterGameConfig(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TrelmEngine::RegistrationHelpers;
    using GameNames::kNamespace;
    ClassBuilder<PromotionEntry>(game, kNamespace, "PromotionEntry", RH::kSerializableRecord)
        .Field("imageUrl", &PromotionEntry::imageUrl)
        .Field("title", &PromotionEntry::title)
        .Field("storeUrl", &PromotionEntry::storeUrl);
    // The returned class isn't used. The call comes after the registration of the element type and
    // before that of GameConfig, whose promotions field has this list type.
    List<PromotionEntry*>::StaticClass();
    ClassBuilder<ServerInfo>(game, kNamespace, "ServerInfo", RH::kSerializableRecord)
        .Field("promoPopupMode", &ServerInfo::promoPopupMode)
        .Field("ratingAfterLevels", &ServerInfo::ratingAfterLevels)
        .Field("serverUrl", &ServerInfo::serverUrl);
    // The statics are registered under names without the s_ prefix, and s_Promotions becomes
    // "currentPromotions" because "promotions" is already the instance field.
    ClassBuilder<GameConfig>(game, kNamespace, "GameConfig", RH::kSerializableRecord)
        .Field("switches", &GameConfig::switches)
        .Field("bannerRules", &GameConfig::bannerRules)
        .Field("placements", &GameConfig::placements)
        .Field("rewardedNetworks", &GameConfig::rewardedNetworks)
        .Field("promotions", &GameConfig::promotions)
        .Field("server", &GameConfig::server)
        .StaticField("loaded", &GameConfig::s_Loaded, RH::kPrivateStatic)
        .StaticField("started", &GameConfig::s_Started, RH::kPrivateStatic)
        .StaticField("current", &GameConfig::s_Current, RH::kPrivateStatic)
        .StaticField("serverInfo", &GameConfig::s_ServerInfo, RH::kPrivateStatic)
        .StaticField("currentPromotions", &GameConfig::s_Promotions, RH::kPrivateStatic);
    ClassBuilder<LocationReply>(game, kNamespace, "LocationReply", RH::kSerializableRecord)
        .Field("locationName", &LocationReply::locationName)
        .Field("countryCode", &LocationReply::countryCode);
}
} // namespace Game
