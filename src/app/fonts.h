#pragma once
// The windows' fonts, by the names the forms ask for, and the installed
// fonts with their metrics that stand in for them.

// "ＭＳ Ｐゴシック" and "ＭＳ Ｐ明朝" (UTF-8).
extern const char* const GothicFamily;
extern const char* const MinchoFamily;

// Maps the font names the windows ask for onto installed fonts with their
// metrics (IPA P Gothic and P Mincho). Once per program is enough; again
// does no harm.
void installFontSubstitutes();
