#pragma once
// IOxbelAtlas: what the kit asks of an atlas (one page of many sprites with the material that
// draws it), whichever class holds it: the atlas asset (UIAtlasAsset) or the older atlas
// component (UIAtlas). Operations in slot order: spriteMaterial (get, set), spriteList (get,
// set), texture, pixelSize (get, set), premultipliedAlpha, replacement (get, set), GetSprite
// (name), GetListOfSprites (), GetListOfSprites (match), References (atlas), MarkAsChanged ().
//
// Script interfaces are metadata only, so C++ callers reach an atlas through AtlasRef: the
// object with the operations table its class registered (RegisterAtlasClass). Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Kits/Oxbel/core/OxbelList.h"

namespace Tarnix
{
class Class;
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class Material;
class Object;
class Texture;
} // namespace TrelmEngine

namespace Oxbel
{
namespace TE = TrelmEngine;
class UISpriteData;

using SpriteList = Tarnix::List<UISpriteData*>;
using NameList = OxbelList<Tarnix::Canon<0>*>; // of strings

struct IOxbelAtlas
{
    TARNIX_INTERFACE(IOxbelAtlas)
};

// One implementing class's operations, each on an object of that class.
struct AtlasOperations
{
    TE::Material* (*getSpriteMaterial)(TE::Object* self);
    void (*setSpriteMaterial)(TE::Object* self, TE::Material* value);
    SpriteList* (*getSpriteList)(TE::Object* self);
    void (*setSpriteList)(TE::Object* self, SpriteList* value);
    TE::Texture* (*getTexture)(TE::Object* self);
    float (*getPixelSize)(TE::Object* self);
    void (*setPixelSize)(TE::Object* self, float value);
    bool (*getPremultipliedAlpha)(TE::Object* self);
    TE::Object* (*getReplacement)(TE::Object* self);
    void (*setReplacement)(TE::Object* self, TE::Object* value);
    UISpriteData* (*getSprite)(TE::Object* self, Tarnix::String* name);
    NameList* (*getListOfSprites)(TE::Object* self);
    NameList* (*getListOfSpritesMatching)(TE::Object* self, Tarnix::String* match);
    bool (*references)(TE::Object* self, TE::Object* atlas);
    void (*markAsChanged)(TE::Object* self);
};

// The table of a class whose members carry the operations' names (Get/Set prefixes).
template<class T>
const AtlasOperations& AtlasOperationsOf()
{
    static const AtlasOperations table = {
        [](TE::Object* s) { return static_cast<T*>(s)->GetSpriteMaterial(); },
        [](TE::Object* s, TE::Material* v) { static_cast<T*>(s)->SetSpriteMaterial(v); },
        [](TE::Object* s) { return static_cast<T*>(s)->GetSpriteList(); },
        [](TE::Object* s, SpriteList* v) { static_cast<T*>(s)->SetSpriteList(v); },
        [](TE::Object* s) { return static_cast<T*>(s)->GetTexture(); },
        [](TE::Object* s) { return static_cast<T*>(s)->GetPixelSize(); },
        [](TE::Object* s, float v) { static_cast<T*>(s)->SetPixelSize(v); },
        [](TE::Object* s) { return static_cast<T*>(s)->GetPremultipliedAlpha(); },
        [](TE::Object* s) { return static_cast<T*>(s)->GetReplacement(); },
        [](TE::Object* s, TE::Object* v) { static_cast<T*>(s)->SetReplacement(v); },
        [](TE::Object* s, Tarnix::String* n) { return static_cast<T*>(s)->GetSprite(n); },
        [](TE::Object* s) { return static_cast<T*>(s)->GetListOfSprites(); },
        [](TE::Object* s, Tarnix::String* m) { return static_cast<T*>(s)->GetListOfSprites(m); },
        [](TE::Object* s, TE::Object* a) { return static_cast<T*>(s)->References(a); },
        [](TE::Object* s) { static_cast<T*>(s)->MarkAsChanged(); },
    };
    return table;
}

// An implementing class and its table (at registration).
void RegisterAtlasClass(Tarnix::Class* klass, const AtlasOperations& operations);

// An atlas seen through the interface: empty for none, a destroyed object or an object of
// another class. Every call on an empty one answers none, false, 1 or nothing.
class AtlasRef
{
public:
    AtlasRef() = default;
    static AtlasRef Of(Tarnix::Object* object);

    explicit operator bool() const { return m_Operations != nullptr; }
    TE::Object* GetObject() const { return m_Object; }
    bool Is(TE::Object* other) const { return m_Operations != nullptr && m_Object == other; }

    TE::Material* GetSpriteMaterial() const;
    void SetSpriteMaterial(TE::Material* value) const;
    SpriteList* GetSpriteList() const;
    void SetSpriteList(SpriteList* value) const;
    TE::Texture* GetTexture() const;
    float GetPixelSize() const;
    void SetPixelSize(float value) const;
    bool GetPremultipliedAlpha() const;
    AtlasRef GetReplacement() const;
    void SetReplacement(TE::Object* value) const;
    UISpriteData* GetSprite(Tarnix::String* name) const;
    NameList* GetListOfSprites() const;
    NameList* GetListOfSprites(Tarnix::String* match) const;
    bool References(TE::Object* atlas) const;
    void MarkAsChanged() const;

private:
    TE::Object* m_Object = nullptr;
    const AtlasOperations* m_Operations = nullptr;
};

// The atlas self forwards to: its stored replacement while that lives and is an atlas, and its
// chain of replacements ends within 32 steps without coming back to self (a loop of three or
// more, which setting a replacement does not break, forwards nowhere instead of without end).
AtlasRef ForwardingTarget(TE::Object* self, TE::Object* stored);

// The interface with its operations (abstract), before the classes that implement it.
void RegisterIOxbelAtlas(Tarnix::Image* game);
} // namespace Oxbel
