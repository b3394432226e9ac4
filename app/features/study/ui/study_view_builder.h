#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "features/study/ui/session_icons.h"
#include "ui/drag_arbiter.h"

class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace quillory {

class CardImageCache;
class MainModule;
class PaintedButton;

// The study screen's geometry and its control buttons.
class StudyViewBuilder {
public:
    // The question region's height for a panel value and an area height.
    static double questionHeight(double value, double height);
    // The reveal tab shows only while the panel is nearly hidden.
    static bool revealVisible(double value) { return value > 0.8; }
    // The panel's top edge within the area.
    static double panelTop(double value, double height) { return 0.2 * height + value * height; }
    static double panelHeight(double height) { return 0.8 * height; }
    static QWidget *buildStudyControlButton(SessionIcon icon, const QString &label, std::function<void()> onTap,
                                            bool papercraft, QWidget *parent, bool highlight = false);
};

// The study side contents: scrollable question and answer.
class CardContentBuilder {
public:
    static QWidget *buildStudyQuestionContent(const QString &side, int cardIndex, const QString &deckId,
                                              CardImageCache &cache, std::function<void(const QByteArray &)> onImageTap,
                                              bool papercraft, QWidget *parent = nullptr);
    static QScrollArea *buildStudyAnswerContent(const QString &side, int cardIndex, const QString &deckId,
                                                CardImageCache &cache,
                                                std::function<void(const QByteArray &)> onImageTap, bool papercraft,
                                                QWidget *parent = nullptr);
};

// The card area of a study: the question on top, the reveal tab and the
// answer panel rising from the bottom edge, all computed from the panel
// value at every frame.
class StudyCardArea : public QWidget {
    Q_OBJECT
public:
    StudyCardArea(MainModule &module, QWidget *parent);
    void setFaces(QWidget *question, QWidget *answer);
    void relayout();
    QWidget *questionRegion() const { return _question; }
    QWidget *revealTab() const { return _tab; }
    QWidget *answerPanel() const { return _panel; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MainModule &_module;
    QWidget *_question;
    QWidget *_tab;
    QWidget *_panel;
    QWidget *_grip;
    QPointer<QWidget> _questionFace;
    QPointer<QWidget> _answerFace;
    DragArbiter _arbiter{DragArbiter::Axis::Vertical};
    QVariantAnimation *_tabArrow;
    bool _tabWasShown = false;
};

// The whole study screen: toolbar, card area and the control row.
class StudyScreen : public QWidget {
    Q_OBJECT
public:
    explicit StudyScreen(MainModule &module, QWidget *parent = nullptr);
    void refresh();
    StudyCardArea *cardArea() const { return _area; }
    QWidget *toolbar() const { return _toolbar; }

private:
    void refreshToggle();
    MainModule &_module;
    QWidget *_toolbarSlot;
    QWidget *_toolbar = nullptr;
    QString _toolbarKey;
    StudyCardArea *_area;
    QWidget *_controls;
    QWidget *_previous = nullptr;
    QWidget *_toggle = nullptr;
    QWidget *_next = nullptr;
    bool _toggleShowsHide = false;
    bool _paper = false;
};

}  // namespace quillory
