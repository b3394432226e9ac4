#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/study/ui/session_icons.h"
#include "ui/spring_simulation.h"

class QVariantAnimation;

namespace quillory {

// A round answer button that squashes when pressed and springs back with a
// wobble; its action runs before the wobble.
class JellyButton : public QWidget {
    Q_OBJECT
public:
    JellyButton(SessionIcon icon, QColor color, std::function<void()> onTap, QWidget *parent = nullptr);

    static SpringDescription spring() { return {1.0, 180.0, 12.0}; }
    static double glow(double press);
    static double spread(double press);
    // Horizontal and vertical scale for a press value.
    static QPointF squash(double press);

    double press() const { return _press; }
    void setPress(double press);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend struct JellyButtonTestAccess;

    void _onTapDown();
    void _onTap();
    void _onTapCancel();
    void springBack();
    SessionIcon _icon;
    QColor _color;
    std::function<void()> _onTapAction;
    QVariantAnimation *_pressAnimation;
    QTimer _ticker;
    QElapsedTimer _since;
    std::optional<SpringSimulation> _sim;
    double _press = 0;
    bool _down = false;
};

// One multiple-choice option: letter, text and status mark, whose look
// moves to its state over 250 ms.
class McqOptionTile : public QWidget {
    Q_OBJECT
public:
    enum class State { unanswered, chosenRight, chosenWrong, rightNotChosen, other };
    McqOptionTile(int index, const QString &text, bool papercraft, QWidget *parent = nullptr);

    static State stateFor(int index, std::optional<int> selected, int correctOption);
    void setState(State state);
    State state() const { return _state; }
    double shownOpacity() const { return _opacity; }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    int _index;
    bool _paper;
    State _state = State::unanswered;
    QColor _fill, _border;
    double _opacity = 1;
    QVariantAnimation *_animation;
    QWidget *_text;
};

class TestViewBuilder {
public:
    // The rounded face with its content, the answer header on the back and
    // the expand buttons at the bottom edge.
    static QWidget *buildCardFace(QWidget *content, bool hasImages, bool longText, bool isBack, bool papercraft,
                                  std::function<void()> onExpandImages, std::function<void()> onExpandText,
                                  QWidget *parent = nullptr);
    static QWidget *buildEyeButton(bool papercraft, std::function<void()> onTap, QWidget *parent);
    static QWidget *buildMcqOptions(const QStringList &options, bool papercraft, int screenHeight,
                                    std::function<void(int)> onOption, QList<McqOptionTile *> *tiles, QWidget *parent);
    static bool isLongText(const QString &text) { return text.size() > 150; }

private:
    static QWidget *_buildAnswerHeader(bool papercraft, QWidget *parent);
    static QWidget *_buildExpandIcon(SessionIcon icon, bool papercraft, std::function<void()> onTap, QWidget *parent);
};

}  // namespace quillory
