#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "config/look_fwd.h"
#include "l10n/current_text.h"

class QPainter;
class QRect;
class QScrollArea;
class QWidget;

namespace quillory {

class LocaleProvider;
class ThemeProvider;

// The deck views' view of the theme roles: cream paper with brown ink in the
// papercraft theme, a dark navy look with light text otherwise; fonts come
// from `font(px, weight, fontFamily)`.
struct DeckLook {
    bool paper = false;
    bool rtl = false;
    QString language;
    QString fontFamily;
    QColor background;  // panels, sheets
    QColor surface;     // cards and chips on the background
    QColor text;
    QColor mutedText;
    QColor border;
    QColor accent;
    // Every role of the look, for what the fields above do not name.
    const ThemeRoles *roles = &Theme::paperOrDark(false);

    // The look of the theme and language in use.
    static DeckLook of(const ThemeProvider &theme, const LocaleProvider &locale);
    // The same from whatever reaches the core that hands both providers out
    // (the core, a feature's module): the look knows the two providers,
    // never their owner.
    template <typename Holder>
    requires requires(Holder &holder) {
        holder.core().themeProvider();
        holder.core().localeProvider();
    }
    static DeckLook of(Holder &holder) { return of(holder.core().themeProvider(), holder.core().localeProvider()); }
    static DeckLook make(bool paper, const QString &languageCode);

    // The full-page gradient of the deck pages: deep navy, or cream paper.
    static void paintPageBackground(QPainter &p, const QRect &area, bool papercraft);
    // Lays `widget` out right to left when the language is.
    void applyDirection(QWidget *widget) const;
    // Fills a scroll area's viewport and content with `colour`: they move
    // their content, so nothing of them may be left unpainted.
    static void fillScrollArea(QScrollArea *area, const QColor &colour);
};

}  // namespace quillory
