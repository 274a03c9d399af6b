#pragma once

// The monospaced font files kept among the application's resources, registered once at start-up
// so the theme's mono font finds its family whatever the machine has installed.
namespace BundledFont {

// Registers "JetBrainsMono-Regular" and "JetBrainsMono-Bold"; a file missing from the resources
// or refused by the font database is passed over.
void registerFonts();

} // namespace BundledFont
