#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/goal/daily_goal.service.h"

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace quillory {

class GoalModule;
class GoalTexts;

// The goal service of the app, or none without one (views take it as an
// optional input so they can be shown without a service).
DailyGoalService *goalServiceOf(GoalModule *context);
// The canonical language code whose digits goal texts use: the interface
// language, else the default locale's language.
QString goalLocale(GoalModule *context);

// One amount: a minutes goal's seconds as h:mm, a cards goal's count, in the
// language's digits.
QString goalAmount(DailyGoalKind kind, qint64 amount, const QString &languageCode);
// "20 of 50 cards", "1:15 of 1:00".
QString goalProgressText(const GoalTexts &l, const DailyGoalLive &live, const QString &languageCode);
QString goalMoodLine(const GoalTexts &l, GoalMood mood, bool reached);
// The goal's own colours (no theme role means them), on the papercraft
// look or the dark one: green when reached, else amber.
QColor goalStateColor(bool paper, bool reached);
QColor goalAmber(bool paper);
QColor goalTrackColor(bool paper);
QColor goalErrorColor();

// The filled part of a goal: animated from where it stands over 600 ms
// unless motion is reduced; the first value shows at once.
class GoalProgressBar : public QWidget {
public:
    GoalProgressBar(double value, bool reached, bool paper, double height, QWidget *parent = nullptr);

    void setValue(double value, bool reached, bool paper);
    double value() const { return _target; }
    // What is drawn now (moves while the fill animates).
    double shown() const { return _shown; }
    bool reached() const { return _reached; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _target = 0;
    double _shown = 0;
    bool _reached = false;
    bool _paper = false;
    double _height;
    QVariantAnimation *_animation = nullptr;
};

// The rows of a live day, focus first: an icon and the value-of-target
// line over a bar.
class GoalProgressRows : public QWidget {
public:
    struct Look {
        bool paper = false;
        QColor text;
        bool large = false;
        double barHeight = 0;  // 0: 10 large, else 6
        double fontSize = 0;   // 0: 20 large, else 14
        QString fontFamily;
    };
    GoalProgressRows(Look look, QWidget *parent = nullptr);
    ~GoalProgressRows() override;

    // Updates the rows in place so a running bar animation carries on.
    void setDay(const GoalTexts &l, const DailyGoalLiveDay &day, const QString &languageCode);
    void setLook(Look look);
    int rowCount() const;
    QLabel *text(DailyGoalKind kind) const;
    GoalProgressBar *bar(DailyGoalKind kind) const;

private:
    struct Row;
    Row *_row(DailyGoalKind kind) const;

    Look _look;
    QVBoxLayout *_column;
    QList<Row *> _rows;
};

// The mood's round picture, decoded at its shown pixel size; an empty
// square of the same size when the picture is missing.
class GoalMascot : public QWidget {
public:
    GoalMascot(GoalMood mood, double size, QWidget *parent = nullptr);
    void setMood(GoalMood mood);
    GoalMood mood() const { return _mood; }
    bool hasPicture() const { return !_image.isNull(); }
    // The decoded width in pixels.
    int decodedWidth() const { return _image.width(); }

    static QString assetOf(GoalMood mood);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _decode();

    GoalMood _mood;
    double _size;
    QImage _image;
    double _decodedRatio = 0;
};

// The two glyphs the goal rows and the editor draw: a timer and a stack of
// cards.
void paintGoalKindIcon(QPainter &painter, DailyGoalKind kind, const QRectF &box, const QColor &color);

// The island views' glyphs.
enum class GoalGlyph { landscape, check, flag, flame, star, chevron };
// The chevron points to the end of `direction`.
void paintGoalGlyph(QPainter &painter, GoalGlyph glyph, const QRectF &box, const QColor &color,
                    Qt::LayoutDirection direction = Qt::LeftToRight);
// A glyph as a small widget.
class GoalGlyphView : public QWidget {
public:
    GoalGlyphView(GoalGlyph glyph, int size, QColor color, QWidget *parent = nullptr);
    void setLook(GoalGlyph glyph, QColor color);
    GoalGlyph glyph() const { return _glyph; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GoalGlyph _glyph;
    QColor _color;
};

// One summary line per goal that is on, focus first: "1 h 30 min of focus a
// day · Study", "50 cards a day".
QString goalSummary(const GoalTexts &l, const DailyGoal &goal, const QString &languageCode,
                    const std::optional<QString> &timerName = std::nullopt);
QStringList goalSummaries(const GoalTexts &l, const DailyGoals &goals, const QString &languageCode,
                          const std::optional<QString> &timerName = std::nullopt);

}  // namespace quillory
