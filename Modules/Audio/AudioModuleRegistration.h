#pragma once
// The audio module's classes (AudioManager, module "Audio"). Before the type numbering, main
// thread.

void RegisterAudioTypes();
