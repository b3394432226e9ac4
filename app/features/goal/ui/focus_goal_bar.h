#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <optional>

#include "features/common/ui/focus_palette.h"
#include "features/goal/daily_goal.service.h"

class QGridLayout;
class QLabel;

namespace quillory {

class GoalModule;
class FocusGoalSource;
class GoalProgressRows;

// The four-pointed star of the goal bar, repainted only when its colour
// changes.
class GoalStarPainter {
public:
    void paint(QPainter &painter, const QSizeF &size, const QColor &color);
    static QPainterPath outline(const QSizeF &size);
    int paints() const { return _paints; }

private:
    QColor _color;
    QSizeF _size;
    QImage _cached;
    int _paints = 0;
};

// The goal's strip on the focus screen: today's progress, live while a
// timer runs, the reached mark and the way to the island. One button for
// accessibility; hidden without a goal service.
class FocusGoalBar : public QAbstractButton {
public:
    FocusGoalBar(DailyGoalService *service, FocusGoalSource *source, FocusPalette palette, QString languageCode,
                 std::function<void()> onOpen, QWidget *parent = nullptr);

    // The layout that fits the available width.
    bool wide() const { return _wide; }
    // The width inside the frame where the wide form starts.
    static constexpr int kWideFrom = 300;
    // The text scale above which the wide form never shows (a size of 10
    // drawn larger than 14).
    static constexpr double kWideTextScale = 1.4;
    void setTextScale(double scale);
    bool reached() const { return _reached; }
    GoalProgressRows *rows() const { return _rows; }
    QLabel *reachedLine() const { return _line; }
    QWidget *link() const { return _link; }
    QWidget *star() const { return _star; }
    // The clock value the bar last showed (none: the present moment).
    std::optional<qint64> shownAt() const { return _shownAt; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _build(std::optional<qint64> nowMs);
    void _arrange();

    QPointer<DailyGoalService> _service;
    QPointer<FocusGoalSource> _source;
    FocusPalette _palette;
    QString _lang;
    std::function<void()> _onOpen;
    bool _wide = true;
    bool _arranged = false;
    bool _reached = false;
    bool _askedRefresh = false;
    double _textScale = 1.0;
    std::optional<qint64> _shownAt;
    QWidget *_frame;
    QGridLayout *_grid;
    QWidget *_star;
    QWidget *_column;
    QLabel *_title;
    QLabel *_line;
    GoalProgressRows *_rows;
    QWidget *_link;
    QLabel *_linkText;
};

// The focus screen's goal bar for the app, or none when it has no goal
// service. Its tap opens the island.
FocusGoalBar *makeFocusGoalBar(GoalModule &context, QWidget *parent = nullptr);

// Pushes the goal island page on the navigator holding `context`.
void openGoalIsland(QWidget *context, GoalModule &app);

}  // namespace quillory
