#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "features/study/ui/session_icons.h"
#include "features/study/ui/toolbar_builder.h"
#include "ui/drag_arbiter.h"

class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace quillory {

class AnimationController;
class CardImageCache;
class PaintedButton;

// What the study views ask of the session that shows them. The session
// builds the views and answers these; the views know nothing else of it.
class StudyViewHost {
public:
    virtual bool isPaper() const = 0;
    virtual Qt::LayoutDirection viewDirection() const = 0;
    virtual int currentIndex() const = 0;
    virtual int cardCount() const = 0;
    // Changes with every load of the cards.
    virtual int loadGeneration() const = 0;
    // The answer panel: 1 hidden below the card area, 0 fully raised.
    virtual AnimationController &slideController() = 0;
    virtual void setPanelTravel(double travel) = 0;
    virtual StudyToolbar::Args toolbarArgs(bool isTest, int windowWidth) = 0;
    virtual QStringList cardColors(int index) const = 0;
    // The question or the answer of a card, cached by the session.
    virtual QWidget *studyFace(int index, bool isAnswer) = 0;
    virtual void toggleAnswerView() = 0;
    virtual void panelDragStart(double globalY) = 0;
    virtual void panelDragUpdate(double globalY) = 0;
    virtual void panelDragEnd(double velocity) = 0;
    virtual void handleColorTagChanged(const QStringList &colors) = 0;
    virtual void stepStudy(int delta) = 0;
    virtual void openEditCard() = 0;

protected:
    ~StudyViewHost() = default;
};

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
    StudyCardArea(StudyViewHost &module, QWidget *parent);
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
    StudyViewHost &_module;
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
    explicit StudyScreen(StudyViewHost &module, QWidget *parent = nullptr);
    void refresh();
    StudyCardArea *cardArea() const { return _area; }
    QWidget *toolbar() const { return _toolbar; }

private:
    void refreshToggle();
    StudyViewHost &_module;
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
