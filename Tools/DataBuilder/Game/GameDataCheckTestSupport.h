#pragma once
// The check that loaded game data leaves no script field empty that the screens read: every
// stored field of every live behaviour of the game image's classes (the game's and the kits')
// that can hold an engine object (a single reference, an array or list of them, or one inside
// a stored nested record) must hold a live one, unless an allowance names the field.
#include <string>
#include <vector>

namespace GameDataCheck
{
// A field that may stay empty: its declaring class's full name, its name, the name of the
// objects it applies on (null: every object), and why.
struct Allowance
{
    const char* className;
    const char* field;
    const char* object;
    const char* why;
};

// "<where>: <object path> (<class>).<field path>" for each empty field, and "<where>: <object
// path> has a behaviour without its script" for each behaviour whose script did not load; sorted.
// Prefab objects' paths begin with "prefab ".
std::vector<std::string> EmptyFields(const std::string& where, const std::vector<Allowance>& allowances);
} // namespace GameDataCheck
