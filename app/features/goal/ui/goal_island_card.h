#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <functional>

#include "features/goal/daily_goal.service.h"
#include "features/goal/ui/island_scene.h"

class QLabel;

namespace quillory {

class GoalModule;
class FocusGoalSource;
class GoalMascot;
class GoalProgressRows;
class GoalGlyphView;
class HomeTile;

// The daily goal's home tile: small, today's progress with the mascot and
// one status line; large, the island itself with its pieces. A tap opens
// the island page. One button for accessibility.
class GoalIslandTile : public QAbstractButton {
public:
    struct Inputs {
        bool large = false;
        DailyGoalService *service = nullptr;
        FocusGoalSource *source = nullptr;
        bool paper = false;
        QString languageCode;
        QString fontFamily;
        std::function<void()> open;
    };
    GoalIslandTile(IslandSceneSeams seams, Inputs inputs, QWidget *parent = nullptr);

    void setOpen(std::function<void()> open) { _in.open = std::move(open); }
    bool large() const { return _in.large; }
    IslandScene *scene() const { return _scene; }
    QLabel *partsCount() const { return _count; }
    QLabel *line() const { return _line; }
    GoalMascot *mascot() const { return _mascot; }
    GoalProgressRows *rows() const { return _rows; }
    GoalGlyphView *chevron() const { return _chevron; }

    // The small tile's status sentence.
    static QString statusLine(const DailyGoalService *service, const DailyGoalLiveDay *live,
                              const QString &languageCode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _build();
    void _buildSmall();
    void _buildLarge();
    void _placeHeader();

    Inputs _in;
    bool _loaded = false;
    IslandScene *_scene = nullptr;
    QWidget *_header = nullptr;
    QLabel *_count = nullptr;
    QLabel *_line = nullptr;
    GoalMascot *_mascot = nullptr;
    GoalProgressRows *_rows = nullptr;
    GoalGlyphView *_chevron = nullptr;
};

// Builds the tile for the app.
GoalIslandTile *makeGoalIslandTile(GoalModule &app, bool large, QWidget *parent = nullptr);

}  // namespace quillory
