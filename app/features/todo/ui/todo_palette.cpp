/*
 * Resolves the current theme and language into a small value that widgets copy and ask for colours
 * and fonts. The palette stores the look, the direction and the font family, and reads role
 * colours from the theme table at each call. It doesn't update itself: of() can report changes,
 * and the listener then has to make a new one.
 */
#include "features/todo/ui/todo_palette.h"

#include <QObject>
#include <QWidget>

#include "config/app_themes.h"
#include "config/look.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"

namespace quillory {

TodoPalette TodoPalette::make(bool papercraft, bool rtl, const QString &languageCode) {
    TodoPalette p;
    p.papercraft = papercraft;
    p.rtl = rtl;
    p.fontFamily = AppThemes::getFontFamily(LocaleProvider::canonicalCode(languageCode),
                                            Theme::paperOrDark(papercraft).viewFamily);
    return p;
}

TodoPalette TodoPalette::of(ThemeProvider &theme, LocaleProvider &locale, QObject *listener,
                            std::function<void()> onChange) {
    if (listener && onChange) {
        QObject::connect(&theme, &ThemeProvider::changed, listener, onChange);
        QObject::connect(&locale, &LocaleProvider::changed, listener, onChange);
    }
    // Any theme name other than this one gets the dark look.
    return make(theme.themeName() == QLatin1String("papercraft"), locale.isRTL(), locale.languageCode());
}

void TodoPalette::wrap(QWidget *widget) const {
    if (!widget) return;
    widget->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Starts from the widget's own font, so its size and weight stay and just the family changes.
    QFont f = widget->font();
    f.setFamilies({fontFamily});
    widget->setFont(f);
}

QFont TodoPalette::font(qreal px, QFont::Weight weight) const {
    // Qualified because the member function of the same name hides the free one.
    return quillory::font(px, weight, fontFamily);
}

const ThemeRoles &TodoPalette::roles() const {
    return Theme::paperOrDark(papercraft);
}
QColor TodoPalette::brand() const {
    return roles().brand;
}
QColor TodoPalette::text() const {
    return roles().ink;
}
QColor TodoPalette::dim() const {
    return roles().dim;
}
QColor TodoPalette::faint() const {
    return roles().faint;
}
QColor TodoPalette::field() const {
    return roles().field;
}
QColor TodoPalette::tile() const {
    return roles().tile;
}
QColor TodoPalette::tileBorder() const {
    return roles().tileBorder;
}
QColor TodoPalette::sheetBorder() const {
    return roles().menuBorder;
}
QColor TodoPalette::sheet() const {
    return roles().dialog;
}

// Levels 2 and 3 share the due-today and overdue colours. Other levels, 0 included, give an
// invalid QColor, which callers can test with isValid().
QColor TodoPalette::priority(int level) const {
    switch (level) {
        case 1:
            return QColor::fromRgba(papercraft ? 0xFF2563EB : 0xFF60A5FA);
        case 2:
            return dueToday();
        case 3:
            return overdue();
        default:
            return {};
    }
}
QColor TodoPalette::overdue() const {
    return QColor::fromRgba(papercraft ? 0xFFDC2626 : 0xFFF87171);
}
QColor TodoPalette::dueToday() const {
    return QColor::fromRgba(papercraft ? 0xFFD97706 : 0xFFFBBF24);
}

}  // namespace quillory
