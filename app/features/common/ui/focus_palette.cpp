/*
 * Turns a look flag, a text direction and a language into a small value that answers colour and
 * font questions. `of` reads the current theme and locale and passes plain values on to `make`.
 * The result is a snapshot, so a theme or language change needs a new palette, while each colour
 * is looked up from the stored flag when asked for.
 */
#include "features/common/ui/focus_palette.h"

#include <QWidget>

#include "config/app_themes.h"
#include "core/core.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"

namespace quillory {

// Each channel covers the fraction `t` of its distance to 1: 0.2 with `t` 0.5 gives 0.2 + 0.8 *
// 0.5 = 0.6. Alpha is kept.
QColor focusMixWhite(const QColor &c, double t) {
    return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * t), float(c.greenF() + (1 - c.greenF()) * t),
                            float(c.blueF() + (1 - c.blueF()) * t), c.alphaF());
}

QColor focusAlpha(const QColor &color, double opacity) {
    return Theme::alpha(color, opacity);
}

FocusPalette FocusPalette::make(bool paper, bool rtl, const QString &languageCode) {
    FocusPalette p;
    p.paper = paper;
    p.rtl = rtl;
    p.font =
        AppThemes::getFontFamily(LocaleProvider::canonicalCode(languageCode), Theme::paperOrDark(paper).viewFamily);
    return p;
}

FocusPalette FocusPalette::of(Core &context) {
    const QString code = context.localeProvider().languageCode();
    // The exact name "papercraft" picks the paper look; every other name falls to the dark one.
    return make(context.themeProvider().themeName() == QLatin1String("papercraft"), context.localeProvider().isRTL(),
                code);
}

void FocusPalette::wrap(QWidget *widget) const {
    if (!widget) return;
    widget->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QFont f = widget->font();
    // Starting from the widget's own font keeps its size and weight; just the families are
    // replaced.
    f.setFamilies({font});
    widget->setFont(f);
}

const ThemeRoles &FocusPalette::roles() const {
    return Theme::paperOrDark(paper);
}
QColor FocusPalette::brand() const {
    return roles().brand;
}
QColor FocusPalette::text() const {
    return roles().ink;
}
QColor FocusPalette::dim() const {
    return roles().dim;
}
QColor FocusPalette::faint() const {
    return roles().faint;
}
QColor FocusPalette::tile() const {
    return roles().tile;
}
QColor FocusPalette::tileBorder() const {
    return roles().tileBorder;
}
QColor FocusPalette::field() const {
    return roles().field;
}
QColor FocusPalette::track() const {
    return roles().track;
}
QColor FocusPalette::sheetBorder() const {
    return roles().menuBorder;
}
QColor FocusPalette::dialogBackground() const {
    return roles().dialog;
}
// Takes the look's family directly, so unlike `font` it does not vary with the language.
QString FocusPalette::clockFont() const {
    return roles().viewFamily;
}

}  // namespace quillory
