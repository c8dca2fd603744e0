#pragma once
// UISpriteCollection ("Oxbel/UI/Sprite Collection"): many sprites of one atlas drawn by one
// widget in one fill, each an entry of a table under a key of the caller's (placed, sized,
// tinted, turned, hidden by code); no object or transform per entry. The widget hit-tests the
// entries itself (first added wins, hidden ones included) and forwards hover, press, click, drag
// and tooltip per key. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Kits/Oxbel/widgets/UIBasicSprite.h"

namespace Oxbel
{
class UISpriteData;

// The entries' callback types, each with the key first.
#define OXBEL_COLLECTION_CALLBACK(Name, ...)                                                                                   \
    class Name : public Tarnix::MulticastDelegate                                                                              \
    {                                                                                                                          \
        TARNIX_CLASS(Name, Tarnix::MulticastDelegate)                                                                          \
    public:                                                                                                                    \
        void Invoke(__VA_ARGS__);                                                                                              \
    };
OXBEL_COLLECTION_CALLBACK(UISpriteCollectionHover, Tarnix::Object* key, bool over)
OXBEL_COLLECTION_CALLBACK(UISpriteCollectionPress, Tarnix::Object* key, bool pressed)
OXBEL_COLLECTION_CALLBACK(UISpriteCollectionClick, Tarnix::Object* key)
OXBEL_COLLECTION_CALLBACK(UISpriteCollectionDrag, Tarnix::Object* key, TE::Vector2 delta)
OXBEL_COLLECTION_CALLBACK(UISpriteCollectionTooltip, Tarnix::Object* key, bool show)
#undef OXBEL_COLLECTION_CALLBACK

class UISpriteCollection : public UIBasicSprite
{
    TARNIX_CLASS(UISpriteCollection, UIBasicSprite)
public:
    // One entry, copied in and out of the table.
    struct Sprite
    {
        TARNIX_VALUE_TYPE(Sprite)
        UISpriteData* sprite;
        TE::Vector2 pos;
        float rot;
        float width;
        float height;
        TE::Color32 color;
        TE::Vector2 pivot;
        int32_t type;
        int32_t flip;
        bool enabled;

        // The entry's rectangle about its pivot (left, bottom, right, top), paddings kept out.
        TE::Vector4 GetDrawingDimensions(float pixelSize) const;
    };
    using Table = Tarnix::Dictionary<Tarnix::Object*, Sprite>;

    void Ctor();

    TE::Object* GetAtlas();
    // Another atlas leaves the panel and empties the table.
    void SetAtlas(TE::Object* value);
    TE::Texture* GetMainTexture() override;
    TE::Material* GetMaterial() override;
    float GetPixelSize() override;
    bool GetPremultipliedAlpha() override;
    TE::Vector4 GetBorder() override;
    TE::Vector4 GetPadding() override;

    void AddSprite(Tarnix::Object* key, Tarnix::String* spriteName, TE::Vector2 pos, float width, float height);
    void AddSprite(Tarnix::Object* key, Tarnix::String* spriteName, TE::Vector2 pos, float width, float height, TE::Color32 color);
    void AddSprite(Tarnix::Object* key, Tarnix::String* spriteName, TE::Vector2 pos, float width, float height, TE::Color32 color,
                   TE::Vector2 pivot, float rot, int32_t type, int32_t flip, bool enabled);
    // The entry of the key; false when there is none.
    bool GetSprite(Tarnix::Object* key, Sprite& out);
    void SetSprite(Tarnix::Object* key, Sprite sprite);
    bool RemoveSprite(Tarnix::Object* key);
    void Clear();
    bool IsActive(Tarnix::Object* key);
    bool SetActive(Tarnix::Object* key, bool visible);
    bool SetActive(Tarnix::Object* key, bool visible, TE::Vector2 pos);

    // The key of the first entry (in table order) whose rectangle holds the world point.
    Tarnix::Object* GetSpriteID(TE::Vector3 worldPoint);
    bool GetSprite(TE::Vector3 worldPoint, Sprite& out);
    // The same at the event system's last hit point.
    Tarnix::Object* GetCurrentSpriteID();
    bool GetCurrentSprite(Sprite& out);
    static TE::Vector2 Rotate(float x, float y, float degrees);
    // The script forms of the optional entry: the boxed record, or none.
    Tarnix::Object* BoxedSprite(Tarnix::Object* key);
    Tarnix::Object* BoxedSpriteAt(TE::Vector3 worldPoint);
    Tarnix::Object* BoxedCurrentSprite();

    void OnClick();
    void OnPress(bool pressed);
    void OnHover(bool over);
    void OnMove(TE::Vector2 delta);
    void OnDrag(TE::Vector2 delta);
    void OnTooltip(bool show);

    void OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols) override;

    TE::Object* atlas;
    Table* sprites;
    UISpriteData* currentSprite;
    UISpriteCollectionHover* onHover;
    UISpriteCollectionPress* onPress;
    UISpriteCollectionClick* onClick;
    UISpriteCollectionDrag* onDrag;
    UISpriteCollectionTooltip* onTooltip;
    Tarnix::Object* hoveredKey;
    Tarnix::Object* pressedKey;
    Tarnix::Object* tooltipKey;

private:
    void Changed();
    void StoreKey(Tarnix::Object** slot, Tarnix::Object* key);
};

void RegisterUISpriteCollection(Tarnix::Image* game);
} // namespace Oxbel
