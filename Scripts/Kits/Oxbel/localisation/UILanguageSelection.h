#pragma once
// UILanguageSelection ("Oxbel/Interaction/Language Selection"): fills the popup list beside it
// with the known languages and shows the current one; a choice in the list makes that language
// current (and stored). Refilled at every enable after start and at every language change.
// Without a popup list on its object it logs one error naming the object at start and does
// nothing. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class EventDelegateCallback;
class UIPopupList;

class UILanguageSelection : public TE::MonoBehaviour
{
    TARNIX_CLASS(UILanguageSelection, TE::MonoBehaviour)
public:
    void Awake();
    void Start();
    void OnEnable();
    void OnLanguageChanged() { Refresh(); }
    void Refresh();
    // The shared selection callback: the reporting list's value becomes the language.
    static void OnListChange();

    UIPopupList* popupList;
    bool started;

    static inline EventDelegateCallback* selectionCallback = nullptr;
};

void RegisterUILanguageSelection(Tarnix::Image* game);
} // namespace Oxbel
