#pragma once
// The atlas operations both atlas classes answer (the asset UIAtlasAsset and the older component
// UIAtlas), written once over the derived class's fields; each class keeps its fields and their
// stored names, and names its replacement and sprite index through StoredReplacement() and
// NameIndex(). A class with sprites to convert first gives its own LoadSprites(). Main thread.
#include "Scripts/Kits/Oxbel/assets/AtlasSprites.h"

namespace Tarnix
{
template<class Self>
class ClassBuilder;
}

namespace Oxbel
{
template<class Atlas, class Base>
class AtlasMethods : public Base
{
public:
    // The atlas operations (IOxbelAtlas), in slot order, forwarded to a live replacement but for
    // the replacement itself and References.
    TE::Material* GetSpriteMaterial();
    // A first material sets no change in motion; a second one makes the users rebuild twice.
    void SetSpriteMaterial(TE::Material* value);
    SpriteList* GetSpriteList();
    void SetSpriteList(SpriteList* value);
    TE::Texture* GetTexture();
    float GetPixelSize();
    // Held to 0.25..4.
    void SetPixelSize(float value);
    bool GetPremultipliedAlpha();
    // The stored replacement while it lives and is an atlas.
    TE::Object* GetReplacement();
    // Itself counts as none; an atlas replaced by this one loses that first (no two-atlas loop).
    void SetReplacement(TE::Object* value);
    UISpriteData* GetSprite(Tarnix::String* name);
    NameList* GetListOfSprites();
    NameList* GetListOfSprites(Tarnix::String* match);
    bool References(TE::Object* atlas);
    void MarkAsChanged();

    void SortAlphabetically();
    // Nothing to convert before the sprites are read.
    void LoadSprites() {}

protected:
    AtlasRef Replacement();

private:
    Atlas* Self() { return static_cast<Atlas*>(this); }
};

// Registers the atlas operations as methods of the class being built, in slot order.
template<class Atlas>
void AddAtlasMethods(Tarnix::ClassBuilder<Atlas>& builder);
} // namespace Oxbel
