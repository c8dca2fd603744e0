#pragma once
// PNG files of presented frames (libpng). Any thread.

// Writes width x height RGBA8 pixels; bottomUp: the first row is the image's last. False (with
// a line on stderr) when the file cannot be written.
bool WriteCapturePNG(const char* path, const unsigned char* pixels, int width, int height, bool bottomUp);
