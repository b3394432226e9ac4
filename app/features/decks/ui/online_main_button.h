#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

class AnimationController;
class DecksModule;
class IdlePausableLoops;

// The deck screen's large button: what the deck's level offers next (its
// test, a study run, or the sending of a finished test), with the number of
// cards it holds and, for the test levels, a slow pulse.
class OnlineMainButton : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Inputs {
        std::optional<QString> mainButtonLevel;
        Json boxData = Json::object();
        Json boxInfo = Json::object();
        std::function<void()> onRefresh;
    };

    OnlineMainButton(DecksModule &context, Inputs inputs, QWidget *parent = nullptr);
    ~OnlineMainButton() override;

    // The deck screen rebuilt the button (after a refresh).
    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return _inputs; }

    std::optional<int> testCardCount() const { return _testCardCount; }
    bool isLoading() const { return _isLoading; }
    bool isFinishing() const { return _isFinishing; }
    // Whether the pulse is drawn (test levels, outside the papercraft theme).
    bool pulses() const;
    AnimationController *pulse() const { return _animationController; }

    QString label() const;
    // The count as its pill writes it (Persian digits in Arabic and Persian).
    QString countText() const;
    // Left and right colours of the level's gradient.
    static QPair<QColor, QColor> gradientOf(const std::optional<QString> &level);

    // What a tap does.
    void activate();
    QCoro::Task<void> finish();

    static constexpr int kHeight = 56;
    static constexpr int kPulseMs = 2500;
    static constexpr int kFinishWaitMs = 15000;

    QSize sizeHint() const override { return {320, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend struct OnlineMainButtonTestAccess;

    int _getCardCount() const;
    QCoro::Task<void> _fetchTestCardCount();
    void _buildPapercraftButton(class QPainter &p, const QRectF &box) const;
    void syncPulse();
    bool isTestLevel() const;
    QString themeName() const;

    DecksModule &_context;
    Inputs _inputs;
    std::optional<int> _testCardCount;
    bool _isLoading = false;
    bool _isFinishing = false;
    AnimationController *_animationController = nullptr;
    IdlePausableLoops *_loops = nullptr;
};

}  // namespace quillory
