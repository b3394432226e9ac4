#include "features/notebooks/ui/notebook_look.h"

#include <QLabel>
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

QColor NotebookLook::dim(int percent) const {
    QColor c = paper ? QColor(0x8B5E3C) : QColor(Qt::white);
    c.setAlphaF(percent / 100.0);
    return c;
}

QColor NotebookLook::typeColor(const QString &guideLength) {
    if (guideLength == QLatin1String("treemap")) return QColor(0x34D399);
    if (guideLength == QLatin1String("example_learning")) return QColor(0xFBBF24);
    return violet();
}

QString NotebookLook::typeLabel(const QString &guideLength) {
    const TodoTexts &l = TodoTexts::texts();
    if (guideLength == QLatin1String("full_review")) return l.noteFullReview();
    if (guideLength == QLatin1String("treemap")) return l.noteTreemap();
    if (guideLength == QLatin1String("example_learning")) return l.noteExampleLearning();
    return {};
}

QString cssColor(const QColor &color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QLabel *notebookLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(cssColor(color)));
    return label;
}

}  // namespace quillory
