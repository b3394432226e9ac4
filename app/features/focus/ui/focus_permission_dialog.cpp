/*
 * Explains a permission in the app's own dialog before the platform is asked for it, and does so
 * for each permission a started timer lacks. The guard's handle passes the needs to _ask, which
 * goes through them one by one and calls askFocusPermission; that opens showPermissionAskDialog
 * and requests the permission only after a yes. These are coroutines, so the page, the guard or
 * the platform can be destroyed during a co_await. They are therefore held in QPointers and tested
 * again after the wait. The glyph painter draws the icon in the dialog's header.
 */
#include "features/focus/ui/focus_permission_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/core.h"
#include "features/focus/focus.repository.h"
#include "features/focus/focus_module.h"
#include "features/focus/focus_support.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/focus_style.h"
#include "l10n/texts/focus_texts.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// Gone from the screen: deleted, or its page left the navigator.
bool unmounted(const QPointer<QWidget> &context) {
    // The null test has to come first, so that wasRemoved gets a living widget. The second test
    // catches a page that has left the navigator while its widget still exists.
    return !context || Navigator::wasRemoved(context);
}

}  // namespace

// Draws in a grid of 24 by 24 units that is scaled and centred into the box, so the coordinates
// below hold for any size.
void paintFocusPermissionIcon(QPainter &p, FocusPermissionIcon icon, const QRectF &box, const QColor &color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the scale. A box of 48 by 24 gives a scale of 1, and the translation
    // then starts the glyph at x = 24 - 12 = 12, in the middle.
    const double s = std::min(box.width(), box.height()) / 24.0;
    p.translate(box.center().x() - 12 * s, box.center().y() - 12 * s);
    p.scale(s, s);
    // The pen width is in grid units and scales with the glyph: in a 28 px box it is about 2.3 px.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const bool outlined =
        icon == FocusPermissionIcon::ringingBellOutlined || icon == FocusPermissionIcon::doNotDisturbOutlined;
    switch (icon) {
        case FocusPermissionIcon::ringingBell:
        case FocusPermissionIcon::ringingBellOutlined: {
            QPainterPath bell;
            bell.moveTo(5, 17);
            bell.lineTo(6.5, 15);
            bell.lineTo(6.5, 10.5);
            bell.cubicTo(6.5, 7, 9, 4.8, 12, 4.8);
            bell.cubicTo(15, 4.8, 17.5, 7, 17.5, 10.5);
            bell.lineTo(17.5, 15);
            bell.lineTo(19, 17);
            bell.closeSubpath();
            p.setPen(pen);
            p.setBrush(outlined ? Qt::NoBrush : QBrush(color));
            p.drawPath(bell);
            // The clapper is filled without a pen, as a stroke would add to its radius of 1.9.
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(12, 19.6), 1.9, 1.9);
            // The ringing waves.
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The left
            // wave runs from 100 to 170 degrees and the right one from 10 to 80, its mirror image.
            p.drawArc(QRectF(1.5, 3.5, 7, 9), 100 * 16, 70 * 16);
            p.drawArc(QRectF(15.5, 3.5, 7, 9), 10 * 16, 70 * 16);
            break;
        }
        case FocusPermissionIcon::alarmClock: {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(12, 13), 7.5, 7.5);
            p.drawLine(QPointF(12, 9), QPointF(12, 13));
            p.drawLine(QPointF(12, 13), QPointF(15, 15));
            p.drawLine(QPointF(3, 5.5), QPointF(6, 3));
            p.drawLine(QPointF(21, 5.5), QPointF(18, 3));
            break;
        }
        case FocusPermissionIcon::doNotDisturb:
        case FocusPermissionIcon::doNotDisturbOutlined: {
            p.setPen(pen);
            p.setBrush(outlined ? Qt::NoBrush : QBrush(color));
            p.drawEllipse(QPointF(12, 12), 9, 9);
            // On the filled disc the bar must differ from the disc's colour, so it is white; on
            // the outlined one it takes the glyph's colour.
            p.setPen(QPen(outlined ? color : QColor(Qt::white), 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
            break;
        }
    }
    // Undoes the scaling, pen and brush, so the caller's painter is as it was before.
    p.restore();
}

FocusPermissionGlyph::FocusPermissionGlyph(FocusPermissionIcon icon, const QColor &color, int side, QWidget *parent)
    : QWidget(parent), _icon(icon), _color(color) {
    setFixedSize(side, side);
}

void FocusPermissionGlyph::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintFocusPermissionIcon(p, _icon, QRectF(rect()), _color);
}

// The braces fill body, icon and title in the order the struct declares them, so moving a field
// there means changing each return here. Notifications break out to the last return, which gives
// the function a result on every path.
FocusPermissionTexts focusPermissionTexts(const FocusTexts &l, FocusPermission permission) {
    switch (permission) {
        case FocusPermission::exactAlarms:
            return {l.focusPermExactBody(), FocusPermissionIcon::alarmClock, l.focusPermExactTitle()};
        case FocusPermission::doNotDisturb:
            return {l.focusPermDndBody(), FocusPermissionIcon::doNotDisturb, l.focusPermDndTitle()};
        case FocusPermission::notifications:
            break;
    }
    return {l.focusPermNotifBody(), FocusPermissionIcon::ringingBell, l.focusPermNotifTitle()};
}

// `palette`: the papercraft look or the dark one, in the language's direction.
QCoro::Task<bool> showPermissionAskDialog(QWidget *context, FocusPalette palette, QString body,
                                          FocusPermissionIcon icon, QString title) {
    // The palette and the texts are parameters by value and live in the coroutine's frame,
    // whatever happens to the caller's copies while the dialog is open.
    const FocusTexts &l = focusTexts();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("focusPermissionDialog"));
    content->setFixedWidth(380);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(12);

    // Header and text scroll when the window is too low for them.
    auto *scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("focusPermissionScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea{background:transparent;}QScrollArea>QWidget>QWidget{background:transparent;}"));
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("focusPermissionText"));
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto *lines = new QVBoxLayout(inner);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new FocusPermissionGlyph(icon, palette.brand(), 28), 0, Qt::AlignTop);
    auto *head = new QLabel(title);
    head->setObjectName(QStringLiteral("focusPermissionTitle"));
    // A QLabel left to itself may take text with tags for rich text; title and body can come from
    // the caller and are shown as they are.
    head->setTextFormat(Qt::PlainText);
    head->setWordWrap(true);
    head->setFont(quillory::font(18, QFont::Bold, palette.font));
    head->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
    header->addWidget(head, 1);
    lines->addLayout(header);
    auto *text = new QLabel(body);
    text->setObjectName(QStringLiteral("focusPermissionBody"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(quillory::font(14, QFont::Normal, palette.font));
    text->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.dim())));
    lines->addWidget(text);
    // Takes up spare height below the text, so the header stays at the top.
    lines->addStretch(1);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // As tall as the text, but no taller than the window leaves room for.
    const int textWidth = 380 - 44;
    // Both labels wrap, so their height depends on the width and a plain size hint would not give
    // it.
    const int wanted = lines->totalHeightForWidth(textWidth);
    // A window 700 high leaves room for 500, and one 250 high gets the floor of 120. Text that
    // wants 300 in a room of 500 is shown whole, while text that wants 600 gets 500 and scrolls.
    // Without a window to measure, the text gets what it wants.
    const int room = context && context->window() ? std::max(120, context->window()->height() - 200) : wanted;
    scroll->setMinimumHeight(std::min(wanted, room));
    scroll->setMaximumHeight(room);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *no = new QPushButton(l.reengagementDialogNotNow(), content);
    no->setObjectName(QStringLiteral("permission-ask-no"));
    no->setCursor(Qt::PointingHandCursor);
    no->setFont(quillory::font(15, QFont::DemiBold, palette.font));
    no->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:10px 14px;}")
                          .arg(Theme::css(palette.dim())));
    auto *yes = new QPushButton(l.reminderDialogAllow(), content);
    yes->setObjectName(QStringLiteral("permission-ask-yes"));
    yes->setCursor(Qt::PointingHandCursor);
    yes->setDefault(true);
    yes->setFont(quillory::font(15, QFont::Bold, palette.font));
    yes->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:12px;padding:10px 20px;}")
            .arg(Theme::css(palette.paper ? QColor(0x3E, 0x27, 0x23) : QColor(0x0B, 0x16, 0x24)),
                 Theme::css(palette.brand())));
    actions->addWidget(no);
    actions->addWidget(yes);
    column->addLayout(actions);
    // The buttons only close the dialog with a value; that value is what the co_await below
    // returns.
    QObject::connect(no, &QPushButton::clicked, content, [content] { closeModal(content, false); });
    QObject::connect(yes, &QPushButton::clicked, content, [content] { closeModal(content, true); });

    const QVariant result = co_await showFocusDialog(context, content, palette);
    // A result without a value means that neither button answered, and counts as a no.
    co_return result.isValid() && result.toBool();
}

QCoro::Task<bool> askFocusPermission(QWidget *context, FocusModule &app, FocusPermission permission,
                                     FocusAskOptions options) {
    // Stops at the first step that settles the matter: a usable status needs no dialog, and a no
    // in the dialog means the platform is not asked.
    QPointer<QWidget> ctx(context);
    QPointer<FocusPermissionsPlatform> platform(options.platform ? options.platform : &app.focusPermissions());
    // Read before the wait: the context may go while the platform answers.
    const FocusPalette palette = FocusPalette::of(app);
    // Unsupported counts as usable, because there is nothing to grant on such a platform and the
    // feature must not be held up by it.
    const auto usable = [](FocusPermissionState s) {
        return s == FocusPermissionState::granted || s == FocusPermissionState::unsupported;
    };
    const FocusPermissionState state = co_await platform->status(permission);
    // Tested before the page, so the caller learns of a granted permission even when the page has
    // gone meanwhile.
    if (usable(state)) co_return true;
    if (unmounted(ctx) || !platform) co_return false;
    const FocusPermissionTexts defaults = focusPermissionTexts(focusTexts(), permission);
    // Body, icon and title fall back one by one, so a caller can replace the title alone.
    const bool allow =
        co_await showPermissionAskDialog(ctx, palette, options.body.value_or(defaults.body),
                                         options.icon.value_or(defaults.icon), options.title.value_or(defaults.title));
    // The page is no longer needed from here on, but the platform may have gone while the dialog
    // was open.
    if (!allow || !platform) co_return false;
    // The platform's answer is the result, not the yes in the dialog: the user can still refuse in
    // the system's own question.
    co_return usable(co_await platform->request(permission));
}

// Falls back from the current page to the navigator, and to null without one. The guard takes a
// null context as a screen that has gone and stops asking.
QWidget *focusDialogContext() {
    Navigator *root = rootNavigator();
    if (!root) return nullptr;
    Route *route = root->currentRoute();
    return route && route->page() ? route->page() : root;
}

FocusPermissionGuard::FocusPermissionGuard(FocusModule &app, ContextGetter context, Granted granted,
                                           FocusPermissionsPlatform &platform, FocusSwitches &switches, QObject *parent)
    : QObject(parent),
      _app(app),
      _context(std::move(context)),
      _granted(std::move(granted)),
      _platform(platform),
      _switches(switches) {}

// The busy flag is raised before the first co_await, so a second call that comes during the wait
// finds it set and returns. The needs of that call are not queued.
QCoro::Task<void> FocusPermissionGuard::handle(FocusPermissionNeeds needs) {
    if (_busy || needs.isEmpty()) co_return;
    QPointer<FocusPermissionGuard> self(this);
    _busy = true;
    // An exception that left here would skip the reset below, and the guard would then turn down
    // all later needs.
    try {
        co_await _ask(needs);
    } catch (...) {
        focus_support::log(QStringLiteral("[FocusPermissions] guard failed: ") + errorText(std::current_exception()));
    }
    // The guard may have been deleted while a dialog was open, and then it has no member left to
    // write to.
    if (self) _busy = false;
}

QCoro::Task<void> FocusPermissionGuard::_ask(FocusPermissionNeeds needs) {
    QPointer<FocusPermissionGuard> self(this);
    QPointer<FocusPermissionsPlatform> platform(&_platform);
    // Read once for the whole round, so a switch turned while a dialog is open counts from the
    // next round on.
    const QMap<FocusPermission, bool> switches = _switches.load();
    for (const FocusPermission permission : needs.ordered()) {
        if (!self || !platform) co_return;
        // A permission without a stored switch counts as switched on. A skipped one does not end
        // the round; the next is still looked at.
        if (!platform->supports(permission) || !switches.value(permission, true)) continue;
        const FocusPermissionState state = co_await platform->status(permission);
        if (!self || !platform) co_return;
        // askFocusPermission would return true for these as well, and _granted would then run for
        // a permission that nobody was asked about.
        if (state == FocusPermissionState::granted || state == FocusPermissionState::unsupported) continue;
        // Fetched anew for each permission, since the page may have changed while the last dialog
        // was open.
        QPointer<QWidget> context(_context ? _context() : nullptr);
        // The screen went: the next action asks again.
        if (unmounted(context)) co_return;
        FocusAskOptions options;
        options.platform = platform;
        const bool granted = co_await askFocusPermission(context, _app, permission, options);
        // _granted is a member, so it must not be touched once the guard has gone.
        if (!self) co_return;
        if (granted && _granted) _granted(permission);
    }
}

}  // namespace quillory
