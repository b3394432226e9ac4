#include "support/process_state.h"

#include <QApplication>
#include <QPixmapCache>
#include <QStringList>

#include "l10n/texts/shared_texts.h"

namespace quillory::test {

namespace {
QString installedCatalogue() {
    const SharedTexts *current = SharedTexts::current();
    return current ? current->localeName() : QString();
}
}  // namespace

ProcessState ProcessState::take() {
    ProcessState s;
    s._catalogue = installedCatalogue();
    s._direction = QGuiApplication::layoutDirection();
    s._font = QApplication::font();
    s._palette = QApplication::palette();
    s._locale = QLocale();
    return s;
}

void ProcessState::restore() const {
    if (_catalogue.isEmpty())
        SharedTexts::clearCurrentLocale();
    else if (installedCatalogue() != _catalogue)
        SharedTexts::setCurrentLocale(_catalogue);
    if (QGuiApplication::layoutDirection() != _direction) QGuiApplication::setLayoutDirection(_direction);
    if (!(QApplication::font() == _font)) QApplication::setFont(_font);
    if (!(QApplication::palette() == _palette)) QApplication::setPalette(_palette);
    if (QLocale() != _locale) QLocale::setDefault(_locale);
    QPixmapCache::clear();
}

QString ProcessState::differences(const ProcessState &other) const {
    QStringList out;
    const auto name = [](const QString &code) { return code.isEmpty() ? QStringLiteral("none") : code; };
    if (_catalogue != other._catalogue)
        out << QStringLiteral("the catalogue %1 → %2").arg(name(_catalogue), name(other._catalogue));
    if (_direction != other._direction) out << QStringLiteral("the direction");
    if (!(_font == other._font))
        out << QStringLiteral("the font %1 → %2").arg(_font.toString(), other._font.toString());
    if (!(_palette == other._palette)) out << QStringLiteral("the palette");
    if (_locale != other._locale) out << QStringLiteral("the locale %1 → %2").arg(_locale.name(), other._locale.name());
    return out.join(QStringLiteral(", "));
}

}  // namespace quillory::test
