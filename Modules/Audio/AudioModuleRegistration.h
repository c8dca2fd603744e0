#pragma once
// The audio module's classes (AudioManager, module "Audio"). Before the type numbering, main
// thread; the module table's row (AudioModule.h) runs it.

void RegisterAudioTypes();
