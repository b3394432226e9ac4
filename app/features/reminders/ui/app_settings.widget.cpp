/*
 * Builds the settings section and the two modal pickers it opens, one for the reminder time and
 * one for the interface language. Data goes round in a circle: load() copies the stored settings
 * into _settings, redraw() turns that copy into the looks of the rows, a row starts a coroutine,
 * and save() stores the changed record and redraws from what the store returned. These coroutines
 * can outlive the widget, so a QPointer is tested after an await before members are touched again.
 * A language change follows its own path: notifications are rescheduled with the new texts first,
 * and the locale is switched last.
 */
#include "features/reminders/ui/app_settings.widget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "config/look.h"
#include "core/core.h"
#include "features/focus/focus_module.h"
#include "features/focus/focus_permissions.h"
#include "features/focus/ui/focus_alarm.settings.h"
#include "features/focus/ui/focus_permission_dialog.h"
#include "features/reminders/notification.service.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/reminders/reminders_module.h"
#include "features/reminders/study_reminder.service.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "utils/async.h"
#include "widgets/common/app_direction.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

// Pads to two places before swapping digits, so 7 becomes "07" and then, for "ar" and "fa", the
// characters U+06F0 and U+06F7. Other languages keep the ASCII digits.
QString wheelNumber(int value, const QString &languageCode) {
    QString text = QString::number(value).rightJustified(2, QLatin1Char('0'));
    if (languageCode == QLatin1String("ar") || languageCode == QLatin1String("fa"))
        for (QChar &c : text)
            if (c.isDigit()) c = QChar(0x06F0 + c.digitValue());
    return text;
}

// The short format decides between a 12 and a 24 hour clock by the language, so this text can
// differ from the picker, which counts 0 to 23.
QString reminderTimeText(QTime time, const QString &languageCode) {
    return QLocale(languageCode).toString(time, QLocale::ShortFormat);
}

namespace {

// One wheel of the time picker: the value in the middle, two neighbours each
// side; the wheel, a drag, a click on a neighbour or the arrow keys turn it.
class ReminderWheel : public QWidget {
public:
    // count is the modulus of all the arithmetic here and must be above zero; value is expected
    // within 0 to count - 1. The wheel emits no signal when it turns, so its owner reads value()
    // when it needs the result.
    ReminderWheel(int count, int value, QString language, bool paper, QWidget *parent)
        : QWidget(parent), _count(count), _value(value), _language(std::move(language)), _paper(paper) {
        // Five rows of kRow make 200 pixels. Painting and click handling both take row 2 as the
        // middle, so the height and those row offsets must change together.
        setFixedSize(84, 5 * kRow);
        // A plain QWidget takes no keyboard focus by default, and without it the arrow keys would
        // not reach keyPressEvent.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    int value() const { return _value; }
    // Accepts steps of either sign and wraps round. The remainder in C++ keeps the sign of the
    // dividend, hence the added _count: from hour 0, one step back gives (-1 % 24 + 24) % 24 = 23.
    void turn(int steps) {
        _value = ((_value + steps) % _count + _count) % _count;
        update();
    }

protected:
    static constexpr int kRow = 40;
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &r = settings_look::roles(_paper);
        p.setPen(Qt::NoPen);
        // The band behind the chosen value lies on the third row, inset by 2 pixels: it starts at
        // y = 82 and is 36 high.
        p.setBrush(Theme::alpha(r.toggle, 0.12));
        p.drawRoundedRect(QRectF(4, 2 * kRow + 2, width() - 8, kRow - 4), 10, 10);
        const QString family = settings_look::fontFamily(_language, _paper);
        // Values rise downwards and wrap at the ends, so a minutes wheel at 0 shows 58, 59, 0, 1,
        // 2.
        for (int i = -2; i <= 2; ++i) {
            const int v = ((_value + i) % _count + _count) % _count;
            const bool centre = i == 0;
            p.setFont(quillory::font(centre ? 26 : 18, centre ? QFont::Bold : QFont::Normal, family));
            p.setPen(centre ? r.toggle : Theme::alpha(r.ink, std::abs(i) == 1 ? 0.55 : 0.25));
            p.drawText(QRect(0, (i + 2) * kRow, width(), kRow), Qt::AlignCenter, wheelNumber(v, _language));
        }
    }
    void wheelEvent(QWheelEvent *e) override {
        // Qt reports 120 units for one notch of an ordinary wheel, while touchpads and fine wheels
        // send smaller amounts. The rest is kept between events: three deltas of 50 add up to 150,
        // which turns one step and leaves 30. A positive delta goes to the previous value.
        _wheelRest += e->angleDelta().y();
        while (_wheelRest >= 120) turn(-1), _wheelRest -= 120;
        while (_wheelRest <= -120) turn(1), _wheelRest += 120;
        // Accepting the event keeps a widget behind the wheel from scrolling as well.
        e->accept();
    }
    void mousePressEvent(QMouseEvent *e) override {
        _pressY = e->position().y();
        _dragged = 0;
    }
    // Mouse tracking is off by default, so moves arrive here only while a button is held and
    // _pressY has been set.
    void mouseMoveEvent(QMouseEvent *e) override {
        const double dy = e->position().y() - _pressY;
        // The cast cuts towards zero, so nothing turns until the pointer has moved a full row in
        // either direction.
        const int steps = int(dy / kRow);
        if (steps != 0) {
            // The numbers follow the pointer: dragging down brings the smaller values from above
            // into the middle.
            turn(-steps);
            // The start point moves by whole rows only, which keeps the remainder for the next
            // move. A drag of 90 pixels turns two steps and leaves 10 towards the third.
            _pressY += steps * kRow;
            // Counts distance, not net movement, so a drag down and back up again still counts as
            // a drag at release.
            _dragged += std::abs(steps);
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        // Once a drag has turned the wheel, its release must not be taken for a click on the row
        // under the pointer.
        if (_dragged) return;
        // The clicked row relative to the middle is the number of steps: y = 130 lies in row 3,
        // which gives 1 and so the next value. The middle row gives 0 and changes nothing.
        const int row = int(e->position().y()) / kRow - 2;
        if (row) turn(row);
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Up) return turn(-1);
        if (e->key() == Qt::Key_Down) return turn(1);
        // The base class ignores keys it does not use, which lets them travel on to the parent.
        QWidget::keyPressEvent(e);
    }

private:
    int _count, _value;
    QString _language;
    bool _paper;
    // Wheel movement not yet turned into a step; between events it stays within -119 to 119.
    int _wheelRest = 0;
    double _pressY = 0;
    // Rows turned since the last press; zero at release means a click.
    int _dragged = 0;
};

// The colour goes in through the palette. palette() hands out a copy, so the change takes effect
// only once it is set back.
QPushButton *sheetTextButton(const QString &text, const QString &name, const QColor &color, const QString &family,
                             QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(quillory::font(15, QFont::DemiBold, family));
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, color);
    b->setPalette(pal);
    return b;
}

}  // namespace

// Suspends until the sheet closes. Everything borrowed from the app, such as texts and colours, is
// used before that point; afterwards only the returned variant is read. current should be a valid
// time, since it sets where the wheels start.
QCoro::Task<std::optional<QTime>> showReminderTimePicker(QWidget *context, RemindersModule &app, QTime current) {
    const SettingsTexts &l = settingsTexts();
    const bool paper = settings_look::isPaper(app.core().themeProvider().themeName());
    const QString language = app.core().localeProvider().languageCode();
    const QString family = settings_look::fontFamily(language, paper);
    const ThemeRoles &r = settings_look::roles(paper);
    auto *sheet = new SettingsSheetSurface(paper, true);
    sheet->setObjectName(QStringLiteral("reminderTimePicker"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    auto *notNow =
        sheetTextButton(l.reengagementDialogNotNow(), QStringLiteral("timePickerNotNow"), r.inkMuted, family, sheet);
    auto *title = new QLabel(l.appSettingsReminderTime(), sheet);
    title->setObjectName(QStringLiteral("timePickerTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(quillory::font(17, QFont::DemiBold, family));
    // This palette serves the title and, further down, the colon between the wheels.
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, r.ink);
    title->setPalette(pal);
    auto *ok = sheetTextButton(l.ok(), QStringLiteral("timePickerOk"), r.toggle, family, sheet);
    top->addWidget(notNow);
    // The stretch gives the title the spare width and leaves the two buttons at the edges at their
    // own size.
    top->addWidget(title, 1);
    top->addWidget(ok);
    column->addLayout(top);
    // The wheels read hours then minutes in every language.
    auto *wheels = new QWidget(sheet);
    wheels->setObjectName(QStringLiteral("timePickerWheels"));
    // A direction set explicitly on a widget is not replaced by the one it would inherit from its
    // parent, so a right-to-left sheet does not swap the two wheels.
    wheels->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(wheels);
    row->addStretch(1);
    auto *hours = new ReminderWheel(24, current.hour(), language, paper, wheels);
    hours->setObjectName(QStringLiteral("timePickerHours"));
    auto *colon = new QLabel(QStringLiteral(":"), wheels);
    colon->setFont(quillory::font(26, QFont::Bold, family));
    colon->setPalette(pal);
    auto *minutes = new ReminderWheel(60, current.minute(), language, paper, wheels);
    minutes->setObjectName(QStringLiteral("timePickerMinutes"));
    row->addWidget(hours);
    row->addWidget(colon);
    row->addWidget(minutes);
    row->addStretch(1);
    column->addWidget(wheels);
    AppDirection::apply(sheet, app.core().localeProvider());
    QObject::connect(notNow, &QPushButton::clicked, sheet, [sheet] { closeModal(sheet); });
    // The wheels are read at the moment of the click, so the result holds their last position,
    // with seconds at zero.
    QObject::connect(ok, &QPushButton::clicked, sheet,
                     [sheet, hours, minutes] { closeModal(sheet, QTime(hours->value(), minutes->value())); });
    ModalSheetOptions options;
    options.maxWidth = 480;
    const QVariant result = co_await showModalSheet(context, sheet, options);
    // Closing without a value leaves the variant with another type. Converting it anyway would
    // give an invalid time instead of none.
    if (result.typeId() != QMetaType::QTime) co_return std::nullopt;
    co_return result.toTime();
}

// Picking the language already in use also returns its code; changeLanguage() is what turns that
// into no change.
QCoro::Task<std::optional<QString>> showAppLanguageDialog(QWidget *context, RemindersModule &app) {
    const bool paper = settings_look::isPaper(app.core().themeProvider().themeName());
    const QString current = app.core().localeProvider().languageCode();
    auto *dialog = new SettingsSheetSurface(paper, false);
    dialog->setObjectName(QStringLiteral("appLanguageDialog"));
    dialog->setMaximumHeight(500);
    dialog->setFixedWidth(360);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(8, 12, 8, 12);
    QVBoxLayout *rows = nullptr;
    // The call fills in rows, the layout that the loop below adds to, so it has to come first.
    auto *scroll = settingsScrollList(dialog, rows);
    QWidget *list = scroll->widget();
    for (const QString &code : LocaleProvider::appLocales()) {
        // The font follows the language of the row, not the current one, because each name may
        // need a different script.
        auto *row = new SettingsPickerRow({LocaleProvider::getLanguageName(code), {}, code == current, false, 16},
                                          paper, settings_look::fontFamily(code, paper), list);
        row->setObjectName(QStringLiteral("app-language-") + code);
        // The code is captured by value, as the handler runs long after the loop variable has
        // gone.
        QObject::connect(row, &QAbstractButton::clicked, dialog, [dialog, code] { closeModal(dialog, code); });
        rows->addWidget(row);
    }
    // Allows 50 pixels a row, up to the dialog's 500 less its two vertical margins of 12, which is
    // 476. Five languages would ask for 250, sixteen would reach the limit.
    scroll->setMinimumHeight(std::min(476, int(LocaleProvider::appLocales().size()) * 50));
    column->addWidget(scroll);
    AppDirection::apply(dialog, app.core().localeProvider());
    const QVariant result = co_await showModalDialog(context, dialog);
    if (result.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return result.toString();
}

// ---- The section ---------------------------------------------------------------

AppSettingsWidget::AppSettingsWidget(RemindersModule &context, QWidget *parent, FocusPermissionsPlatform *platform)
    : QWidget(parent), _context(context), _platform(platform ? platform : &context.focus().focusPermissions()) {
    setObjectName(QStringLiteral("appSettingsWidget"));
    _section = SettingsSection::filling(this);
    // The rows start without texts or values; redraw() supplies those, reached through load() at
    // the end of the constructor.
    _reminder = new SettingsSwitchRow;
    _reminder->setObjectName(QStringLiteral("settings-daily-reminder"));
    _time = new SettingsValueRow;
    _time->setObjectName(QStringLiteral("settings-reminder-time"));
    _sound = new SettingsSwitchRow;
    _sound->setObjectName(QStringLiteral("settings-sound"));
    _gamification = new SettingsSwitchRow;
    _gamification->setObjectName(QStringLiteral("settings-gamification"));
    _reengagement = new SettingsSwitchRow;
    _reengagement->setObjectName(QStringLiteral("settings-reengagement"));
    _language = new SettingsValueRow;
    _language->setObjectName(QStringLiteral("settings-app-language"));
    // The casts give the braced list a single element type, which the loop needs because the rows
    // are of two different classes. The order here is the order in which rows are added.
    for (QWidget *row : {static_cast<QWidget *>(_reminder), static_cast<QWidget *>(_time),
                         static_cast<QWidget *>(_sound), static_cast<QWidget *>(_gamification),
                         static_cast<QWidget *>(_reengagement), static_cast<QWidget *>(_language)})
        _section->addRow(row);
    // Only the two value rows are connected here. The switches get their handlers through
    // onChanged in redraw().
    connect(_time, &QAbstractButton::clicked, this, [this] { detach(pickTime(), this, "[Settings] time"); });
    connect(_language, &QAbstractButton::clicked, this,
            [this] { detach(pickLanguage(), this, "[Settings] language"); });

    AppDirection::apply(this, context.core().localeProvider());
    // Language and theme affect only how the settings are shown, so a redraw from the copy in
    // memory is enough. The revision counter below concerns the stored data and therefore loads
    // again.
    connect(&context.core().localeProvider(), &LocaleProvider::changed, this, [this] { redraw(); });
    connect(&context.core().themeProvider(), &ThemeProvider::changed, this, [this] { redraw(); });
    connect(&context.studyReminderPrefs().revision(), &IntNotifier::valueChanged, this, [this] { load(); });
    // Must follow the creation of the rows, which redraw() dereferences, and precede
    // rescheduleOnOpen(), which reads _settings.
    load();
    rescheduleOnOpen();
}

void AppSettingsWidget::load() {
    _settings = _context.appSettings().loadSettings();
    redraw();
}

// Schedules the daily notification again each time a section is built with the reminder on; with
// it off, nothing is queued.
void AppSettingsWidget::rescheduleOnOpen() {
    if (!_settings.dailyReminderEnabled) return;
    // After the first frame, and only while the section is still shown.
    QPointer<AppSettingsWidget> self(this);
    // A zero timer fires once control is back in the event loop, and having this widget as its
    // context cancels it on destruction. Time and texts are read when it fires, not when it is
    // queued.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        const SettingsTexts &l = settingsTexts();
        detach(scheduleDailyNotification(self->_settings.dailyReminderTime, l.dailyReminderNotificationTitle(),
                                         l.dailyReminderNotificationBody()),
               self, "[Settings] reminder on opening");
    });
}

// Rebuilds the look of every row from _settings and the current language and theme, and changes no
// setting. That makes it fit for repeated calls, and for putting a switch back to its stored value
// after a refused permission.
void AppSettingsWidget::redraw() {
    const SettingsTexts &l = settingsTexts();
    const bool paper = settings_look::isPaper(_context.core().themeProvider().themeName());
    const QString language = _context.core().localeProvider().languageCode();
    const QString family = settings_look::fontFamily(language, paper);
    _section->setLook(paper, language);
    _section->setHeading(l.appSettingsTitle());
    QPointer<AppSettingsWidget> self(this);
    // The outer lambda captures by reference because it is used only within this call. The inner
    // one is kept in the row and runs later, so it captures its values by copy and checks the
    // widget through the QPointer.
    auto switchLook = [&](SettingsIcon icon, QString title, bool value,
                          QCoro::Task<void> (AppSettingsWidget::*change)(bool)) {
        SettingsSwitchLook look;
        look.icon = icon;
        look.title = std::move(title);
        look.value = value;
        look.paper = paper;
        look.fontFamily = family;
        look.onChanged = [self, change](bool on) {
            if (self) detach(((*self).*change)(on), self, "[Settings] switch");
        };
        return look;
    };
    _reminder->setLook(switchLook(SettingsIcon::bell, l.appSettingsDailyReminder(), _settings.dailyReminderEnabled,
                                  &AppSettingsWidget::setReminder));
    SettingsValueLook time;
    time.icon = SettingsIcon::clock;
    time.title = l.appSettingsReminderTime();
    time.value = reminderTimeText(_settings.dailyReminderTime, language);
    time.paper = paper;
    time.fontFamily = family;
    _time->setLook(time);
    // The time can be changed only while the reminder is on, but it stays visible either way.
    _time->setEnabled(_settings.dailyReminderEnabled);
    _sound->setLook(
        switchLook(SettingsIcon::speaker, l.appSettingsSound(), _settings.soundEnabled, &AppSettingsWidget::setSound));
    _gamification->setLook(switchLook(SettingsIcon::star, l.appSettingsGamification(), _settings.gamificationEnabled,
                                      &AppSettingsWidget::setGamification));
    _reengagement->setLook(switchLook(SettingsIcon::heart, l.appSettingsReengagement(), _settings.reengagementEnabled,
                                      &AppSettingsWidget::setReengagement));
    SettingsValueLook languageLook;
    languageLook.icon = SettingsIcon::translate;
    languageLook.title = l.appSettingsSelectAppLanguage();
    languageLook.value = LocaleProvider::getLanguageName(language);
    languageLook.paper = paper;
    languageLook.fontFamily = family;
    _language->setLook(languageLook);
}

// The record is taken by value so that it survives the suspension. withTexts is set for changes to
// the daily reminder, whose notification needs a title and a body; other changes pass none.
QCoro::Task<void> AppSettingsWidget::save(SettingsData record, bool withTexts) {
    QPointer<AppSettingsWidget> self(this);
    std::optional<QString> title, body;
    if (withTexts) {
        const SettingsTexts &l = settingsTexts();
        title = l.dailyReminderNotificationTitle();
        body = l.dailyReminderNotificationBody();
    }
    const SettingsData stored = co_await _context.appSettings().saveSettings(record, title, body);
    // The settings may be closed while the store is working; the record has been handed over by
    // then, and only the display is skipped.
    if (!self) co_return;
    // Shows what the store returned, not what was asked for. If saving throws, this line is not
    // reached and _settings keeps its former values.
    _settings = stored;
    redraw();
}

// Permission is asked only for turning on; turning off goes straight to saving.
QCoro::Task<void> AppSettingsWidget::setReminder(bool on) {
    QPointer<AppSettingsWidget> self(this);
    if (on) {
        const SettingsTexts &l = settingsTexts();
        FocusAskOptions options;
        options.icon = FocusPermissionIcon::ringingBellOutlined;
        options.title = l.reminderDialogTitle();
        options.body = l.reminderDialogMessage();
        // Passes on the platform chosen in the constructor, so a caller's own gateway is used for
        // the question too.
        options.platform = _platform;
        const bool granted = co_await askFocusPermission(this, _context, FocusPermission::notifications, options);
        if (!self) co_return;
        if (!granted) {
            redraw();  // the switch stays off
            co_return;
        }
    }
    // _settings is read after the dialog has closed, so a change to another setting made meanwhile
    // is carried along, not overwritten.
    co_await save(_settings.withDailyReminderEnabled(on), true);
}

QCoro::Task<void> AppSettingsWidget::pickTime() {
    QPointer<AppSettingsWidget> self(this);
    const std::optional<QTime> picked = co_await showReminderTimePicker(this, _context, _settings.dailyReminderTime);
    if (!self || !picked) co_return;
    // The wheels know no seconds, so only hour and minute count. With 08:30:15 stored, picking
    // 08:30 is no change and saves nothing.
    if (picked->hour() == _settings.dailyReminderTime.hour() &&
        picked->minute() == _settings.dailyReminderTime.minute())
        co_return;
    co_await save(_settings.withDailyReminderTime(QTime(picked->hour(), picked->minute())), true);
}

QCoro::Task<void> AppSettingsWidget::setSound(bool on) {
    co_await save(_settings.withSoundEnabled(on), false);
}

QCoro::Task<void> AppSettingsWidget::setGamification(bool on) {
    co_await save(_settings.withGamificationEnabled(on), false);
}

// Asks for the same notification permission as the daily reminder, with its own wording, and saves
// without the daily reminder's texts.
QCoro::Task<void> AppSettingsWidget::setReengagement(bool on) {
    QPointer<AppSettingsWidget> self(this);
    if (on) {
        const SettingsTexts &l = settingsTexts();
        FocusAskOptions options;
        options.icon = FocusPermissionIcon::ringingBell;
        options.title = l.reengagementDialogTitle();
        options.body = l.reengagementDialogMessage();
        options.platform = _platform;
        const bool granted = co_await askFocusPermission(this, _context, FocusPermission::notifications, options);
        if (!self) co_return;
        if (!granted) {
            // Nothing was saved, so this draws the switch from the unchanged _settings again.
            redraw();
            co_return;
        }
    }
    co_await save(_settings.withReengagementEnabled(on), false);
}

QCoro::Task<void> AppSettingsWidget::pickLanguage() {
    QPointer<AppSettingsWidget> self(this);
    const std::optional<QString> code = co_await showAppLanguageDialog(this, _context);
    if (!self || !code) co_return;
    co_await changeLanguage(*code);
}

// After the first await this works on locals alone, so the language change completes even if the
// settings are closed meanwhile. The core's preferences and database must stay alive until then.
QCoro::Task<void> AppSettingsWidget::changeLanguage(QString code) {
    QPointer<AppSettingsWidget> self(this);
    // The provider is used again after the awaits and may be gone by that time.
    QPointer<LocaleProvider> locale(&_context.core().localeProvider());
    if (code == locale->languageCode()) co_return;
    const DeckStore decks(_context.core().database());
    Preferences &prefs = _context.core().preferences();
    const SettingsData shown = _settings;
    // A failure to reschedule is logged and goes no further, so the language still changes below.
    try {
        // The notifications already carry the new language's texts when the
        // app switches.
        std::shared_ptr<SettingsTexts> chosen = SettingsTexts::lookup(code);
        // The texts come from chosen, looked up by the new code, because settingsTexts() is not
        // asked for a language and the switch has yet to happen.
        if (shown.dailyReminderEnabled)
            co_await scheduleDailyNotification(shown.dailyReminderTime, chosen->dailyReminderNotificationTitle(),
                                               chosen->dailyReminderNotificationBody());
        // A named function, not a temporary in the awaited call: GCC destroys
        // such a temporary twice when the coroutine finishes.
        const std::function<QString(const QString &)> textFor = [chosen](const QString &id) {
            // Known message keys are translated; other ids come back as they are. The closure
            // shares ownership of chosen, so the texts live as long as it does.
            return ReengagementMessages::allKeys().contains(id) ? chosen->byName(id) : id;
        };
        co_await scheduleAllReengagementNotifications(prefs, decks, textFor);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Settings] Reschedule after language change failed: " << e.what();
    }
    if (locale) locale->setLocale(code);
}

}  // namespace quillory
