#pragma once
// OxbelTools: the kit's static helpers. Here: the captions of key codes, both ways, and the keys
// the event camera scans when any key goes down (OxbelToolsKeys.cpp). Main thread.
#include "Platform/Tarnix/Array.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
class OxbelTools : public Tarnix::Object
{
    TARNIX_CLASS(OxbelTools, Tarnix::Object)
public:
    // The key's caption ("/" for the slash key, a backslash for the backslash key); none for a
    // code without one.
    static Tarnix::String* GetKeyCaption(int32_t keyCode);
    // The code whose caption is exactly the text (ordinal, case-sensitive); the pause and colon
    // keys answer to second captions of their own. 0 for none, an empty text or no match.
    static int32_t KeyCodeFromCaption(Tarnix::String* caption);

    static void Cctor();
    // The scan list: every captioned key but the three lock keys, whose held state is a toggle.
    static inline Tarnix::ArrayOf<int32_t>* keys = nullptr;
};

void RegisterOxbelTools(Tarnix::Image* game);
} // namespace Oxbel
