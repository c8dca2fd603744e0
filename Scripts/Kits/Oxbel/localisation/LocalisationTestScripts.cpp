/*
 * Supplies test doubles for the localisation code: named byte resources, counters for callbacks
 * and a preference store kept in a map. Tests fill Resources and hand out the delegates made here,
 * which call back into the static methods by their registered names. The preference functions
 * replace the platform's hooks between install and uninstall, while the stored map lives on in a
 * function static.
 */
#include "Scripts/Kits/Oxbel/localisation/LocalisationTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Scripts/Kits/Oxbel/localisation/Localization.h"

#include <cstring>
#include <optional>

namespace OxbelTest
{
namespace
{
// Copies by the given size, so the text needs no terminating zero and the map owns what it keeps.
std::string Key(PlatformText text)
{
    return std::string(text.data != nullptr ? text.data : "", text.size);
}

std::optional<PlatformHooks>& Previous()
{
    static std::optional<PlatformHooks> s_Previous;
    return s_Previous;
}
} // namespace

std::map<std::string, std::string>& LocalizationSource::Resources()
{
    static std::map<std::string, std::string> s_Resources;
    return s_Resources;
}

Tarnix::ArrayOf<uint8_t>* LocalizationSource::Bytes(Tarnix::String* name)
{
    // An unknown name gives null, while a name with an empty entry gives an array of length 0; a
    // test can thus tell a missing resource from an empty one.
    auto found = Resources().find(Tarnix::Utf8Of(name));
    if (found == Resources().end())
        return nullptr;
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(int32_t(found->second.size()));
    if (bytes != nullptr && !found->second.empty())
        std::memcpy(bytes->Data(), found->second.data(), found->second.size());
    return bytes;
}

void LocalizationSource::Changed()
{
    ++changes;
}

Oxbel::LocalizationLoader* LocalizationSource::NewLoader()
{
    // Bytes is static, so the delegate has no target object.
    return static_cast<Oxbel::LocalizationLoader*>(
        Tarnix::Delegate::Create(Oxbel::LocalizationLoader::StaticClass(), nullptr, StaticClass()->FindOwnMethod("Bytes", 1)));
}

Oxbel::LocalizationChangeCallback* LocalizationSource::NewChangeCallback()
{
    return static_cast<Oxbel::LocalizationChangeCallback*>(
        Tarnix::Delegate::Create(Oxbel::LocalizationChangeCallback::StaticClass(), nullptr, StaticClass()->FindOwnMethod("Changed", 0)));
}

std::map<std::string, std::string>& StoredPreferences()
{
    static std::map<std::string, std::string> s_Stored;
    return s_Stored;
}

void InstallMemoryPreferences()
{
    // The hooks are saved on the first install alone; a second one in a row would otherwise save
    // the in-memory hooks as the ones to restore.
    if (!Previous())
        Previous() = GetPlatformHooks();
    // Starting from a copy of the saved hooks leaves the calls outside the preferences as they
    // were.
    PlatformHooks hooks = *Previous();
    PlatformPreferenceCalls& calls = hooks.preferences;
    calls.setString = [](PlatformText key, PlatformText value) {
        StoredPreferences()[Key(key)] = Key(value);
        return true;
    };
    calls.getString = [](PlatformText key, PlatformTextReceiver receive, void* context) {
        auto found = StoredPreferences().find(Key(key));
        if (found == StoredPreferences().end())
            return false;
        // The receiver sees the map's own characters, so it must copy them before the entry
        // changes.
        receive(context, PlatformText{found->second.data(), found->second.size()});
        return true;
    };
    calls.hasKey = [](PlatformText key) { return StoredPreferences().count(Key(key)) != 0; };
    calls.deleteKey = [](PlatformText key) { StoredPreferences().erase(Key(key)); };
    calls.deleteAll = [] { StoredPreferences().clear(); };
    calls.sync = [] { return true; };
    SetPlatformHooks(hooks);
}

void UninstallMemoryPreferences()
{
    if (Previous())
        SetPlatformHooks(*Previous());
    // Emptying the saved value lets the next install capture the hooks afresh. The stored
    // preferences are not cleared here.
    Previous().reset();
}

void LanguageListener::OnLanguageChanged()
{
    // Counted first, so a reaction that reads `heard` already sees this call included.
    ++heard;
    if (reaction)
        reaction(this);
}

void RegisterLocalisationTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<LocalizationSource>(game, "OxbelTests", "LocalizationSource")
        .Method("Bytes", &LocalizationSource::Bytes)
        .Method("Changed", &LocalizationSource::Changed);
    ClassBuilder<LanguageListener>(game, "OxbelTests", "LanguageListener").Method("OnLanguageChanged", &LanguageListener::OnLanguageChanged);
}
} // namespace OxbelTest
