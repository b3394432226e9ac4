/*
 * Ties the weekly review reminder to the life of the home screen and opens the review a tapped
 * alert asks for. The constructor builds the reminder from the focus data, the preferences, the
 * clock and two callbacks for texts and week start, then registers it with the planner module
 * before starting it. Planner changes and a return to the foreground poke it again. Taps are
 * looked for at construction, once more after kSecondTapMs and at each resume.
 */
#include "features/home/ui/home_review.h"

#include <QPointer>
#include <QWidget>

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_alerts.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_style.h"
#include "features/home/home_module.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_module.h"
#include "features/planner/ui/planner_review.h"
#include "features/todo/ui/todo_palette.h"
#include "l10n/texts/shared_texts.h"
#include "l10n/texts/study_texts.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "utils/app_lifecycle.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

HomeReview::HomeReview(HomeModule &context, QWidget *home) : QObject(home), _context(context), _home(home) {
    QPointer<QWidget> shown(home);
    LocaleProvider &locale = context.core().localeProvider();
    // The language is read at each call, so a later change of locale reaches the next alert. Once
    // the home widget is gone there are no texts.
    auto texts = [shown, &locale]() -> std::optional<ReviewReminder::Texts> {
        if (!shown) return std::nullopt;
        const QString lang = locale.languageCode();
        return ReviewReminder::Texts{StudyTexts::texts().reviewNotifyTitle(), [lang](qint64 seconds) {
                                         return StudyTexts::texts().reviewNotifyBody(days::localDigits(
                                             formatFocusDuration(SharedTexts::texts(), seconds), lang));
                                     }};
    };
    QPointer<PlannerProvider> planner(&context.planner().plannerProvider());
    // The planner can be destroyed while the load is awaited, so it is tested on both sides. A
    // plain int has no value for "unknown", hence the exception.
    auto weekStart = [planner, &locale]() -> QCoro::Task<int> {
        if (!planner) throw std::runtime_error("the planner is gone");
        co_await planner->ensureLoaded();
        if (!planner) throw std::runtime_error("the planner is gone");
        const QString lang = locale.languageCode();
        co_return planner->settingsFor(lang, days::localeFirstDay(lang)).weekStart;
    };
    _reminder =
        std::make_unique<ReviewReminder>(ReviewReminder::focusOf(context.focus().focusProvider()),
                                         context.core().preferences(), context.core().clock(), texts, weekStart);
    context.planner().setReviewReminder(_reminder.get());
    // A change of the planner's settings can move the week.
    connect(planner.data(), &PlannerProvider::changed, this, [this] { _reminder->poke(); });
    _reminder->start();
    takeTap();
    // The clock's callback is not tied to this object's life, so it goes through a guarded
    // pointer.
    QPointer<HomeReview> self(this);
    context.core().clock().callLater(kSecondTapMs, [self] {
        if (self) self->takeTap();
    });
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
        if (state != AppLifecycleState::Resumed) return;
        takeTap();
        _reminder->poke();
    });
}

HomeReview::~HomeReview() {
    _reminder->dispose();
    // Cleared only while it is still this object's reminder, so one registered since by another
    // home screen stays in place.
    if (_context.planner().reviewReminder() == _reminder.get()) _context.planner().setReviewReminder(nullptr);
}

void HomeReview::takeTap() {
    // The callbacks capture these locals instead of this, and test the guarded home pointer before
    // using it.
    QPointer<QWidget> home(_home);
    HomeModule &context = _context;
    auto tapped = []() -> QCoro::Task<std::optional<QString>> { return FocusAlerts().takeTap(); };
    // A tap may open only while the home widget exists and a session token is present.
    auto canOpen = [home] { return home && ApiService::token().has_value(); };
    auto open = [home, &context](QString week) -> QCoro::Task<void> {
        if (!home) co_return;
        PlannerProvider &planner = context.planner().plannerProvider();
        co_await planner.ensureLoaded();
        // The home widget may have gone during the load. Settings are read after it, so the week
        // start is the loaded one.
        if (!home) co_return;
        const QString lang = context.core().localeProvider().languageCode();
        const PlannerSettings settings = planner.settingsFor(lang, days::localeFirstDay(lang));
        const QString today = days::todayIso(context.core().clock());
        const TodoPalette palette = TodoPalette::of(context.core().themeProvider(), context.core().localeProvider());
        ReviewScreenArgs args = plannerReviewArgs(context.planner(), settings, palette, lang, today, week);
        co_await ReviewScreen::route(home, std::move(args));
    };
    detach(_taps.take(tapped, canOpen, open), this, "[Review] alert tap");
}

}  // namespace quillory
