/*
 * Works out the colours, font and direction the notebooks pages draw with, and applies them to
 * widgets. NotebookLook::of() reads the theme and language once into a plain value. The colour
 * getters then pick from the paper or the dark roles by `paper`, so a look kept after a theme or
 * language change is stale until of() is called again.
 */
#include "features/notebooks/ui/notebook_look.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "config/app_themes.h"
#include "config/look.h"
#include "core/core.h"
#include "l10n/texts/todo_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"

namespace quillory {

NotebookLook NotebookLook::of(Core &core) {
    NotebookLook look;
    look.paper = core.themeProvider().themeName() == QLatin1String("papercraft");
    look.rtl = core.localeProvider().isRTL();
    look.family = look.paper
                      ? QStringLiteral("LucidaGrande")
                      : AppThemes::getFontFamily(core.localeProvider().languageCode(), QStringLiteral("LexendDeca"));
    return look;
}

QFont NotebookLook::font(qreal px, QFont::Weight weight) const {
    return quillory::font(px, weight, family);
}

void NotebookLook::wrap(QWidget *widget) const {
    widget->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    widget->setFont(font(14));
}

const ThemeRoles &NotebookLook::roles() const {
    return Theme::paperOrDark(paper);
}

QColor NotebookLook::text() const {
    return roles().noteInk;
}

// The division is by 100.0 because an integer division would turn every percentage below 100 into
// 0: dim(8) asks for 0.08.
QColor NotebookLook::dim(int percent) const {
    return Theme::alpha(roles().noteShade, percent / 100.0);
}

QColor NotebookLook::sheet() const {
    return roles().noteSheet;
}

QColor NotebookLook::title() const {
    return roles().noteTitle;
}

QColor NotebookLook::accent() const {
    return roles().noteAccent;
}

QColor NotebookLook::sand() const {
    return roles().noteSand;
}

// The marks below are the same in both looks.
QColor NotebookLook::violet() {
    return Theme::paperOrDark(false).noteBrand;
}

QColor NotebookLook::red() {
    return Theme::paperOrDark(false).noteDanger;
}

QColor NotebookLook::typeColor(const QString &guideLength) {
    const ThemeRoles &r = Theme::paperOrDark(false);
    if (guideLength == QLatin1String("treemap")) return r.noteTree;
    if (guideLength == QLatin1String("example_learning")) return r.noteExample;
    // "full_review" and unknown types both end here, while typeLabel() tells them apart by giving
    // the unknown one no text.
    return r.noteBrand;
}

QString NotebookLook::typeLabel(const QString &guideLength) {
    const TodoTexts &l = TodoTexts::texts();
    if (guideLength == QLatin1String("full_review")) return l.noteFullReview();
    if (guideLength == QLatin1String("treemap")) return l.noteTreemap();
    if (guideLength == QLatin1String("example_learning")) return l.noteExampleLearning();
    return {};
}

QString cssColor(const QColor &color) {
    // The alpha is written as the 0 to 255 integer of QColor, not as a fraction: opaque 0xFFBF00
    // gives "rgba(255,191,0,255)".
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

void setInk(QWidget *widget, const QColor &color) {
    // Starts from the widget's own palette so that its other roles stay as they are.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

QLabel *notebookLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // Note titles and folder names come through here; as plain text, a title such as "<b>x</b>"
    // shows its characters instead of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setInk(label, color);
    return label;
}

}  // namespace quillory
