#pragma once
// What Game.BoardWindow draws over the board scene, shared by the behaviour (the player's), the
// data writer and the check of its pictures: one window holding a label (the built-in box
// texture as its image), a text field of the player's name under it and a button, in the
// built-in skin, whose window and button styles have the built-in skin's textures as
// backgrounds, sliced by a one-texel border (the text field's has none: an empty field shows
// nothing). Rects in GUI points (y down, from the screen's upper left); the label's, field's and
// button's inside the window.
namespace GameNames
{
inline constexpr char kBoardWindowClass[] = "BoardWindow";
struct BoardRect
{
    float x, y, width, height;
};
inline constexpr BoardRect kBoardWindowRect = {30.0f, 60.0f, 160.0f, 110.0f};
inline constexpr BoardRect kBoardLabelRect = {12.0f, 24.0f, 60.0f, 20.0f};
inline constexpr BoardRect kBoardNameFieldRect = {12.0f, 44.0f, 136.0f, 16.0f};
inline constexpr BoardRect kBoardButtonRect = {12.0f, 60.0f, 136.0f, 36.0f};
inline constexpr char kBoardLabelImage[] = "GameSkin/box.png";
}
