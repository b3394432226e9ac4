#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <optional>

namespace quillory::runner {

// What the tray item shows: the status item's icon and title in one picture,
// since a StatusNotifierItem has no text of its own.
struct TrayLook {
    enum class Mark { brand, running, paused, tag };
    Mark mark = Mark::brand;
    QString title;  // empty: the icon alone
    QColor tagColor;
    bool rightToLeft = false;
};

class TrayArt {
public:
    static constexpr int kHeight = 22;

    // The colour of a tag's dot: "#RRGGBB" (white space and one "#"
    // dropped); nothing when it does not parse.
    static std::optional<QColor> parseColor(const QString &text);

    // The tray picture at a device pixel ratio; `ink` is the panel's text
    // colour (the picture is monochrome but for a tag's dot).
    QImage render(const TrayLook &look, const QColor &ink, qreal dpr = 1.0);
    // A 10 × 10 filled dot, drawn once per colour.
    const QImage &tagDot(const QColor &color);
    // The audio item's note.
    static QImage note(const QColor &ink, qreal dpr = 1.0);

private:
    QHash<QRgb, QImage> _dots;
};

}  // namespace quillory::runner
