#pragma once
// The popup list's two coroutines as enumerators the engine steps once a frame: watching the
// selection (the first look a frame after opening; the list closes once the selection is
// neither the one recorded at opening nor the list or something in it) and keeping the
// highlight's position tween aimed at the highlighted label. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
struct IEnumerator;
} // namespace Tarnix

namespace Oxbel
{
class UIPopupList;

class UIPopupListWatch : public Tarnix::Object
{
    TARNIX_CLASS(UIPopupListWatch, Tarnix::Object)
public:
    static Tarnix::IEnumerator* New(UIPopupList* popup);
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}

    UIPopupList* popup;
    bool looked;
};

class UIPopupListFollow : public Tarnix::Object
{
    TARNIX_CLASS(UIPopupListFollow, Tarnix::Object)
public:
    static Tarnix::IEnumerator* New(UIPopupList* popup);
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}

    UIPopupList* popup;
};

void RegisterUIPopupListLoops(Tarnix::Image* game);
} // namespace Oxbel
