#include "app/fonts.h"

#include <QFont>
#include <QString>

const char* const GothicFamily = "ＭＳ Ｐゴシック";
const char* const MinchoFamily = "ＭＳ Ｐ明朝";

void installFontSubstitutes() {
  // fontconfig knows no alias for the MS P fonts; IPAPGothic and IPAPMincho
  // have their metrics.
  QFont::insertSubstitution(QString::fromUtf8(GothicFamily), "IPAPGothic");
  QFont::insertSubstitution(QString::fromUtf8(MinchoFamily), "IPAPMincho");
  QFont::insertSubstitution("MS PGothic", "IPAPGothic");
  QFont::insertSubstitution("MS PMincho", "IPAPMincho");
}
