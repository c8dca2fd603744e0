#pragma once
// The name of the image that holds the game's script classes, and in tests the script classes
// that stand in for them. Everything that registers, finds or stores that image reads it here.
namespace Tarnix
{
// Its assembly name, as type names qualified with their assembly carry it.
inline constexpr char kGameAssemblyName[] = "Game";
// Its file name, by which images are registered and found.
inline constexpr char kGameImageFileName[] = "Game.dll";
}
