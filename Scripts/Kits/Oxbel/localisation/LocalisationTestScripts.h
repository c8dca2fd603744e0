#pragma once
// Script classes of the localisation tests ("OxbelTests"): the table's loader and change callback
// over bytes and counters a test sets, a listener of the language broadcast, and an in-memory
// preference store behind the engine's preference calls (so a "restart" keeps what was stored).
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <functional>
#include <map>
#include <string>

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
class LocalizationChangeCallback;
class LocalizationLoader;
} // namespace Oxbel

namespace OxbelTest
{
namespace TE = TrelmEngine;

class LocalizationSource : public Tarnix::Object
{
    TARNIX_CLASS(LocalizationSource, Tarnix::Object)
public:
    // The bytes set for the name in Resources(), else null.
    static Tarnix::ArrayOf<uint8_t>* Bytes(Tarnix::String* name);
    static void Changed();

    static std::map<std::string, std::string>& Resources();
    static inline int changes = 0;
    static Oxbel::LocalizationLoader* NewLoader();
    static Oxbel::LocalizationChangeCallback* NewChangeCallback();
};

class LanguageListener : public TE::MonoBehaviour
{
    TARNIX_CLASS(LanguageListener, TE::MonoBehaviour)
public:
    void OnLanguageChanged();
    static inline int heard = 0;
    // What a listener does as it hears the change, after counting it (none when empty).
    static inline std::function<void(LanguageListener*)> reaction;
};

// The engine's preference calls over a map for the test's life; the map survives Uninstall's
// opposite, so a second Install sees what was stored (a restart of the table, not the store).
std::map<std::string, std::string>& StoredPreferences();
void InstallMemoryPreferences();
void UninstallMemoryPreferences();

void RegisterLocalisationTestScripts(Tarnix::Image* game);
} // namespace OxbelTest
