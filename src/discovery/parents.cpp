/*
 * Bounds and cleans text from the LAN, and turns a player's name into an instance name of at most
 * 63 UTF-8 bytes.
 */
#include "discovery/parents.h"

namespace discovery {

QString lanText(const QString& text) {
  QString out;
  out.reserve(std::min<qsizetype>(text.size(), MaxShownLength + 1));
  int shown = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    // A surrogate pair becomes one code point; a lone surrogate becomes U+FFFD.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    } else if (QChar::isSurrogate(c)) {
      c = QChar::ReplacementCharacter;
    }
    // Checked before adding the next character: 63 characters stay whole, while 64 become 63 plus
    // "…".
    if (shown == MaxShownLength) {
      out += QChar(0x2026);
      break;
    }
    switch (QChar::category(c)) {
      case QChar::Other_Control:
      case QChar::Other_Format:
      case QChar::Other_Surrogate:
      case QChar::Other_NotAssigned:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
        c = QChar::ReplacementCharacter;
        break;
      default:
        break;
    }
    out += QString::fromUcs4(&c, 1);
    ++shown;
  }
  return out;
}

QString instanceName(const QString& playerName) {
  QString name = playerName.trimmed();
  // Chops whole characters from the end until the UTF-8 form fits, removing a surrogate pair
  // together.
  while (name.toUtf8().size() > 63) {
    name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
  }
  return name.isEmpty() ? QStringLiteral("Palvo") : name;
}

}  // namespace discovery
