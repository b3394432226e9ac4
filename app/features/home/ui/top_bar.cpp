/*
 * Builds the bar over the home tabs and keeps its star count current. The number shown goes
 * through show(), called from loadStars() with the locally known total and from the UserStars
 * listener. loadStars() then starts fetchStars(), which hands the server's count to UserStars and
 * touches no label itself. Theme changes go to restyle(), which needs the widgets the constructor
 * has built.
 */
#include "features/home/ui/top_bar.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <cmath>

#include "core/core.h"
#include "features/focus/ui/focus_top_bar_timer.h"
#include "features/home/home_module.h"
#include "features/rewards/user_stars.service.h"
#include "l10n/texts/shared_texts.h"
#include "providers/connection.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "utils/async.h"

namespace quillory {

namespace {

// The request ends with the bar that asked.
QCoro::Task<void> fetchStars(const QObject *owner) {
    try {
        ApiRequestOptions options;
        options.owner = owner;
        const Json reply = co_await ApiService::get(QStringLiteral("/v1/gamification/user/stars"), options);
        if (!reply.is_object()) co_return;
        const auto data = reply.find("data");
        // The count must be a JSON integer: a reply of {"data":"12"} or {"data":12.5} ends here
        // and leaves UserStars untouched.
        if (data == reply.end() || !data->is_number_integer()) co_return;
        const int stars = data->get<int>();
        co_await UserStars::setServer(stars);
    } catch (const std::exception &) {
        // The client showed its own toast where it had one to show.
    }
}

}  // namespace

// An empty `onSettings` leaves out the settings button, so _settings stays null and later uses
// test it first. `dashboard` primes _dashboard: the constructor loads the stars itself, and a
// following setDashboardActive(true) then does not load them a second time.
TopBar::TopBar(HomeModule &context, std::function<void()> onSettings, bool dashboard, QWidget *parent)
    : QWidget(parent), _context(context), _dashboard(dashboard) {
    setObjectName(QStringLiteral("topBar"));
    setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 6);
    if (onSettings) {
        _settings = new QToolButton(this);
        _settings->setObjectName(QStringLiteral("settingsButton"));
        _settings->setFixedSize(34, 34);
        _settings->setText(QString::fromUtf8("\u2699"));
        connect(_settings, &QToolButton::clicked, this, [onSettings] { onSettings(); });
        row->addWidget(_settings);
    }
    row->addStretch(1);
    // The timer chip takes the free space's end, before the stars.
    _timer = new FocusTopBarTimer(context, this);
    row->addWidget(_timer);
    row->addSpacing(8);
    auto *chip = new QWidget(this);
    chip->setObjectName(QStringLiteral("starChip"));
    chip->setFixedSize(92, 32);
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(10, 4, 10, 4);
    _starIcon = new QLabel(QString::fromUtf8("\u2605"), chip);
    _starText = new QLabel(QStringLiteral("0"), chip);
    _starText->setObjectName(QStringLiteral("starCount"));
    _starText->setTextFormat(Qt::PlainText);
    chipRow->addWidget(_starIcon);
    chipRow->addWidget(_starText, 1);
    row->addWidget(chip);

    // After a logout the cached count stands until the service answers.
    _listener = UserStars::addListener(
        [this](std::optional<int> stars) { show(stars ? *stars : UserStars::cached().value_or(0)); });
    // Comes after the chip and its labels are made: restyle() and show() use them without a null
    // test.
    restyle();
    connect(&_context.core().themeProvider(), &ThemeProvider::changed, this, [this] { restyle(); });
    loadStars();
}

TopBar::~TopBar() {
    // The listener captures `this`; left registered, it could be called on a destroyed bar.
    UserStars::removeListener(_listener);
}

// Exact below 100000, then rounded to whole thousands, halves up: 99999 gives "99999", 100499
// gives "100k" and 100500 gives "101k".
QString TopBar::formatStars(qint64 stars) {
    if (stars < 100000) return QString::number(stars);
    return QString::number(std::llround(double(stars) / 1000.0)) + QLatin1Char('k');
}

void TopBar::show(int stars) {
    _stars = stars;
    _starText->setText(formatStars(stars));
}

void TopBar::loadStars() {
    // The total comes first, then the cached count, then 0, so a number is on screen before the
    // request is answered.
    const std::optional<int> total = UserStars::total();
    show(total ? *total : UserStars::cached().value_or(0));
    // Offline the cached total stands and nothing is asked.
    if (!_context.core().connectionProvider().isOnline()) return;
    detach(fetchStars(this), this, "TopBar: stars");
}

void TopBar::setDashboardActive(bool active) {
    // Only the step from off to on reloads; repeated calls with true ask the server nothing.
    const bool turnedOn = active && !_dashboard;
    _dashboard = active;
    if (turnedOn) loadStars();
}

void TopBar::setSettingsVisible(bool visible) {
    if (_settings) _settings->setVisible(visible);
}

void TopBar::becameVisibleAgain() {
    loadStars();
}

void TopBar::restyle() {
    const bool paper = _context.core().themeProvider().themeName() == QLatin1String("papercraft");
    const QString accent = paper ? QStringLiteral("#E67E22") : QStringLiteral("#FFC107");
    _starIcon->setStyleSheet(QStringLiteral("color:%1;font-size:16px;").arg(accent));
    _starText->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:15px;").arg(accent));
    // Found by object name, so the name here and in the constructor must stay the same. The
    // #starChip selector keeps the background off the child labels.
    findChild<QWidget *>(QStringLiteral("starChip"))
        ->setStyleSheet(paper ? QStringLiteral("#starChip{background:rgba(0,0,0,20);border-radius:14px;}")
                              : QStringLiteral("#starChip{background:rgba(255,255,255,28);border-radius:14px;}"));
    if (_settings) {
        _settings->setToolTip(SharedTexts::current() ? SharedTexts::current()->commonSettings()
                                                     : QStringLiteral("Settings"));
        _settings->setStyleSheet(
            QStringLiteral("QToolButton{border-radius:17px;background:%1;color:%2;font-size:18px;}")
                .arg(paper ? QStringLiteral("rgba(0,0,0,20)") : QStringLiteral("rgba(255,255,255,30)"),
                     paper ? QStringLiteral("#5D4037") : QStringLiteral("white")));
    }
}

}  // namespace quillory
