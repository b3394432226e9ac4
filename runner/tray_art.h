#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

namespace quillory::runner {

// What the tray item shows. The title goes out as text (the item's label);
// the icon carries the phase's progress as a ring, which reads at 22 px.
struct TrayLook {
    enum class Mark { brand, running, paused, tag };
    Mark mark = Mark::brand;
    QString title;  // empty: the icon alone
    QColor tagColor;
    bool rightToLeft = false;
    // How far the shown phase is, 0 to 1: a countdown's share of its length,
    // a count-up's share of the current minute.
    double progress = 0;

    bool operator==(const TrayLook &) const = default;
};

class TrayArt {
public:
    static constexpr int kHeight = 22;

    // The colour of a tag's dot: "#RRGGBB" (white space and one "#"
    // dropped); nothing when it does not parse.
    static std::optional<QColor> parseColor(const QString &text);

    // The square icon at `size` pixels: the mark in a ring that fills with
    // the progress, drawn with a halo so that it reads on light and dark
    // panels alike.
    static QImage ring(const TrayLook &look, const QColor &ink, int size);
    // The ring at the sizes hosts pick from.
    static QList<QImage> ringSizes(const TrayLook &look, const QColor &ink);
    // Steps of the ring's progress: a change within a step draws nothing new.
    static constexpr int kRingSteps = 60;
    // The audio item's note.
    static QImage note(const QColor &ink, qreal dpr = 1.0);
};

}  // namespace quillory::runner
