/*
 * Fills a sprite collection in Start and later switches one entry off by its key in Update, with a
 * counter of updates choosing the moment.
 */
#include "Scripts/Game/CollectionFiller.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Oxbel/widgets/UISpriteCollection.h"

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
// Paired by index with kSprites; the loop in Start takes three entries from both. Update hides the
// entry by kKeys[1], so the order matters there too.
constexpr const char* kKeys[] = {"left", "middle", "right"};
constexpr const char* kSprites[] = {"dot a", "dot b", "dot c"};
} // namespace

void CollectionFiller::Start()
{
    if (!TE::Object::op_Implicit(collection))
        return;
    for (int i = 0; i < 3; ++i)
        collection->AddSprite(Tarnix::String::New(kKeys[i]), Tarnix::String::New(kSprites[i]), TE::Vector2{kSpacing * float(i - 1), 0.0f}, kSize, kSize);
}

void CollectionFiller::Update()
{
    // The increment stands left of the && so that updates are counted even without a collection.
    // Testing for equality makes the hiding happen in that one update only, so an entry shown
    // again later stays shown.
    if (++updates == kHideUpdate && TE::Object::op_Implicit(collection))
        collection->SetActive(Tarnix::String::New(kKeys[1]), false);
}

void RegisterCollectionFiller(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<CollectionFiller>(game, GameNames::kNamespace, GameNames::kCollectionFillerClass)
        .Field("collection", &CollectionFiller::collection)
        .Field("updates", &CollectionFiller::updates, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Method("Start", &CollectionFiller::Start, Tarnix::MethodAttributes::Private)
        .Method("Update", &CollectionFiller::Update, Tarnix::MethodAttributes::Private);
}
} // namespace Game
