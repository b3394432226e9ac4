/*
 * Runs logging out and account deletion from two tiles. Each click starts a coroutine that sends a
 * DELETE request, awaits the session clean-up and then brings up the login route. Logging out goes
 * on to the clean-up even when the request fails, while deletion asks first and stops on a failure
 * other than a refused sign-in. The widget can be destroyed during a co_await, so both coroutines
 * hold a QPointer to it and take the Core reference beforehand.
 */
#include "features/settings/ui/account.manager.h"

#include <QAbstractButton>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/notices.h"
#include "services/session_cleanup.service.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "widgets/common/app_direction.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

constexpr const char *kLoginRoute = "/login";

// A full-width tile: glyph (or a turning ring while busy) and label. Busy
// tiles ignore clicks.
class AccountTile : public QAbstractButton {
public:
    AccountTile(SettingsIcon icon, bool danger, QWidget *parent)
        : QAbstractButton(parent), _icon(icon), _danger(danger) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _spin.setInterval(16);
        connect(&_spin, &QTimer::timeout, this, [this] {
            // Eight degrees every 16 ms make a full turn in 45 ticks, about 0.7 seconds.
            _angle = (_angle + 8) % 360;
            update();
        });
    }
    // Takes both labels together, so that setBusy() can later swap them without needing the texts
    // again.
    void setLook(bool paper, QString family, QString label, QString busyLabel) {
        _paper = paper;
        _family = std::move(family);
        _label = std::move(label);
        _busyLabel = std::move(busyLabel);
        setAccessibleName(_busy ? _busyLabel : _label);
        update();
    }
    // Changes the look only: the button still emits clicked while busy, and the widget's
    // _loggingOut and _deleting flags are what drop the click.
    void setBusy(bool busy) {
        _busy = busy;
        // Under reduced motion the timer stays off: the ring is drawn but stands still, and the
        // busy label alone tells that work is going on.
        if (busy && !MotionPrefs::reduceMotion())
            _spin.start();
        else
            _spin.stop();
        setAccessibleName(_busy ? _busyLabel : _label);
        update();
    }
    bool busy() const { return _busy; }
    QColor tint() const {
        const ThemeRoles &r = settings_look::roles(_paper);
        return _danger ? r.danger : r.ink;
    }
    QSize sizeHint() const override { return {320, 56}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &r = settings_look::roles(_paper);
        const QColor color = tint();
        // Moved in by half a pixel so that the 1-pixel border falls on whole pixels instead of
        // being smeared over two.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(_danger ? Theme::alpha(r.danger, 0.35) : r.tileBorder, 1));
        p.setBrush(_danger ? Theme::alpha(r.danger, underMouse() && !_busy ? 0.16 : 0.10)
                           : (underMouse() && !_busy ? Theme::alpha(r.ink, 0.06) : r.tile));
        p.drawRoundedRect(box, 14, 14);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The 24-pixel glyph starts 16 pixels from the leading edge: x is 16, or width - 40 (16 +
        // 24) when the layout runs right to left.
        const QRectF glyph(rtl ? width() - 40 : 16, (height() - 24) / 2.0, 24, 24);
        if (_busy) {
            const QRectF ring = glyph.adjusted(2, 2, -2, -2);  // 20 × 20
            p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // drawArc() counts in sixteenths of a degree, counter-clockwise when positive. The
            // minus turns the ring clockwise, and the span of 270 degrees leaves a quarter open.
            p.drawArc(ring, -_angle * 16, 270 * 16);
        } else {
            paintSettingsIcon(p, _icon, glyph, color);
        }
        p.setFont(quillory::font(15, QFont::Medium, _family));
        p.setPen(color);
        // The text keeps 56 pixels free on the glyph's side (16 + 24 + 16) and 16 on the other,
        // together the 72 taken from the width.
        const QRect text = rtl ? QRect(16, 0, width() - 72, height()) : QRect(56, 0, width() - 72, height());
        // AlignAbsolute stops Qt from mirroring the side once more in a right-to-left layout, as
        // `rtl` has already chosen it.
        p.drawText(
            text, Qt::AlignVCenter | (rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute)),
            _busy ? _busyLabel : _label);
    }
    void nextCheckState() override {}

private:
    SettingsIcon _icon;
    bool _danger;
    bool _paper = false;
    bool _busy = false;
    QString _family, _label, _busyLabel;
    QTimer _spin;
    // In degrees, 0 to 359. It is kept when the ring stops, so the next busy spell goes on from
    // there.
    int _angle = 0;
};

QString buttonStyle(const QColor &ink, const QColor &fill, const QString &family) {
    // One arg() call with all four values fills the markers in a single pass, so a '%' inside a
    // value is not taken for another marker.
    return QStringLiteral(
               "QPushButton{color:%1;background:%2;border:none;border-radius:12px;padding:0 18px;"
               "min-height:40px;font-family:'%3';font-size:15px;font-weight:600;}"
               "QPushButton:hover{background:%4;}")
        .arg(Theme::css(ink), Theme::css(fill), family, Theme::css(Theme::alpha(ink, 0.18)));
}

}  // namespace

AccountManagerWidget::AccountManagerWidget(Core &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("accountManager"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    _logout = new AccountTile(SettingsIcon::logout, false, this);
    _logout->setObjectName(QStringLiteral("accountLogout"));
    _delete = new AccountTile(SettingsIcon::removePerson, true, this);
    _delete->setObjectName(QStringLiteral("accountDelete"));
    column->addWidget(_logout);
    column->addWidget(_delete);
    connect(_logout, &QAbstractButton::clicked, this, [this] {
        // Tested here as well as in the coroutine, so that a click during a logout starts no
        // coroutine at all.
        if (!_loggingOut) detach(handleLogout(), this, "[Account] logout");
    });
    connect(_delete, &QAbstractButton::clicked, this, [this] {
        if (!_deleting) detach(handleDeleteAccount(), this, "[Account] deletion");
    });
    connect(&context.localeProvider(), &LocaleProvider::changed, this, [this] { restyle(); });
    connect(&context.themeProvider(), &ThemeProvider::changed, this, [this] { restyle(); });
    // The tiles have no label until the first restyle(); later language and theme changes take the
    // same path.
    restyle();
}

void AccountManagerWidget::restyle() {
    const bool paper = settings_look::isPaper(_context.themeProvider().themeName());
    const QString family = settings_look::fontFamily(_context.localeProvider().languageCode(), paper);
    const SettingsTexts &l = settingsTexts();
    // The header knows the tiles only as QAbstractButton, because AccountTile is local to this
    // file. The constructor puts an AccountTile in both, which is what makes the cast valid.
    static_cast<AccountTile *>(_logout)->setLook(paper, family, l.settingsLogOut(), l.settingsLoggingOut());
    static_cast<AccountTile *>(_delete)->setLook(paper, family, l.settingsDeleteAccount(), l.settingsDeletingAccount());
}

// Status 400 alone is not enough: the message must equal one of the three texts exactly. Another
// wording counts as an ordinary failure, after which handleDeleteAccount() leaves the local data
// in place.
bool AccountManagerWidget::isSessionRejected(const ApiException &error) {
    if (error.status() != 400) return false;
    const QString &m = error.message();
    return m == QLatin1String("No token provided!") || m == QLatin1String("Provided token is not correct!") ||
           m == QLatin1String("Device is not active!");
}

void AccountManagerWidget::showLoginScreen() {
    Navigator *nav = Navigator::of(this);
    // Without a Navigator above this widget nothing is shown, and the caller simply goes on.
    if (!nav) return;
    // False for every route, so that no page of the former account stays below the login screen.
    const auto none = [](const Route *) { return false; };
    if (nav->hasRoute(QString::fromLatin1(kLoginRoute))) {
        nav->pushNamedAndRemoveUntil(QString::fromLatin1(kLoginRoute), none);
    } else {
        // When no login route is registered, a plain page under the same route name stands in for
        // it, so the old pages go in this case too.
        auto *page = new QLabel(QStringLiteral("Quillory"));
        page->setAlignment(Qt::AlignCenter);
        nav->pushAndRemoveUntil(page, none, QString::fromLatin1(kLoginRoute));
    }
}

QCoro::Task<void> AccountManagerWidget::handleLogout() {
    if (_loggingOut) co_return;
    // Taken before the first co_await, like the Core reference below: afterwards `this` may be
    // gone and its members must not be read.
    QPointer<AccountManagerWidget> self(this);
    Core &context = _context;
    _loggingOut = true;
    static_cast<AccountTile *>(_logout)->setBusy(true);
    try {
        ApiRequestOptions options;
        options.method = QStringLiteral("DELETE");
        co_await ApiService::get(QStringLiteral("/v1/authentication/user-active-devices"), options);
    } catch (const std::exception &) {
        // The client has told the user; this computer signs out all the same.
    }
    // The context outlives every page: the clean-up runs to its end whether
    // or not this page is still there; only the navigation needs it.
    co_await context.sessionCleanup().clearLocalAccount();
    if (self) showLoginScreen();
    // The flag stays: the page is replaced.
}

QCoro::Task<bool> AccountManagerWidget::confirmDeletion() {
    const bool paper = settings_look::isPaper(_context.themeProvider().themeName());
    const QString family = settings_look::fontFamily(_context.localeProvider().languageCode(), paper);
    const ThemeRoles &r = settings_look::roles(paper);
    const SettingsTexts &l = settingsTexts();
    auto *dialog = new SettingsSheetSurface(paper, false);
    dialog->setObjectName(QStringLiteral("deleteAccountDialog"));
    dialog->setFixedWidth(400);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    auto *title = new QLabel(l.settingsDeleteAccount(), dialog);
    // Plain text, so that a '<' in a translation is shown and not read as markup.
    title->setTextFormat(Qt::PlainText);
    title->setFont(quillory::font(19, QFont::DemiBold, family));
    auto *body = new QLabel(l.settingsDeleteAccountConfirm(), dialog);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setFont(quillory::font(14, QFont::Normal, family));
    // One palette copy serves both labels: the title's colour is replaced before the palette goes
    // to the body.
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, r.ink);
    title->setPalette(pal);
    pal.setColor(QPalette::WindowText, r.inkMuted);
    body->setPalette(pal);
    column->addWidget(title);
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(l.commonCancel(), dialog);
    cancel->setObjectName(QStringLiteral("deleteAccountCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(buttonStyle(r.ink, Qt::transparent, family));
    auto *confirm = new QPushButton(l.commonDelete(), dialog);
    confirm->setObjectName(QStringLiteral("deleteAccountConfirm"));
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setStyleSheet(buttonStyle(r.danger, Theme::alpha(r.danger, 0.12), family));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    AppDirection::apply(dialog, _context.localeProvider());
    // The dialog is also the context object, so the connection ends with it and the captured
    // pointer is not used after its deletion.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeModal(dialog, false); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { closeModal(dialog, true); });
    const QVariant answer = co_await showModalDialog(this, dialog);
    // An answer of another type, such as an empty QVariant, counts as a no. Only the boolean true
    // sent by the confirm button lets the deletion start.
    co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
}

QCoro::Task<void> AccountManagerWidget::handleDeleteAccount() {
    if (_deleting) co_return;
    QPointer<AccountManagerWidget> self(this);
    Core &context = _context;
    const bool confirmed = co_await confirmDeletion();
    // The page may have gone while the dialog was open, or another run may have set the flag in
    // the meantime. `self` comes first because `_deleting` is a member and may be read only while
    // the widget exists.
    if (!self || !confirmed || _deleting) co_return;
    _deleting = true;
    static_cast<AccountTile *>(_delete)->setBusy(true);
    bool deleted = false, signInRejected = false;
    try {
        ApiRequestOptions options;
        options.method = QStringLiteral("DELETE");
        co_await ApiService::get(QStringLiteral("/v1/authentication/user-account"), options);
        deleted = true;
    } catch (const ApiException &e) {
        signInRejected = isSessionRejected(e);
    } catch (const std::exception &) {
    }
    // Three results are possible. A deleted account and a refused sign-in both go on to the local
    // clean-up; for other failures the tile is made usable again, so that the user can retry.
    if (!deleted && !signInRejected) {
        // The client has told the user why; everything stays.
        if (self) {
            _deleting = false;
            static_cast<AccountTile *>(_delete)->setBusy(false);
        }
        co_return;
    }
    qDebug().noquote() << "🔥 DELETE ACCOUNT - Clearing all data";
    // Reached through the local reference and not `_context`, so it also works when the page was
    // closed during the request.
    co_await context.sessionCleanup().clearLocalAccount();
    qDebug().noquote() << "✅ DELETE ACCOUNT - All data cleared";
    // This computer's sign-in was refused, so the account itself is still
    // there: say so rather than let the login screen look like a deletion.
    if (signInRejected)
        context.notices().showError(settingsTexts().settingsDeleteAccountSignInAgain(), std::chrono::seconds(6));
    if (!self) co_return;
    _deleting = false;
    static_cast<AccountTile *>(_delete)->setBusy(false);
    showLoginScreen();
}

}  // namespace quillory
