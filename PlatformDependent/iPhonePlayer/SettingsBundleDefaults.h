#pragma once
// The defaults of the application's settings bundle ("Settings.bundle" in the main bundle: the
// panes the system's settings show for the game), registered with the standard user defaults at
// process start, so a preference the player never changed reads the bundle's default. Main
// thread.

class NSBundle;
class NSDictionary;
class NSURL;

// Every specifier's "DefaultValue" under its "Key", from "Root.plist" and the child panes it
// leads to ("PSChildPaneSpecifier" by "File"), a later key over an earlier one; null (no
// bundle, or no defaults) or a dictionary with one reference for the caller. Missing or
// unreadable panes contribute nothing; a pane already on the way to the one being read, and
// panes deeper than 32, are skipped, so a bundle whose panes lead in a circle ends.
NSDictionary* CollectSettingsBundleDefaults();
void AddSettingsPaneDefaults(const NSURL* pane, NSDictionary& defaults, const NSBundle& settings);
void RegisterSettingsBundleDefaults();
