#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Math/Vector3.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

using Tarnix::Collector;
namespace TE = TrelmEngine;

Oxbel::UISprite* AddKitWidgetSprite(KitSceneBuilder& builder, TE::GameObject* parent, Oxbel::UIAtlasAsset* atlas, const char* name, const char* sprite,
                                    float x, float y, int width, int height, int type, int depth, TE::Color colour)
{
    TE::GameObject* object = builder.AddGameObject(name, Vector3f(x, y, 0), {}, parent);
    auto* widget = builder.AddScript<Oxbel::UISprite>(object);
    if (widget == nullptr)
        return nullptr;
    Collector::StoreReference(&widget->atlas, static_cast<TE::Object*>(atlas));
    Collector::StoreReference(&widget->spriteName, Tarnix::String::New(sprite));
    widget->width = width;
    widget->height = height;
    widget->type = type;
    widget->depth = depth;
    widget->color = colour;
    return widget;
}
