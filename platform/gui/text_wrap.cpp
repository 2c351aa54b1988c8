/*
 * Fills each line greedily, adding words while the measured width still fits.
 */
#include "platform/gui/text_wrap.h"

#include <QFontMetrics>
#include <QStringList>

namespace zorv {

QString wrapText(const QString& text, const QFont& font, int width) {
    const QFontMetrics fm(font);
    QStringList out;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        // Skipping empty parts reduces runs of spaces to one.
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The empty-line test keeps an over-wide word from putting a blank line before itself.
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                out << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        // An empty paragraph adds its empty line too.
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace zorv
