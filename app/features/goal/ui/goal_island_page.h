#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "features/goal/daily_goal.service.h"
#include "features/goal/ui/island_scene.h"

class QLabel;
class QVBoxLayout;

namespace quillory {

class GoalModule;
class FocusGoalSource;
class FocusProvider;
class GoalMascot;
class GoalProgressRows;
class GoalGlyphView;

// The frame of one section of the island page: a rounded tile with an
// optional small title above its content.
class GoalCard : public QWidget {
public:
    GoalCard(bool paper, const QString &title, const QString &fontFamily, QWidget *parent = nullptr);
    QVBoxLayout *content() const { return _content; }
    QLabel *title() const { return _title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _paper;
    QLabel *_title = nullptr;
    QVBoxLayout *_content;
};

// The last days as cells that flow ten to a row, and how many were reached.
class GoalHistoryStrip : public QWidget {
public:
    GoalHistoryStrip(bool paper, const QString &fontFamily, QWidget *parent = nullptr);
    void setDays(QList<DailyGoalDay> days, const QString &today, const QString &languageCode);
    // (width − 45) / 10, within 10..26.
    static double cellSize(double width);
    double cell() const { return cellSize(width()); }
    QString summary() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _paper;
    QString _font;
    QList<DailyGoalDay> _days;
    QString _today;
    QString _lang;
};

// The daily goal's own page: the island, the pieces earned, the mascot,
// today's progress, the goals, the streak and the last days.
class GoalIslandPage : public QWidget {
public:
    struct Inputs {
        DailyGoalService *service = nullptr;  // none: the defaults
        FocusGoalSource *source = nullptr;
        FocusProvider *focus = nullptr;
        bool paper = false;
        QString languageCode;
        QString fontFamily;
        std::function<void()> back;
        std::function<void()> edit;  // the goal editor
    };
    GoalIslandPage(IslandSceneSeams seams, Inputs inputs, QWidget *parent = nullptr);

    void setActions(std::function<void()> back, std::function<void()> edit) {
        _in.back = std::move(back);
        _in.edit = std::move(edit);
    }

    IslandScene *scene() const { return _scene; }
    QLabel *partsLine() const { return _parts; }
    QWidget *historyCard() const { return _historyCard; }
    GoalHistoryStrip *history() const { return _history; }
    int parts() const { return _shownParts; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _build();
    QLabel *_label(const QString &name, double px, QFont::Weight weight, const QColor &color, QWidget *parent);

    Inputs _in;
    bool _opened = false;
    int _shownParts = 0;
    IslandScene *_scene;
    QWidget *_sceneImage;
    QLabel *_parts;
    GoalMascot *_mascot;
    QLabel *_mood;
    GoalCard *_todayCard;
    QWidget *_reachedRow;
    GoalProgressRows *_rows;
    QLabel *_goalLines;
    QLabel *_derived;
    GoalGlyphView *_streakIcon;
    QLabel *_streak;
    QLabel *_best;
    GoalCard *_historyCard;
    GoalHistoryStrip *_history;
};

}  // namespace quillory
