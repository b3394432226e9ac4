#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <nlohmann/json.hpp>

#include "config/look.h"

class QLabel;
class QWidget;

class QScrollArea;

namespace quillory {

class Core;

// The library's look for the theme and language in use.
struct LibraryLook {
    bool paper = false;
    bool rtl = false;
    QString fontFamily;
    QString languageCode;
    QColor ink;    // text
    QColor faint;  // secondary text
    QColor layer;  // panels and cards
    QColor border;
    QColor selected;  // filled picks
    LibraryRoles roles;

    static LibraryLook of(Core &core);
    QFont font(qreal px, QFont::Weight weight = QFont::Normal) const;
    QLabel *label(const QString &text, qreal px, QWidget *parent, QFont::Weight weight = QFont::Normal,
                  bool faintText = false) const;
    QWidget *divider(QWidget *parent, bool vertical) const;
};

// A painted pick: a language chip, a category row or a subject chip.
class LibraryChip : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Chip, Row };
    LibraryChip(const QString &text, Kind kind, const LibraryLook &look, QWidget *parent = nullptr);
    void setSelectedPick(bool selected);
    bool isSelectedPick() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind _kind;
    LibraryLook _look;
    bool _selected = false;
};

// A library subject's pictures, drawn like the decks' subject art.
namespace library_pictures {
// The tile picture of an art name ("math", "gre" …); null for an empty name.
QPixmap subject(const QString &name, int size);
// The banner background of a banner name ("lang", "popular" …).
QPixmap banner(const QString &name, const QSize &size);
// A tinted icon of the decks' own set, by its file name.
QPixmap icon(const char *name, int size, const QColor &color);
}  // namespace library_pictures

// The roles both looks share (washes, tags, the info blue, white on actions).
const LibraryRoles &librarySharedRoles();
// `color` with an alpha of 0..255.
QColor withAlpha(QColor color, int alpha);

// A deck field as text: a string, or a whole or other number; `fallback`
// when it is missing, null or of another kind.
QString libraryDeckText(const nlohmann::ordered_json &deck, const char *key, const QString &fallback);
// A frameless, see-through vertical scroller around `content`.
QScrollArea *libraryScroller(QWidget *content, QWidget *parent);

}  // namespace quillory
