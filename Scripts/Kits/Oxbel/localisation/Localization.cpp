/*
 * Answers keys with texts in the current language from tables read out of CSV or single-language
 * data. The main table maps a key to an array with one slot per entry of languageNames, and
 * languageIndex picks the slot; beside it stand a one-language table and a set of overrides that
 * win over both. All of this is static state, set up by the type initializer, and the tables are
 * read when a look-up first needs them. Choosing a language stores the preference, then tells
 * onChange and the UI roots. A change to languageNames must keep its order, since the slots in the
 * arrays depend on it.
 */
#include "Scripts/Kits/Oxbel/localisation/Localization.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Scripts/Kits/Oxbel/core/ByteReader.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"

#include <new>
#include <string>
#include <unordered_map>

namespace Oxbel
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::String;

namespace
{
// Log texts.
constexpr const char* kNoData = "Localization: no localisation data is present";
constexpr const char* kLanguageNotFound = "Localization: language not found, using the first one instead: ";
constexpr const char* kRepeatedKey = "Localization: the key is listed twice, the later row wins: ";
constexpr const char* kRowFailed = "Localization: the row could not be added: ";
constexpr const char* kRepeatedLanguage = "Localization: the table names a language twice and is refused: ";
constexpr const char* kMissingLanguage = "Localization: no table holds the language, the current one stays: ";
constexpr const char* kFormatFailed = "Localization: the text could not be formatted: ";
constexpr const char* kFormatArrayFailed = "Localization: the text could not be formatted with ";
constexpr const char* kFormatArrayKey = " values: ";
constexpr const char* kPreferenceRefused = "Localization: the language could not be stored: ";

// Throws when no string could be made, so callers use the result without a null check.
String* TableText(const char* utf8)
{
    String* text = String::New(utf8);
    if (text == nullptr)
        throw std::bad_alloc();
    return text;
}

String* TableText(const std::string& utf8)
{
    String* text = String::NewWithLength(utf8.data(), utf8.size());
    if (text == nullptr)
        throw std::bad_alloc();
    return text;
}

bool NoText(String* text)
{
    return text == nullptr || text->GetLength() == 0;
}

bool SameName(String* a, String* b)
{
    // Two nulls are the same name, but null and an empty string are not.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->EqualsUtf16(b->GetChars(), b->GetLength());
}

String* Suffixed(String* a, const char* b)
{
    return TableText(Tarnix::Utf8Of(a) + b);
}

void WarnOf(const char* text, String* subject)
{
    TE::Debug::LogWarning(TableText(std::string(text) + Tarnix::Utf8Of(subject)));
}

void ErrorOf(const char* text, String* subject)
{
    TE::Debug::LogError(TableText(std::string(text) + Tarnix::Utf8Of(subject)));
}

String* PrefKey()
{
    return TableText(Localization::LanguagePrefKey);
}

String* StoredLanguage(String* fallback)
{
    // The fallback is returned as it stands when nothing is stored, so null can serve as one.
    String* key = PrefKey();
    return TE::PlayerPrefs::HasKey(key) ? TE::PlayerPrefs::GetString(key, fallback) : fallback;
}

// A refused write keeps the language for this run and says so.
void StoreLanguage(String* name)
{
    try
    {
        TE::PlayerPrefs::SetString(PrefKey(), name);
    }
    catch (const Tarnix::ManagedException& refused)
    {
        // Other managed exceptions go on to the caller; a failed preference write alone is
        // tolerated.
        if (refused.As<TE::PreferenceWriteException>() == nullptr)
            throw;
        WarnOf(kPreferenceRefused, name);
    }
}

Localization::Texts* NewTexts(int32_t length)
{
    auto* texts = Localization::Texts::New(length);
    if (texts == nullptr)
        throw std::bad_alloc();
    return texts;
}

int32_t LanguageCount()
{
    return Localization::languageNames != nullptr ? Localization::languageNames->GetLength() : 0;
}

// The index of the name in languageNames, -1 when absent.
int32_t IndexOfLanguage(String* name)
{
    for (int32_t i = 0; i < LanguageCount(); ++i)
        if (SameName((*Localization::languageNames)[i], name))
            return i;
    return -1;
}

void AppendLanguage(String* name)
{
    // The array has a fixed length, so a longer copy takes its place. Existing languages keep
    // their index and the new one comes last; the texts in the table do not grow here, which is
    // GrowTable's part.
    const int32_t count = LanguageCount();
    Localization::Texts* names = NewTexts(count + 1);
    for (int32_t i = 0; i < count; ++i)
        Collector::StoreReference(&(*names)[i], (*Localization::languageNames)[i]);
    Collector::StoreReference(&(*names)[count], name);
    Collector::StoreReference(&Localization::languageNames, names);
}

// Every entry's texts one slot longer, the new slot holding the first language's text.
void GrowTable()
{
    Localization::MultiTable* old = Localization::multiLanguageTable;
    Localization::MultiTable* grown = Localization::MultiTable::New();
    if (grown == nullptr)
        throw std::bad_alloc();
    // A second table is filled and swapped in at the end, so the loop never changes the table it
    // walks and running out of memory midway leaves the old one in place. With texts {"Yes", "Ja"}
    // the entry becomes {"Yes", "Ja", "Yes"}.
    for (auto& entry : *old)
    {
        Localization::Texts* texts = entry.m_Value;
        const int32_t length = texts != nullptr ? texts->GetLength() : 0;
        Localization::Texts* longer = NewTexts(length + 1);
        for (int32_t i = 0; i < length; ++i)
            Collector::StoreReference(&(*longer)[i], (*texts)[i]);
        Collector::StoreReference(&(*longer)[length], length > 0 ? (*texts)[0] : static_cast<String*>(nullptr));
        grown->Set(entry.m_Key, longer);
    }
    Collector::StoreReference(&Localization::multiLanguageTable, grown);
}

// A key's texts with room for every known language (older arrays are grown in place of the old).
Localization::Texts* TextsWithRoom(Localization::Texts* texts)
{
    const int32_t count = LanguageCount();
    // An array that is long enough comes back itself, so writing to it changes the table's entry.
    // A longer copy has null in its new slots and reaches the table only when the caller sets it.
    if (texts != nullptr && texts->GetLength() >= count)
        return texts;
    Localization::Texts* room = NewTexts(count);
    for (int32_t i = 0; texts != nullptr && i < texts->GetLength(); ++i)
        Collector::StoreReference(&(*room)[i], (*texts)[i]);
    return room;
}

using IndexMap = std::unordered_map<std::u16string, int32_t>;

std::u16string UnitsOf(String* text)
{
    return std::u16string(text->GetChars(), size_t(text->GetLength()));
}

// Adds one record, whose field 0 is the key and whose field i is the text of language i - 1. A
// null fileLanguages means the file defines the language order; otherwise the columns are matched
// to known languages by name.
void AddRow(Localization::Texts* row, Localization::Texts* fileLanguages, const IndexMap& indexOf)
{
    const int32_t fields = row->GetLength();
    // A record without a key or without a single text is passed over silently.
    if (fields < 2 || NoText((*row)[0]))
        return;
    String* key = (*row)[0];
    Localization::MultiTable* table = Localization::multiLanguageTable;
    Localization::Texts* texts = nullptr;
    const int32_t known = LanguageCount();
    if (fileLanguages == nullptr)
    {
        texts = NewTexts(known);
        // Surplus fields are dropped, and languages the row has no field for keep a null slot.
        for (int32_t i = 1; i < fields && i - 1 < known; ++i)
            Collector::StoreReference(&(*texts)[i - 1], (*row)[i]);
    }
    else
    {
        Localization::Texts* existing = nullptr;
        table->TryGetValue(key, existing);
        // Starting from the existing texts keeps those of languages this file does not name.
        texts = TextsWithRoom(existing);
        for (int32_t i = 1; i < fields && i - 1 < fileLanguages->GetLength(); ++i)
        {
            // With known languages English, German and French and a file that holds French alone,
            // the row's field 1 goes to slot 2.
            auto found = indexOf.find(UnitsOf((*fileLanguages)[i - 1]));
            if (found != indexOf.end() && found->second < texts->GetLength())
                Collector::StoreReference(&(*texts)[found->second], (*row)[i]);
        }
    }
    if (table->ContainsKey(key))
    {
        // When merging, replacing an entry is the normal case; a warning is due only when one file
        // lists the key twice.
        table->Set(key, texts);
        if (fileLanguages == nullptr)
            WarnOf(kRepeatedKey, key);
        return;
    }
    try
    {
        // A managed exception from one row is logged and ends here, so the rows after it are still
        // read.
        table->Add(key, texts);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        Tarnix::Exception* exception = failure.GetException();
        TE::Debug::LogError(TableText(std::string(kRowFailed) + Tarnix::Utf8Of(key) + ": " + Tarnix::Utf8Of(exception ? exception->GetMessage() : nullptr)));
    }
}

// The record's fields copied out of the reader's shared list into an array the collector sees;
// null at the end (or a record of no fields).
Localization::Texts* ReadRow(ByteReader* reader, int32_t skip)
{
    // `skip` leaves out leading fields: the header is read with 1 to drop the title of the key
    // column, so a header of three fields yields two languages. A record with no more fields than
    // `skip` gives an empty array, not null.
    ByteReader::StringList* fields = reader->ReadCSV();
    if (fields == nullptr || fields->size == 0)
        return nullptr;
    const int32_t count = fields->size > skip ? fields->size - skip : 0;
    Localization::Texts* row = NewTexts(count);
    for (int32_t i = 0; i < count; ++i)
        Collector::StoreReference(&(*row)[i], reinterpret_cast<String*>(fields->buffer->Data()[i + skip]));
    return row;
}

// A text of the table's slot: empty for none.
bool HasTextAt(Localization::Texts* texts, int32_t index)
{
    return texts != nullptr && index >= 0 && index < texts->GetLength() && !NoText((*texts)[index]);
}

String* VariantOf(String* key)
{
    // Null means the scheme has no variant of its own, and the plain key is then the only one
    // looked up.
    switch (UICamera::GetCurrentScheme())
    {
    case InputScheme::Touch: return Suffixed(key, Localization::TouchSuffix);
    case InputScheme::Controller: return Suffixed(key, Localization::ControllerSuffix);
    default: return nullptr;
    }
}

// Get's steps 1 to 5 (Has: quietly); false where Get answers null.
bool PrepareLookup(String* key, bool quiet)
{
    if (NoText(key))
        return false;
    // The table has to be loaded before languageNames is tested, because loading is what fills it.
    Localization::GetTable();
    if (Localization::languageNames == nullptr)
    {
        if (!quiet)
            TE::Debug::LogError(TableText(kNoData));
        return false;
    }
    String* language = Localization::GetLanguage();
    // An index of -1 means not resolved yet, as after SetLanguageTable; the name is searched once
    // and the index kept for later look-ups.
    if (Localization::languageIndex == -1)
    {
        Localization::languageIndex = IndexOfLanguage(language);
        if (Localization::languageIndex == -1 && LanguageCount() > 0)
        {
            // Falling back to the first language changes the state in memory alone: no preference
            // is written and no change is announced.
            Localization::languageIndex = 0;
            Collector::StoreReference(&Localization::currentLanguage, (*Localization::languageNames)[0]);
            if (!quiet)
                WarnOf(kLanguageNotFound, language);
        }
    }
    return true;
}

// One key through the overrides, the table and the one-language table; null when none has it.
// An empty slot of the table falls through when `skipEmpty` (a scheme variant), else the first
// language's text answers.
String* LookUpKey(String* key, bool skipEmpty)
{
    String* text = nullptr;
    // An override answers first, whatever the language.
    if (Localization::overrides->TryGetValue(key, text))
        return text;
    Localization::Texts* texts = nullptr;
    if (Localization::languageIndex != -1 && Localization::multiLanguageTable->TryGetValue(key, texts))
    {
        if (HasTextAt(texts, Localization::languageIndex))
            return (*texts)[Localization::languageIndex];
        // A plain key the table holds ends here, with the first language's text or an empty
        // string, and the one-language table is not asked. An empty variant slot goes on, so that
        // Get can still fall back to the plain key.
        if (!skipEmpty)
        {
            String* first = texts != nullptr && texts->GetLength() > 0 ? (*texts)[0] : nullptr;
            return first != nullptr ? first : String::Empty();
        }
    }
    if (Localization::singleLanguageTable->TryGetValue(key, text))
        return text;
    return nullptr;
}

bool HeldAnywhere(String* key)
{
    // Tests for the presence of the key, not for a text: a key whose slot is empty still counts as
    // held.
    String* text = nullptr;
    Localization::Texts* texts = nullptr;
    return Localization::overrides->TryGetValue(key, text) ||
           (Localization::languageIndex != -1 && Localization::multiLanguageTable->TryGetValue(key, texts)) ||
           Localization::singleLanguageTable->TryGetValue(key, text);
}

String* FormatOrKey(String* key, Tarnix::ArrayOf<Tarnix::Object*>* values, bool arrayForm)
{
    try
    {
        return TE::InvariantText::Format(Localization::Get(key), values);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        // Only failures of the system kind turn into a log entry with the key as the answer, so a
        // bad format string shows the key on screen. Others pass through.
        if (failure.As<Tarnix::SystemException>() == nullptr)
            throw;
        if (arrayForm)
            TE::Debug::LogError(TableText(std::string(kFormatArrayFailed) + std::to_string(values != nullptr ? values->GetLength() : 0) + kFormatArrayKey +
                                     Tarnix::Utf8Of(key)));
        else
            ErrorOf(kFormatFailed, key);
        return key;
    }
}

Tarnix::ArrayOf<Tarnix::Object*>* ValueArray(std::initializer_list<Tarnix::Object*> values)
{
    auto* array = Tarnix::ArrayOf<Tarnix::Object*>::New(int32_t(values.size()));
    if (array == nullptr)
        throw std::bad_alloc();
    int32_t i = 0;
    for (Tarnix::Object* value : values)
        Collector::StoreReference(&(*array)[i++], value);
    return array;
}

Tarnix::ArrayOf<uint8_t>* ResourceBytes(String* name)
{
    // A custom loader replaces the resources completely; when it returns null, Resources is not
    // tried.
    if (Localization::customLoader != nullptr)
        return Localization::customLoader->Invoke(name);
    auto* asset = TE::Resources::Load<TE::TextAsset>(name);
    return TE::Object::op_Implicit(asset) ? asset->GetBytes() : nullptr;
}
} // namespace

// ---- Delegates ----

Tarnix::ArrayOf<uint8_t>* LocalizationLoader::Invoke(Tarnix::String* path)
{
    void* arguments[] = {path};
    return static_cast<Tarnix::ArrayOf<uint8_t>*>(MulticastDelegate::Invoke(arguments, nullptr));
}

void LocalizationChangeCallback::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

// ---- Loading ----

void Localization::LazyLoad()
{
    StaticClass()->EnsureInitialized();
    // The flag makes this cheap after the first call. LoadTable sets it even when no data is
    // found, so a missing table is not searched for on each look-up.
    if (!tableLoaded)
        LoadTable(StoredLanguage(TableText(DefaultLanguageName)), false);
}

bool Localization::LoadTable(String* name, bool merge)
{
    StaticClass()->EnsureInitialized();
    Tarnix::ArrayOf<uint8_t>* bytes = nullptr;
    // The shared table is read while the flag is down. Later calls come here with null bytes,
    // which LoadCsv refuses at once, and go straight on to the resource named after the language.
    if (!tableLoaded)
    {
        bytes = ResourceBytes(TableText(TableResourceName));
        tableLoaded = true;
    }
    if (LoadCsv(bytes, merge))
        return true;
    if (NoText(name))
        name = currentLanguage;
    if (NoText(name))
        return false;
    // The language's own resource is preferred; without one, the bytes that failed as a CSV table
    // are read as a dictionary.
    if (Tarnix::ArrayOf<uint8_t>* own = ResourceBytes(name))
        bytes = own;
    if (bytes == nullptr)
        return false;
    SetLanguageTable(name, ByteReader::New(bytes)->ReadDictionary());
    return true;
}

bool Localization::LoadCsv(Tarnix::ArrayOf<uint8_t>* bytes, bool merge)
{
    StaticClass()->EnsureInitialized();
    if (bytes == nullptr)
        return false;
    ByteReader* reader = ByteReader::New(bytes);
    // Dropping the key column's title makes header slot i the language of row field i + 1.
    Texts* header = ReadRow(reader, 1);
    if (header == nullptr || header->GetLength() < 1)
        return false;
    const int32_t languages = header->GetLength();
    // A language named twice would leave two columns under one name: refused before anything
    // changes.
    {
        IndexMap seen;
        for (int32_t i = 0; i < languages; ++i)
            if (!seen.emplace(UnitsOf((*header)[i]), i).second)
            {
                ErrorOf(kRepeatedLanguage, (*header)[i]);
                return false;
            }
    }
    // Without a current language this counts as a first load, even though LoadTable has already
    // raised the flag; the branch below then picks the language.
    if (NoText(currentLanguage))
        tableLoaded = false;
    // A table that is loaded, an explicit merge or a read started by the callback adds to what is
    // there. With no known languages there is nothing to add to, so the file replaces everything.
    const bool merging = (tableLoaded || merge || inLoadCallback) && LanguageCount() > 0;
    if (!merging)
    {
        Collector::StoreReference(&multiLanguageTable, MultiTable::New());
        if (multiLanguageTable == nullptr)
            throw std::bad_alloc();
        Collector::StoreReference(&languageNames, header);
        if (!tableLoaded)
        {
            // The stored preference wins over the file's first language. If the file does not name
            // it, no index is set here and PrepareLookup later settles on the first one.
            Collector::StoreReference(&currentLanguage, StoredLanguage((*header)[0]));
            tableLoaded = true;
        }
        for (int32_t i = 0; i < languages; ++i)
            if (SameName((*header)[i], currentLanguage))
                languageIndex = i;
    }
    else
    {
        for (int32_t i = 0; i < languages; ++i)
            if (IndexOfLanguage((*header)[i]) < 0)
            {
                // The name and the slots grow together, so each entry has a slot for the new
                // language before rows are added.
                AppendLanguage((*header)[i]);
                GrowTable();
            }
    }
    // Built after new languages were appended, so the rows of a merge find those too. It spares a
    // search through the names for every field.
    IndexMap indexOf;
    for (int32_t i = 0; i < LanguageCount(); ++i)
        indexOf.emplace(UnitsOf((*languageNames)[i]), i);
    while (Texts* row = ReadRow(reader, 0))
        AddRow(row, merging ? header : nullptr, indexOf);
    if (!inLoadCallback && onChange != nullptr)
    {
        // A read the callback starts merges and does not call it again.
        inLoadCallback = true;
        // The delegate is taken out of onChange while it runs, so a Notify inside the callback
        // does not call it again.
        ChangeCallback* callback = onChange;
        Collector::StoreReference(&onChange, static_cast<ChangeCallback*>(nullptr));
        struct Restore
        {
            ChangeCallback* callback;
            ~Restore()
            {
                // A destructor does the restoring so that it also happens when the callback
                // throws. Handlers added meanwhile are kept and come after the earlier ones.
                auto* added = onChange;
                Collector::StoreReference(&onChange, static_cast<ChangeCallback*>(Tarnix::MulticastDelegate::Combine(callback, added)));
                inLoadCallback = false;
            }
        } restore{callback};
        callback->Invoke();
    }
    // A plain load reaches onChange alone; the broadcast to the UI roots goes out here only for an
    // explicit merge.
    if (merge)
        Notify();
    return true;
}

bool Localization::LoadCsvAsset(TE::TextAsset* asset, bool merge)
{
    return LoadCsv(TE::Object::op_Implicit(asset) ? asset->GetBytes() : nullptr, merge);
}

void Localization::LoadLanguageAsset(TE::TextAsset* asset)
{
    if (!TE::Object::op_Implicit(asset))
        return;
    Tarnix::ArrayOf<uint8_t>* bytes = asset->GetBytes();
    if (bytes == nullptr)
        return;
    // The asset's name becomes the name of the language.
    SetLanguageTable(asset->GetName(), ByteReader::New(bytes)->ReadDictionary());
}

bool Localization::Reload()
{
    // Lowering the flag makes LoadTable read the shared table again. It raises the flag before
    // parsing, so with a current language and known names the file is merged into the present
    // entries, and keys missing from it stay.
    tableLoaded = false;
    if (!LoadTable(currentLanguage, true))
        return false;
    Notify();
    return true;
}

// ---- Tables ----

Localization::MultiTable* Localization::GetTable()
{
    LazyLoad();
    return multiLanguageTable;
}

void Localization::SetTable(MultiTable* table)
{
    StaticClass()->EnsureInitialized();
    // Null empties the table and lowers the flag, so the next look-up loads again; a given table
    // counts as loaded and keeps the lazy load from running.
    if (table == nullptr)
    {
        Collector::StoreReference(&multiLanguageTable, MultiTable::New());
        tableLoaded = false;
        return;
    }
    Collector::StoreReference(&multiLanguageTable, table);
    tableLoaded = true;
}

Localization::Texts* Localization::GetLanguages()
{
    LazyLoad();
    return languageNames;
}

void Localization::SetLanguageTable(String* language, SingleTable* table)
{
    StaticClass()->EnsureInitialized();
    Collector::StoreReference(&currentLanguage, language);
    StoreLanguage(language);
    Collector::StoreReference(&singleLanguageTable, table != nullptr ? table : SingleTable::New());
    tableLoaded = true;
    // The names list shrinks to this one language, so the old index no longer applies. The next
    // look-up resolves it to 0.
    languageIndex = -1;
    Texts* names = NewTexts(1);
    Collector::StoreReference(&(*names)[0], language);
    Collector::StoreReference(&languageNames, names);
    Notify();
}

void Localization::SetText(String* language, String* key, String* text)
{
    if (NoText(language) || NoText(key))
        return;
    // Loads the table first, so that a later lazy load does not come on top of the text set here.
    GetLanguages();
    if (languageNames == nullptr)
    {
        Texts* names = NewTexts(1);
        Collector::StoreReference(&(*names)[0], language);
        Collector::StoreReference(&languageNames, names);
    }
    int32_t index = IndexOfLanguage(language);
    if (index < 0)
    {
        // Appending and growing belong together: the index taken next must exist in the texts
        // already stored.
        AppendLanguage(language);
        GrowTable();
        index = LanguageCount() - 1;
    }
    Texts* texts = nullptr;
    if (!multiLanguageTable->TryGetValue(key, texts))
    {
        texts = NewTexts(LanguageCount());
        // A new key gets the text in slot 0 too, where look-ups fall back to. Setting German on a
        // new key with languages English and German gives the same text in both slots.
        Collector::StoreReference(&(*texts)[0], text);
    }
    texts = TextsWithRoom(texts);
    Collector::StoreReference(&(*texts)[index], text);
    multiLanguageTable->Set(key, texts);
}

void Localization::SetSingle(String* key, String* text)
{
    StaticClass()->EnsureInitialized();
    if (!NoText(key))
        singleLanguageTable->Set(key, text);
}

void Localization::SetOverride(String* key, String* text)
{
    StaticClass()->EnsureInitialized();
    if (NoText(key))
        return;
    // An empty text removes the override, so the tables answer for the key again.
    if (NoText(text))
        overrides->Remove(key);
    else
        overrides->Set(key, text);
}

void Localization::ClearOverrides()
{
    StaticClass()->EnsureInitialized();
    overrides->Clear();
}

// ---- Languages ----

bool Localization::HasLanguage(String* name)
{
    StaticClass()->EnsureInitialized();
    // Looks at the names known so far and does not start a load.
    return name != nullptr && IndexOfLanguage(name) >= 0;
}

String* Localization::GetLanguage()
{
    StaticClass()->EnsureInitialized();
    if (NoText(currentLanguage))
    {
        // The name is stored before it is applied, because LoadCsv treats an empty current
        // language as a first load. It stays current even if applying it fails.
        Collector::StoreReference(&currentLanguage, StoredLanguage(TableText(DefaultLanguageName)));
        ApplyLanguage(currentLanguage);
    }
    return currentLanguage;
}

void Localization::SetLanguage(String* name)
{
    StaticClass()->EnsureInitialized();
    if (SameName(name, currentLanguage))
        return;
    String* previous = currentLanguage;
    // Set ahead of applying so that loading works with the new name, and put back when no table
    // has the language.
    Collector::StoreReference(&currentLanguage, name);
    if (!ApplyLanguage(name))
        Collector::StoreReference(&currentLanguage, previous);
}

bool Localization::ApplyLanguage(String* name)
{
    StaticClass()->EnsureInitialized();
    if (!NoText(name))
    {
        // Loads only when the main table is empty. The load may fill either the main table or the
        // one-language table, which is why both are tested afterwards.
        if (multiLanguageTable->Count() == 0 && !LoadTable(name, false))
            return false;
        if (SelectLanguage(name))
            return true;
    }
    if (singleLanguageTable->Count() > 0)
        return true;
    // The tables stay: a language nobody has must not lose the texts loaded.
    if (NoText(name))
        TE::PlayerPrefs::DeleteKey(PrefKey());
    else
        WarnOf(kMissingLanguage, name);
    return false;
}

bool Localization::SelectLanguage(String* name)
{
    StaticClass()->EnsureInitialized();
    if (multiLanguageTable->Count() == 0)
        return false;
    const int32_t index = IndexOfLanguage(name);
    if (index < 0)
        return false;
    // The one-language table belongs to the language being left; its texts would otherwise still
    // answer keys the main table lacks.
    singleLanguageTable->Clear();
    languageIndex = index;
    Collector::StoreReference(&currentLanguage, (*languageNames)[index]);
    // Stored before notifying, so listeners that read the preference find the new language.
    StoreLanguage(currentLanguage);
    Notify();
    return true;
}

void Localization::Notify()
{
    // The callback runs before the broadcast, so what it changes is in place when the UI roots
    // hear of it.
    if (onChange != nullptr)
        onChange->Invoke();
    UIRoot::BroadcastToRoots(TableText(LanguageChangedMessage));
}

// ---- Look-ups ----

String* Localization::Get(String* key)
{
    if (!PrepareLookup(key, false))
        return nullptr;
    // The variant for the input scheme is tried first and must have a text of its own; then comes
    // the plain key, and at last the key itself, which makes an untranslated text visible. Null is
    // left for an empty key or no data.
    if (String* variant = VariantOf(key))
        if (String* text = LookUpKey(variant, true))
            return text;
    if (String* text = LookUpKey(key, false))
        return text;
    return key;
}

bool Localization::Has(String* key)
{
    if (!PrepareLookup(key, true))
        return false;
    String* variant = VariantOf(key);
    // Unlike Get, this does not require the variant to have a text in the current language.
    return (variant != nullptr && HeldAnywhere(variant)) || HeldAnywhere(key);
}

bool Localization::Exists(String* key)
{
    StaticClass()->EnsureInitialized();
    if (NoText(key))
        return false;
    if (!tableLoaded)
        SetLanguage(StoredLanguage(TableText(DefaultLanguageName)));
    // The touch variant is asked for whatever scheme is in use, and the overrides are not
    // consulted.
    String* touch = Suffixed(key, TouchSuffix);
    return multiLanguageTable->ContainsKey(touch) || singleLanguageTable->ContainsKey(touch) || multiLanguageTable->ContainsKey(key) ||
           singleLanguageTable->ContainsKey(key);
}

String* Localization::Format(String* key, Tarnix::ArrayOf<Tarnix::Object*>* parameters)
{
    return FormatOrKey(key, parameters, true);
}

String* Localization::Format(String* key, Tarnix::Object* a)
{
    // The forms with a fixed number of values pack them into an array and share one path; the flag
    // merely selects the wording of the log entry.
    return FormatOrKey(key, ValueArray({a}), false);
}

String* Localization::Format(String* key, Tarnix::Object* a, Tarnix::Object* b)
{
    return FormatOrKey(key, ValueArray({a, b}), false);
}

String* Localization::Format(String* key, Tarnix::Object* a, Tarnix::Object* b, Tarnix::Object* c)
{
    return FormatOrKey(key, ValueArray({a, b, c}), false);
}

// ---- State ----

void Localization::Cctor()
{
    Collector::StoreReference(&customLoader, static_cast<Loader*>(nullptr));
    Collector::StoreReference(&onChange, static_cast<ChangeCallback*>(nullptr));
    tableLoaded = false;
    Collector::StoreReference(&languageNames, static_cast<Texts*>(nullptr));
    // The tables start empty rather than null, since the look-ups call them without a null check;
    // languageNames stays null to show that nothing was loaded.
    Collector::StoreReference(&singleLanguageTable, SingleTable::New());
    Collector::StoreReference(&multiLanguageTable, MultiTable::New());
    Collector::StoreReference(&overrides, SingleTable::New());
    if (singleLanguageTable == nullptr || multiLanguageTable == nullptr || overrides == nullptr)
        throw std::bad_alloc();
    languageIndex = -1;
    Collector::StoreReference(&currentLanguage, static_cast<String*>(nullptr));
    inLoadCallback = false;
}

void ResetLocalization()
{
    // Runs the type initializer first if it is still due, so that it cannot run later and wipe
    // what was loaded after this reset.
    Localization::StaticClass()->EnsureInitialized();
    Localization::Cctor();
}

void RegisterLocalization(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using L = Localization;
    constexpr uint16_t kPublicStatic = FieldAttributes::Public | FieldAttributes::Static;
    Class* localization = ClassBuilder<L>(game, "", "Localization", TypeAttributes::Public | TypeAttributes::Abstract | TypeAttributes::Sealed);
    ClassBuilder<LocalizationLoader>(localization, "Loader", TypeAttributes::NestedPublic | TypeAttributes::Sealed).Method("Invoke", &LocalizationLoader::Invoke);
    ClassBuilder<LocalizationChangeCallback>(localization, "ChangeCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &LocalizationChangeCallback::Invoke);
    // The label's current-selection display reads texts through the links.
    GetKitLinks().localize = &Localization::Get;
    // The nested delegate types are registered before the members that use them. The Format
    // overloads share a name, so each is picked by spelling out its signature.
    ClassBuilder<L>::Extend(localization)
                              .StaticField("customLoader", &L::customLoader, kPublicStatic)
                              .StaticField("onChange", &L::onChange, kPublicStatic)
                              .StaticField("tableLoaded", &L::tableLoaded, RH::kPrivateStatic)
                              .StaticField("languageNames", &L::languageNames, RH::kPrivateStatic)
                              .StaticField("singleLanguageTable", &L::singleLanguageTable, RH::kPrivateStatic)
                              .StaticField("multiLanguageTable", &L::multiLanguageTable, RH::kPrivateStatic)
                              .StaticField("overrides", &L::overrides, RH::kPrivateStatic)
                              .StaticField("languageIndex", &L::languageIndex, RH::kPrivateStatic)
                              .StaticField("currentLanguage", &L::currentLanguage, RH::kPrivateStatic)
                              .StaticField("inLoadCallback", &L::inLoadCallback, RH::kPrivateStatic)
                              .TypeInitializer<&L::Cctor>()
                              .Method("Get", &L::Get)
                              .Method("Format", RH::Static<String*(String*, ArrayOf<Object*>*)>(&L::Format))
                              .Method("Format", RH::Static<String*(String*, Object*)>(&L::Format))
                              .Method("Format", RH::Static<String*(String*, Object*, Object*)>(&L::Format))
                              .Method("Format", RH::Static<String*(String*, Object*, Object*, Object*)>(&L::Format))
                              .Method("Has", &L::Has)
                              .Method("Exists", &L::Exists)
                              .Method("get_language", &L::GetLanguage, RH::kAccessor)
                              .Method("set_language", &L::SetLanguage, RH::kAccessor)
                              .Method("get_languages", &L::GetLanguages, RH::kAccessor)
                              .Method("get_table", &L::GetTable, RH::kAccessor)
                              .Method("set_table", &L::SetTable, RH::kAccessor)
                              .Method("LoadCsv", &L::LoadCsv)
                              .Method("LoadCsvAsset", &L::LoadCsvAsset)
                              .Method("LoadLanguageAsset", &L::LoadLanguageAsset)
                              .Method("LoadTable", &L::LoadTable, MethodAttributes::Private)
                              .Method("SetLanguageTable", &L::SetLanguageTable)
                              .Method("SetText", &L::SetText)
                              .Method("SetSingle", &L::SetSingle)
                              .Method("SetOverride", &L::SetOverride)
                              .Method("ClearOverrides", &L::ClearOverrides)
                              .Method("HasLanguage", &L::HasLanguage, MethodAttributes::Private)
                              .Method("Reload", &L::Reload)
                              .Method("Localize", &L::Localize)
                              .Method("get_isActive", &L::GetIsActive, RH::kAccessor)
                              .Method("ApplyLanguage", &L::ApplyLanguage, MethodAttributes::Private)
                              .Method("SelectLanguage", &L::SelectLanguage, MethodAttributes::Private);
}
} // namespace Oxbel
