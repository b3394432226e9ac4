/*
 * Turns a theme choice and a language code into one value of colours, font family and direction,
 * and paints or styles widgets to match. The provider form of `of` reduces to `make`, where one
 * set of roles fills the fields; the two fill helpers need no look at all.
 */
#include "widgets/common/deck_look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>

#include "config/app_themes.h"
#include "config/look.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"

namespace quillory {

DeckLook DeckLook::make(bool paper, const QString &languageCode) {
    DeckLook look;
    look.paper = paper;
    look.language = languageCode;
    look.rtl = languageCode == QLatin1String("ar") || languageCode == QLatin1String("fa");
    const ThemeRoles &r = Theme::paperOrDark(paper);
    look.fontFamily = paper ? r.viewFamily : AppThemes::getFontFamily(languageCode, r.viewFamily);
    look.background = r.panel;
    look.surface = r.raised;
    look.text = r.ink;
    look.mutedText = r.inkMuted;
    look.border = r.border;
    look.accent = r.accent;
    // A pointer to the roles, not a copy, so they must outlive the look.
    look.roles = &r;
    return look;
}

DeckLook DeckLook::of(const ThemeProvider &theme, const LocaleProvider &locale) {
    return make(theme.themeName() == AppThemes::kPapercraft, locale.languageCode());
}

// Call this once the content widget is set: a later one would get neither the attributes nor the
// name the sheet selects. The content's own object name is replaced.
void DeckLook::fillScrollArea(QScrollArea *area, const QColor &colour) {
    for (QWidget *w : {static_cast<QWidget *>(area), area->viewport(), area->widget()}) {
        if (!w) continue;
        w->setAttribute(Qt::WA_TranslucentBackground, false);
        w->setAttribute(Qt::WA_StyledBackground, true);
        if (w != area) w->setObjectName(QStringLiteral("deckFill"));
    }
    area->setStyleSheet(QStringLiteral("QScrollArea,#deckFill{background:%1;border:none;}").arg(Theme::css(colour)));
}

// The gradient spans `area` itself, so a partial rectangle would get the whole run from top to
// bottom colour.
void DeckLook::paintPageBackground(QPainter &p, const QRect &area, bool papercraft) {
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    const ThemeRoles &r = Theme::paperOrDark(papercraft);
    fill.setColorAt(0, r.pageTop);
    fill.setColorAt(1, r.pageBottom);
    p.fillRect(area, fill);
}

void DeckLook::applyDirection(QWidget *widget) const {
    widget->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace quillory
