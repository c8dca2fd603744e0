#pragma once
// The application's folders, as the platform's bundle and search-path queries give them.
// Each is found on first use and kept for the process lifetime; a folder that cannot be found
// gives null, and the next call tries again. Any thread.

// The application bundle: $TRELM_BUNDLE_PATH when set, else the executable's folder.
const char* TrelmBundlePath();
// The sandbox folders under $XDG_DATA_HOME/trelm3d (default ~/.local/share/trelm3d):
// "Documents" and "Library". Created (0700) when missing.
const char* TrelmDocumentsPath();
const char* TrelmLibraryPath();
// $XDG_CACHE_HOME/trelm3d (default ~/.cache/trelm3d), created (0700) when missing.
const char* TrelmCachesPath();

namespace FoundationPathsOverride
{
    // Forgets the cached folders, so the next queries read the environment again. Texts handed
    // out stay valid. Tests only; not while another thread queries.
    void Reset();
}
