#pragma once
// UISavedOption ("Oxbel/Interaction/Saved Option"): keeps the state of the choice widget on its
// object in the player preferences under prefKey and restores it when enabled: a popup list's
// value, a toggle's state (1 or 0), a progress bar's value, or else the name of the checked
// toggle among its children. While enabled it stores each change through the widget's onChange;
// disabling takes off exactly the callback enabling added. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIPopupList;
class UIProgressBar;
class UIToggle;

class UISavedOption : public TE::MonoBehaviour
{
    TARNIX_CLASS(UISavedOption, TE::MonoBehaviour)
public:
    // The key's prefix when storageKey is empty: the object's name follows it.
    static constexpr char kKeyPrefix[] = "OxbelOption:";

    Tarnix::String* GetPrefKey();
    void Awake();
    void OnEnable();
    void OnDisable();
    void StoreSelection();
    void StoreToggle();
    void StoreProgress();

    Tarnix::String* storageKey;
    UIPopupList* popupList;
    UIToggle* toggle;
    UIProgressBar* progressBar;

private:
    void RestoreChildToggles();
    void StoreChildToggles();
};

void RegisterUISavedOption(Tarnix::Image* game);
} // namespace Oxbel
