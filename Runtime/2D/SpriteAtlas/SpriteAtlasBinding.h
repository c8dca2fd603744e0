#pragma once
// How sprites reach the atlases (they sit below them): the hooks a sprite binds through, installed
// with the atlas class and removed with it.

void InstallSpriteAtlasBinding();
void RemoveSpriteAtlasBinding();
