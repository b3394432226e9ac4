#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace quillory {

class LocaleProvider;
class ThemeProvider;
struct ThemeRoles;

// The colours, type and direction of every todo and planner surface: a thin
// view of the theme's role table, the paper look or the dark one.
struct TodoPalette {
    bool papercraft = false;
    bool rtl = false;
    QString fontFamily;

    // With `listener`, `onChange` runs on each theme or language change
    // while the listener lives (the caller rebuilds with a new palette).
    static TodoPalette of(ThemeProvider &theme, LocaleProvider &locale, QObject *listener = nullptr,
                          std::function<void()> onChange = {});
    static TodoPalette make(bool papercraft, bool rtl, const QString &languageCode);

    // Puts `widget` under the palette's direction and font.
    void wrap(QWidget *widget) const;
    // The todo font at a pixel size.
    QFont font(qreal px, QFont::Weight weight = QFont::Normal) const;

    const ThemeRoles &roles() const;
    QColor brand() const;
    QColor text() const;
    QColor dim() const;
    QColor faint() const;
    QColor field() const;
    QColor tile() const;
    QColor tileBorder() const;
    QColor sheetBorder() const;
    // The card of sheets and questions.
    QColor sheet() const;

    // Colours with a meaning on every todo surface.
    static QColor done() { return QColor::fromRgba(0xFF22C55E); }
    static QColor deleteRed() { return QColor::fromRgba(0xFFEF4444); }
    static QColor paused() { return QColor::fromRgba(0xFFF59E0B); }
    // Priority 1..3 (none for 0), and the overdue and due-today colours.
    QColor priority(int level) const;
    QColor overdue() const;
    QColor dueToday() const;
};

}  // namespace quillory
