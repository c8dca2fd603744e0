#pragma once
// Small text utilities of the game's scripts: a text resource read whole (TextResource), the
// query part of a web address from a text map (QueryText), clock texts of a number of seconds
// and the storage folder beside the application bundle (TextUtil), comma-separated text as a
// grid of texts (CsvTable), and a singleton without behaviour (IdleSingleton). The fixed texts
// are GameNames'. Main thread.
#include "Scripts/Game/Shell/Singletons.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
template<class K, class V>
class Dictionary;
} // namespace Tarnix

namespace Game
{
class TextResource : public Tarnix::Object
{
    TARNIX_CLASS(TextResource, Tarnix::Object)
public:
    // The text of the text asset at the resource path; NullReferenceException when nothing, or
    // no text asset, is there.
    static Tarnix::String* Load(Tarnix::String* path);
};

class QueryText : public Tarnix::Object
{
    TARNIX_CLASS(QueryText, Tarnix::Object)
public:
    using TextMap = Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>;
    // Pair i for each i when the arrays are of one length (a repeated key raises the map's
    // ArgumentException), else an empty map.
    static TextMap* ToDictionary(Tarnix::ArrayOf<Tarnix::String*>* keys, Tarnix::ArrayOf<Tarnix::String*>* values);
    // The prefix, then "key=value" pairs joined by the list separator in the map's order, keys
    // and values percent-encoded (RFC 3986's unreserved characters kept, UTF-8 bytes).
    static Tarnix::String* ToQuery(TextMap* map);
    // The text percent-encoded as ToQuery writes keys and values.
    static Tarnix::String* Escape(Tarnix::String* text);
};

class TextUtil : public Tarnix::Object
{
    TARNIX_CLASS(TextUtil, Tarnix::Object)
public:
    // Hours (whole days dropped), minutes and seconds, two digits each.
    static Tarnix::String* FormatHms(int32_t seconds);
    // The same of a double number of seconds (milliseconds kept, then dropped from the text);
    // NaN raises ArgumentException, a span past the time span's range ArgumentOutOfRangeException.
    static Tarnix::String* FormatHmsDouble(double seconds);
    // Minutes (whole hours dropped) and seconds.
    static Tarnix::String* FormatMs(int32_t seconds);
    // The application's data path less its last five characters, cut at its last "/", then the
    // storage suffix: the folder holding the bundle. ArgumentOutOfRangeException when the path
    // is too short or has no "/" left.
    static Tarnix::String* StorageFolderPath();
    // The same from a given data path.
    static Tarnix::String* StorageFolderPathOf(Tarnix::String* dataPath);
};

class CsvTable : public Tarnix::Object
{
    TARNIX_CLASS(CsvTable, Tarnix::Object)
public:
    using Column = Tarnix::ArrayOf<Tarnix::String*>;
    using Grid = Tarnix::ArrayOf<Column*>;
    // The line's fields in order: plain, quoted (commas inside; the quotes are not the field's)
    // or empty between two commas. An empty line has none.
    static Tarnix::ArrayOf<Tarnix::String*>* ParseLine(Tarnix::String* line);
    // grid[x][y]: (widest line's field count + 1) columns of (line count + 1) cells; a cell no
    // field filled stays null; doubled quotes in a field read as one.
    static Grid* ParseGrid(Tarnix::String* text);
    // Every cell but the last column's and the last row's, each followed by the cell separator,
    // a line separator after each row, as one log line.
    static void LogGrid(Grid* grid);
};

class IdleSingleton : public Singleton<IdleSingleton>
{
    TARNIX_CLASS(IdleSingleton, Singleton<IdleSingleton>)
public:
    void Start() override {}
    void OnEnable() override {}
    void OnDisable() override {}
};

void RegisterTextUtilities(Tarnix::Image* game);
} // namespace Game
