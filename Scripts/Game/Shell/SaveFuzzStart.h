#pragma once
// The saved-progress fuzz targets' start, their LLVMFuzzerInitialize: the object model and the
// script runtime as the game's tests start them (the engine's images and the game image, a
// script manager over them), the preference store under a bundle path of its own whose file
// writes are dropped (every input is stored, none is kept).
#include <cstddef>

// Stores text under the key through the engine's preferences, as a run before would have; false
// when the store refuses it (over its bounds).
bool StoreFuzzText(const char* key, const char* text, size_t size);
// After an input: collects now and then, so that garbage of the inputs stays bounded.
void AfterFuzzInput();
