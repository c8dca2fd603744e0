/*
 * Makes the objects a widget scene is assembled from: a camera, and widgets that each get a new
 * game object under the caller's parent. Both widget helpers add the object first, then its
 * script, and set the fields only once the script exists.
 */
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Math/Vector3.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Game/WidgetSwatch.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

using Tarnix::Collector;
namespace TE = TrelmEngine;

TE::GameObject* AddKitWidgetCamera(KitSceneBuilder& builder, KitTexel background)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(0, 0, -10), {"Camera"});
    auto* camera = cameraObject->GetComponent<TE::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    camera->SetClearFlags(TE::CameraClearFlags::Color);
    camera->SetBackgroundColor(KitColour(background));
    return cameraObject;
}

// `name` is the game object's and `sprite` the one looked up in the atlas. The type comes before
// the depth and both are plain ints, so the compiler won't notice them swapped.
Oxbel::UISprite* AddKitWidgetSprite(KitSceneBuilder& builder, TE::GameObject* parent, Oxbel::UIAtlasAsset* atlas, const char* name, const char* sprite,
                                    float x, float y, int width, int height, int type, int depth, TE::Color colour)
{
    TE::GameObject* object = builder.AddGameObject(name, Vector3f(x, y, 0), {}, parent);
    auto* widget = builder.AddScript<Oxbel::UISprite>(object);
    // The game object has already been added by this point, so a null result concerns the script
    // alone.
    if (widget == nullptr)
        return nullptr;
    // The field holds a plain object reference; the upcast needs the full UIAtlasAsset definition,
    // which the header only declares.
    Collector::StoreReference(&widget->atlas, static_cast<TE::Object*>(atlas));
    Collector::StoreReference(&widget->spriteName, Tarnix::String::New(sprite));
    widget->width = width;
    widget->height = height;
    widget->type = type;
    widget->depth = depth;
    widget->color = colour;
    return widget;
}

// Unlike the sprite helper, this takes the colour before the depth, and its look comes from a
// material passed in directly, with no atlas or sprite name.
Game::WidgetSwatch* AddKitWidgetSwatch(KitSceneBuilder& builder, TrelmEngine::GameObject* parent, const char* name, float x, float y, int width, int height,
                                       TrelmEngine::Color colour, int depth, TrelmEngine::Material* material)
{
    TrelmEngine::GameObject* object = builder.AddGameObject(name, Vector3f(x, y, 0), {}, parent);
    auto* swatch = builder.AddScript<Game::WidgetSwatch>(object);
    if (swatch == nullptr)
        return nullptr;
    swatch->width = width;
    swatch->height = height;
    swatch->depth = depth;
    swatch->color = colour;
    Tarnix::Collector::StoreReference(&swatch->material, material);
    return swatch;
}
