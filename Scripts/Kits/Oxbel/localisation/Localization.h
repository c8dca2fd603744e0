#pragma once
// Localization: the kit's process-wide table of interface texts, found by key, one text per
// language, one language current. Static: state lives in the class's static fields and loads
// lazily on first use from the text resource "Localization" (a CSV table, a column a language) or
// a language's own resource of key = text lines. The current language's name is a preference, so
// the choice survives restarts. Under the touch and controller schemes a key's variant (the key
// plus " Mobile" or " Controller") wins when it holds a text. After a read or a language change,
// onChange runs and every UI root's tree hears "OnLanguageChanged".
//
// Refusals keep what is loaded: a header naming a language twice refuses the table; choosing a
// language no table has keeps the previous one (a warning names it). Main thread.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Dictionary.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class TextAsset;
}

namespace Oxbel
{
// Localization.Loader: the bytes of a resource by name, or null.
class LocalizationLoader : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(LocalizationLoader, Tarnix::MulticastDelegate)
public:
    Tarnix::ArrayOf<uint8_t>* Invoke(Tarnix::String* path);
};

// Localization.ChangeCallback: void ().
class LocalizationChangeCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(LocalizationChangeCallback, Tarnix::MulticastDelegate)
public:
    void Invoke();
};

class Localization : public Tarnix::Object
{
    TARNIX_CLASS(Localization, Tarnix::Object)
public:
    using Loader = LocalizationLoader;
    using ChangeCallback = LocalizationChangeCallback;
    using Texts = Tarnix::ArrayOf<Tarnix::String*>;
    using SingleTable = Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>;
    using MultiTable = Tarnix::Dictionary<Tarnix::String*, Texts*>;

    static inline constexpr const char* TableResourceName = "Localization";
    static inline constexpr const char* LanguagePrefKey = "Language";
    static inline constexpr const char* DefaultLanguageName = "English";
    static inline constexpr const char* TouchSuffix = " Mobile";
    static inline constexpr const char* ControllerSuffix = " Controller";
    static inline constexpr const char* LanguageChangedMessage = "OnLanguageChanged";

    // The key's text in the current language; the key itself when nothing holds it; null for an
    // empty key or without any data (an error says so).
    static Tarnix::String* Get(Tarnix::String* key);
    // Get's text as a composite format over the values; the key when formatting fails (logged).
    static Tarnix::String* Format(Tarnix::String* key, Tarnix::ArrayOf<Tarnix::Object*>* parameters);
    static Tarnix::String* Format(Tarnix::String* key, Tarnix::Object* a);
    static Tarnix::String* Format(Tarnix::String* key, Tarnix::Object* a, Tarnix::Object* b);
    static Tarnix::String* Format(Tarnix::String* key, Tarnix::Object* a, Tarnix::Object* b, Tarnix::Object* c);
    static bool Has(Tarnix::String* key);
    static bool Exists(Tarnix::String* key);
    static Tarnix::String* GetLanguage();
    static void SetLanguage(Tarnix::String* name);
    static Texts* GetLanguages();
    static MultiTable* GetTable();
    static void SetTable(MultiTable* table);
    // False for null bytes, a header of fewer than two fields or one naming a language twice.
    static bool LoadCsv(Tarnix::ArrayOf<uint8_t>* bytes, bool merge);
    static bool LoadCsvAsset(TrelmEngine::TextAsset* asset, bool merge);
    static void LoadLanguageAsset(TrelmEngine::TextAsset* asset);
    static bool LoadTable(Tarnix::String* name, bool merge);
    static void SetLanguageTable(Tarnix::String* language, SingleTable* table);
    static void SetText(Tarnix::String* language, Tarnix::String* key, Tarnix::String* text);
    static void SetSingle(Tarnix::String* key, Tarnix::String* text);
    static void SetOverride(Tarnix::String* key, Tarnix::String* text);
    static void ClearOverrides();
    static bool HasLanguage(Tarnix::String* name);
    static bool Reload();
    static Tarnix::String* Localize(Tarnix::String* key) { return Get(key); }
    static bool GetIsActive() { return true; }
    static bool ApplyLanguage(Tarnix::String* name);
    static bool SelectLanguage(Tarnix::String* name);

    static void Cctor();

    static inline Loader* customLoader = nullptr;
    static inline ChangeCallback* onChange = nullptr;
    static inline bool tableLoaded = false;
    static inline Texts* languageNames = nullptr;
    static inline SingleTable* singleLanguageTable = nullptr;
    static inline MultiTable* multiLanguageTable = nullptr;
    static inline SingleTable* overrides = nullptr;
    static inline int32_t languageIndex = -1;
    static inline Tarnix::String* currentLanguage = nullptr;
    static inline bool inLoadCallback = false;

private:
    // onChange, then the broadcast to every root.
    static void Notify();
    static void LazyLoad();
};

// The static state back to its start (tests).
void ResetLocalization();
void RegisterLocalization(Tarnix::Image* game);
} // namespace Oxbel
