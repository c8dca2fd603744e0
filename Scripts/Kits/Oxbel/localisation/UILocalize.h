#pragma once
// UILocalize ("Oxbel/UI/Localize"): shows the localised text of its key on the widget of its
// object: a label's text (or, when the label is an input field's, the field's default text), or
// an atlas sprite's name (and its button's normal sprite when the button colours that sprite).
// An empty key is taken from the label's text. Looked up at start, at every enable and at every
// language change. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;

class UILocalize : public TE::MonoBehaviour
{
    TARNIX_CLASS(UILocalize, TE::MonoBehaviour)
public:
    void SetValue(Tarnix::String* value);
    void Relocalize();
    void OnEnable();
    void Start();
    void OnLanguageChanged() { Relocalize(); }

    Tarnix::String* key;
    bool started;
};

void RegisterUILocalize(Tarnix::Image* game);
} // namespace Oxbel
