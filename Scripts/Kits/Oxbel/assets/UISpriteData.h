#pragma once
// UISpriteData: one sprite of an atlas page: its rectangle in page pixels (x from the left, y
// from the top, rows growing downwards), the borders a sliced sprite does not stretch and the
// transparent padding the packer trimmed away. A plain stored record. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
class UISpriteData : public Tarnix::Object
{
    TARNIX_CLASS(UISpriteData, Tarnix::Object)
public:
    // Every number 0 and the default name.
    void Ctor();
    static UISpriteData* New();

    bool GetHasBorder() const { return (borderLeft | borderBottom | borderRight | borderTop) != 0; }
    bool GetHasPadding() const { return (paddingLeft | paddingBottom | paddingRight | paddingTop) != 0; }
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Arguments in the order left, bottom, right, top.
    void SetPadding(int32_t left, int32_t bottom, int32_t right, int32_t top);
    void SetBorder(int32_t left, int32_t bottom, int32_t right, int32_t top);
    // Every field of the other record (its name included); nothing for none.
    void CopyFrom(UISpriteData* other);
    // Its rectangle and borders only.
    void CopyBorderFrom(UISpriteData* other);

    Tarnix::String* name;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t borderLeft;
    int32_t borderRight;
    int32_t borderTop;
    int32_t borderBottom;
    int32_t paddingLeft;
    int32_t paddingRight;
    int32_t paddingTop;
    int32_t paddingBottom;
};

void RegisterUISpriteData(Tarnix::Image* game);
} // namespace Oxbel
