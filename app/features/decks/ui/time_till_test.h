#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "features/decks/ui/deck_sheet_parts.h"
#include "utils/clock_fwd.h"

class QLabel;

namespace quillory {

class Core;
class AnimationController;
class OverlayEntry;
class ApiException;

// Every ASCII digit replaced by the Persian digit of the same value.
QString _toPersianNumbers(const QString &text);
// A deck's progress (0 to 100) as its header and its tile show it: rounded to
// the nearest whole percent, in the language's digits.
QString deckPercentText(double progress, bool persianDigits);

// The arithmetic of a deck's next test: it falls due a whole number of hours
// after the last finish, measured as an absolute duration.
namespace TestCountdown {

// The deck's `test_time_interval` as whole hours: an integer, or a text
// holding one; 0 for anything else.
int intervalHoursOf(const nlohmann::ordered_json &value);
// Intervals below one hour count as a day.
int effectiveIntervalHours(int intervalHours);
// The due instant (epoch ms) of an ISO 8601 finish time; a time without a
// zone is local time. Nothing when the text is empty or unreadable.
std::optional<qint64> dueTimeMs(const QString &timeLastFinish, int intervalHours);
// "HH:MM:SS" with the hours unbounded; negative spans give "00:00:00".
QString remainingText(qint64 remainingMs);

}  // namespace TestCountdown

// The pill on the deck screen that counts down to the deck's next test: its
// left half opens the interval sheet, its right half (a gear) the study
// settings sheet. When the due time passes it asks the deck screen to
// refresh, once per due time.
class TimeTillTest : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString timeLastFinish;
        int intervalHours = 0;
        QString boxUgid;
        std::function<void()> onRefresh;
        QString themeName = QStringLiteral("default");
        bool isTestOpen = false;
        bool hasReserveCards = false;
    };
    enum class Look { Open, Ready, Counting, Empty };

    TimeTillTest(Core &context, Inputs inputs, QWidget *parent = nullptr);
    ~TimeTillTest() override;

    // New values from the deck screen; unchanged times keep the running count.
    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return _inputs; }

    QString remainingTime() const { return _remainingTime; }
    bool isTestReady() const { return _isTestReady; }
    bool isCounting() const { return _timer != 0; }
    Look look() const;
    // The label as drawn (Persian digits for Arabic and Persian).
    QString labelText() const;
    // Where the pill sits and the fade's current and target opacity.
    QRectF leftHalf() const;
    QRectF rightHalf() const;
    qreal pillOpacity() const;
    qreal pillOpacityTarget() const { return _fadeTarget; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The two sheets, as a tap on either half opens them.
    OverlayEntry *_showIntervalSettings();
    OverlayEntry *_showBalanceSettings();
    void scheduleCheck();
    void _checkTestReadiness();
    void _setupTimer(qint64 dueMs);
    void tick(qint64 dueMs);
    void _updateRemainingTime(qint64 dueMs);
    void cancelTimer();
    void refreshFade();
    QString languageCode() const;
    QFont pillFont() const;
    qreal leftWidth() const;
    // The keyboard's way to the two halves, kept over them.
    void placeZones();

    Core &_context;
    Clock &_clock;
    Inputs _inputs;
    QString _remainingTime;
    ClockTimerId _timer = 0;
    bool _isTestReady = false;
    bool _readyNotified = false;
    int _checkGeneration = 0;
    AnimationController *_fade = nullptr;
    qreal _fadeTarget = 0;
    int _pressedHalf = 0;  // 1 left, 2 right
    QWidget *_leftZone = nullptr;
    QWidget *_rightZone = nullptr;
};

// The sheet that sets how many hours lie between two tests of a deck (12, 18
// or 24) or makes its test due now. Either request reports in a toast, calls
// `onUpdated` and closes the sheet.
class TestIntervalSettings : public QWidget {
    Q_OBJECT
public:
    TestIntervalSettings(Core &context, QString boxUgid, int currentInterval, QString themeName,
                         std::function<void()> onUpdated, QWidget *parent = nullptr);

    // Closing goes through the overlay entry that shows the sheet.
    void setEntry(OverlayEntry *entry);

    int selectedInterval() const { return _selectedInterval; }
    bool isUpdating() const { return _isUpdating; }
    bool isStartingNow() const { return _isStartingNow; }
    QAbstractButton *examNowButton() const;
    QAbstractButton *saveButton() const;
    QAbstractButton *cancelButton() const;
    // The option row of 12, 18 or 24 hours.
    QAbstractButton *optionButton(int hours) const;

    static constexpr int kOptions[3] = {12, 18, 24};

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> _updateInterval();
    QCoro::Task<void> _subtractTimeAndStartTest();
    QWidget *_buildIntervalOption(int hours);
    void finish(const std::optional<QString> &failure, const QString &successText);
    void closeSheet();
    void refreshOptions();

    Core &_context;
    QString _boxUgid;
    QString _themeName;
    std::function<void()> _onUpdated;
    DeckSheetPalette _palette;
    QString _languageCode;
    int _selectedInterval;
    bool _isUpdating = false;
    bool _isStartingNow = false;
    bool _closed = false;
    QPointer<OverlayEntry> _entry;
    DeckSheetButton *_examNow = nullptr;
    DeckSheetButton *_save = nullptr;
    DeckSheetButton *_cancel = nullptr;
    QList<QAbstractButton *> _options;
};

}  // namespace quillory
