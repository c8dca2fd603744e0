/*
 * Finds which installed font file and face index serve a family and style, and opens that face
 * into the caller's FontFaceMap. Both loaders go through Table(), which creates the shared record
 * and fills it with the fonts the platform lists. A listed entry becomes usable once ScanFontFile
 * has read the file the platform matched and recorded its faces through RegisterEntry. The loader
 * for a character keeps its own answers and hands the chosen key to the loader by key. The record
 * lasts until FreeSystemFontTable; a later lookup builds it again.
 */
#include "Modules/TextRendering/GetFonts/SystemFontTable.h"

#include "Modules/TextRendering/Public/DynamicFontFreeType.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <set>
#include <string>
#include <tuple>

namespace TextRendering
{
namespace
{
// An empty path: no installed font has the key. Face index -1: listed, not scanned yet.
struct SystemFontEntry
{
    std::string path;
    int32_t faceIndex = -1;
    int32_t glyphCount = 0;
};

// Holds no open faces, just paths and indices: each FontFaceMap opens a face of its own from them.
struct SystemFonts
{
    std::map<FontFaceKey, SystemFontEntry, std::less<FontFaceKey>, stl_allocator<std::pair<const FontFaceKey, SystemFontEntry>, kMemFontId>> table;
    std::set<std::string, std::less<std::string>, stl_allocator<std::string, kMemFontId>> scannedPaths;
    // (family, style, character) -> the key of the face the platform gave it; an empty name: none.
    using CharacterQuestion = std::tuple<std::string, int32_t, int32_t>;
    std::map<CharacterQuestion, FontFaceKey, std::less<CharacterQuestion>, stl_allocator<std::pair<const CharacterQuestion, FontFaceKey>, kMemFontId>>
        characterAnswers;
};

SystemFonts* s_SystemFonts = nullptr;

// Gives the same bits as EngineFontStyle (bold 1, italic 2, both 3), so keys made from platform
// records and from scanned faces compare equal.
int32_t Traits(bool bold, bool italic) { return (bold ? 1 : 0) | (italic ? 2 : 0); }

// The first real face found for a key wins; a listed-only entry gives way to it.
void RegisterEntry(const FontFaceKey& key, const SystemFontEntry& entry)
{
    // Missing entries have face index 0, not -1, so a later scan does not replace them either.
    auto found = s_SystemFonts->table.find(key);
    if (found == s_SystemFonts->table.end())
        s_SystemFonts->table.emplace(key, entry);
    else if (found->second.faceIndex == -1)
        found->second = entry;
}

void ListInstalledFont(void*, const PlatformFontRecord& font)
{
    if (font.familyName == nullptr || font.familyName[0] == 0)
        return;
    SystemFontEntry entry;
    entry.path = font.path != nullptr ? font.path : "";
    RegisterEntry(FontFaceKey{font.familyName, Traits(font.bold, font.italic)}, entry);
}

SystemFonts& Table()
{
    if (s_SystemFonts == nullptr)
    {
        // The pointer must be set before the listing starts, because ListInstalledFont reaches the
        // table through it.
        s_SystemFonts = TRELM_NEW(SystemFonts, kMemFont)();
        PlatformListSystemFonts(&ListInstalledFont, nullptr);
    }
    return *s_SystemFonts;
}

// Registers every scalable, named face of the file (a collection holds several).
void ScanFontFile(const std::string& path)
{
    FT_Library library = GetFreeTypeLibrary();
    if (library == nullptr)
        return;
    // The count is a guess of one until face 0 opens and reports the real number: a collection of
    // three then goes on to indices 1 and 2. If face 0 does not open, the loop ends there.
    for (FT_Long i = 0, count = 1; i < count; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), i, &face) != 0)
            continue;
        count = face->num_faces;
        if (face->family_name != nullptr && (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0)
        {
            SystemFontEntry entry;
            entry.path = path;
            entry.faceIndex = int32_t(i);
            entry.glyphCount = int32_t(face->num_glyphs);
            RegisterEntry(FontFaceKey{face->family_name, EngineFontStyle(face->style_flags)}, entry);
        }
        // The scan needs the names and numbers only, so each face is closed again; loading reopens
        // it by path and index.
        FT_Done_Face(face);
    }
}

// Collects the platform's answer to one question; found stays false when the callback is not
// called.
struct Match
{
    bool found = false;
    std::string family;
    std::string path;
    int32_t traits = 0;
};

void ReceiveMatch(void* context, const PlatformFontRecord& font)
{
    Match& match = *static_cast<Match*>(context);
    match.found = true;
    match.family = font.familyName != nullptr ? font.familyName : "";
    match.path = font.path != nullptr ? font.path : "";
    match.traits = Traits(font.bold, font.italic);
}

// The empty path says there is no font, and the index 0 marks the key as settled, so the platform
// is not asked about it again.
const SystemFontEntry kMissing{std::string(), 0, 0};
}

FT_FaceRec_* LoadSystemFontFace(FontFaceMap& faces, const FontFaceKey& key)
{
    SystemFonts& fonts = Table();
    auto entry = fonts.table.find(key);
    // Only an unknown or merely listed key goes to the platform. Scanned and missing entries skip
    // this block.
    if (entry == fonts.table.end() || entry->second.faceIndex == -1)
    {
        Match match;
        PlatformSystemFontFallback(key.name.c_str(), (key.style & 1) != 0, (key.style & 2) != 0, &ReceiveMatch, &match);
        // The insert succeeds once per path, so a file shared by several keys is scanned a single
        // time.
        if (match.found && !match.path.empty() && fonts.scannedPaths.insert(match.path).second)
            ScanFontFile(match.path);
        entry = fonts.table.find(key);
        if (!match.found || match.path.empty() || match.family != key.name)
        {
            // An always-substituting match of another family is no answer for this one.
            if (entry == fonts.table.end() || entry->second.faceIndex == -1)
                fonts.table[key] = kMissing;
        }
        else
        {
            // The platform may answer with another style of the family. A request for style 1
            // answered by the regular face finds the entry under style 0 and copies it to the
            // requested key.
            const auto matched = fonts.table.find(FontFaceKey{match.family, match.traits});
            if (matched != fonts.table.end() && matched->second.faceIndex != -1)
            {
                fonts.table[key] = matched->second;
            }
            else
            {
                fonts.table[key] = kMissing;
                // The matched key is settled too; its file gave no face under that name and style.
                fonts.table[FontFaceKey{match.family, match.traits}] = kMissing;
            }
        }
        entry = fonts.table.find(key);
    }
    // These two cases leave the caller's map untouched, whereas a file that fails to open is
    // stored below as a null face and is not tried again through that map.
    if (entry->second.path.empty() || GetFreeTypeLibrary() == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(GetFreeTypeLibrary(), entry->second.path.c_str(), entry->second.faceIndex, &face) != 0)
        face = nullptr;
    faces.Set(key, face);
    return face;
}

FT_FaceRec_* LoadSystemFontFaceForCharacter(FontFaceMap& faces, const FontFaceKey& family, int32_t character)
{
    SystemFonts& fonts = Table();
    const SystemFonts::CharacterQuestion question{family.name, family.style, character};
    auto answer = fonts.characterAnswers.find(question);
    if (answer == fonts.characterAnswers.end())
    {
        Match match;
        FontFaceKey key{std::string(), 0};
        // A negative code is not put to the platform; it is stored as unanswered like any other
        // miss.
        if (character >= 0 &&
            PlatformSystemFontForCharacter(family.name.c_str(), (family.style & 1) != 0, (family.style & 2) != 0, uint32_t(character), &ReceiveMatch, &match) &&
            !match.path.empty())
        {
            if (fonts.scannedPaths.insert(match.path).second)
                ScanFontFile(match.path);
            key = FontFaceKey{match.family, match.traits};
            // A file whose faces did not scan (not scalable, unreadable) gives no face.
            const auto entry = fonts.table.find(key);
            // Keeping just keys with a scanned face means LoadSystemFontFace can open the answer
            // without asking the platform by family.
            if (entry == fonts.table.end() || entry->second.faceIndex == -1 || entry->second.path.empty())
                key = FontFaceKey{std::string(), 0};
        }
        answer = fonts.characterAnswers.emplace(question, key).first;
    }
    if (answer->second.name.empty())
        return nullptr;
    FT_FaceRec_* face = nullptr;
    // The answer is shared by all fonts, but the open face belongs to one map, so this map is
    // checked before another copy is opened.
    if (faces.Find(answer->second, face))
        return face;
    return LoadSystemFontFace(faces, answer->second);
}

void FreeSystemFontTable()
{
    if (s_SystemFonts == nullptr)
        return;
    TRELM_DELETE(s_SystemFonts, kMemFont);
    s_SystemFonts = nullptr;
}
}
