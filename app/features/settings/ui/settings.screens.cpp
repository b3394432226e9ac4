/*
 * Puts together pages of the settings area and tells the navigator how to make them. A page is a
 * thin subclass of SettingsScaffold that hands over a title function and its section widgets; the
 * language page gets its content from languageRows(). The language rows do not talk to each other:
 * a click sets the locale, and the provider's changed signal makes the rows move the mark.
 * registerSettingsRoutes() has to run before these routes can be opened, and its factories build a
 * new page at each call.
 */
#include "features/settings/ui/settings.screens.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "config/look.h"
#include "core/core.h"
#include "features/settings/settings_module.h"
#include "features/settings/ui/account.manager.h"
#include "features/settings/ui/ai.settings.h"
#include "features/settings/ui/ai_card_settings_rows.h"
#include "features/settings/ui/app_settings.screen.h"
#include "features/settings/ui/legal.links.h"
#include "features/settings/ui/personal.info.h"
#include "features/settings/ui/settings_kit.h"
#include "features/settings/ui/settings_pages.h"
#include "features/settings/ui/settings_routes.h"
#include "features/settings/ui/test_settings.widget.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"

namespace quillory {

namespace {

// A language of the language page, in the face the app uses for it. The
// current one is tinted in the accent with a check mark; the tint eases in
// and out as the mark moves.
class LanguagePageRow : public QAbstractButton {
public:
    LanguagePageRow(SettingsModule &context, QString code, QWidget *parent)
        : QAbstractButton(parent), _context(context), _code(std::move(code)) {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(52);
        setMaximumWidth(420);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(LocaleProvider::getLanguageName(_code));
        // Starts at its final value, so opening the page shows the mark without easing it in.
        _mark = current() ? 1.0 : 0.0;
        // The click leaves the row's own mark alone. It moves when the provider reports the
        // change, so a language set elsewhere moves it too.
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (!current()) _context.core().localeProvider().setLocale(_code);
        });
        connect(&context.core().localeProvider(), &LocaleProvider::changed, this, [this] { follow(); });
    }
    bool current() const { return _context.core().localeProvider().languageCode() == _code; }
    // Counts as marked from past the middle of the easing, whereas current() switches at once with
    // the locale.
    bool marked() const { return _mark > 0.5; }
    // Centred in the page's column, a row takes this width (narrower when the page is).
    QSize sizeHint() const override { return {420, 52}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool paper = settings_look::isPaper(_context.core().themeProvider().themeName());
        const ThemeRoles &r = settings_look::roles(paper);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The mark runs from 0 to 1 and scales both tints: at 0.5 the border has an alpha of 0.3
        // and the fill 0.06. At 0 the plain tile colours are used.
        p.setPen(QPen(_mark > 0 ? Theme::alpha(r.toggle, 0.6 * _mark) : r.tileBorder, 1));
        p.setBrush(_mark > 0 ? Theme::alpha(r.toggle, 0.12 * _mark) : r.tile);
        p.drawRoundedRect(box, 14, 14);
        const bool on = current();
        // Each name is set in the font of its own language, not in that of the current one.
        p.setFont(quillory::font(16, on ? QFont::Bold : QFont::Normal, settings_look::fontFamily(_code, paper)));
        p.setPen(on ? r.toggle : r.ink);
        const QString name = LocaleProvider::getLanguageName(_code);
        const QFontMetrics fm(p.font());
        const int textWidth = fm.horizontalAdvance(name);
        // The room for the check mark is a gap of 8 and the icon's 22. Name and mark are centred
        // as one block: in a row of 420 with a name 100 wide, x is 145, the name runs from 145 to
        // 245 and the mark from 253 to 275. Right to left, the mark takes 145 to 167 and the name
        // 175 to 275.
        const int checkRoom = on ? 30 : 0;
        const int x = (width() - textWidth - checkRoom) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        p.drawText(QRect(rtl ? x + checkRoom : x, 0, textWidth, height()), Qt::AlignCenter, name);
        if (on) {
            // The opacity applies to all later painting, so the check mark has to be drawn last.
            p.setOpacity(_mark);
            paintSettingsIcon(p, SettingsIcon::check, QRectF(rtl ? x : x + textWidth + 8, height() / 2.0 - 11, 22, 22),
                              r.toggle);
        }
    }

private:
    // Runs in every row when the locale provider reports a change. A row that neither gains nor
    // loses the mark eases from a value to the same value, which shows nothing.
    void follow() {
        const double target = current() ? 1.0 : 0.0;
        // With reduced motion the mark jumps to its end value and one repaint is enough.
        if (MotionPrefs::reduceMotion()) {
            _mark = target;
            update();
            return;
        }
        auto *a = new QVariantAnimation(this);
        a->setDuration(180);
        // Starts from the mark as it stands, so a row caught between the two states does not jump
        // back to an end first.
        a->setStartValue(_mark);
        a->setEndValue(target);
        connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _mark = v.toDouble();
            update();
        });
        // The animation deletes itself when it ends; the row as its parent deletes it if the row
        // goes first.
        a->start(QAbstractAnimation::DeleteWhenStopped);
    }

    SettingsModule &_context;
    QString _code;
    double _mark = 0;
};

// Makes one row for each app language, in the order of appLocales(). The holder owns the rows but
// has no parent itself, so whoever receives it must take it over.
QWidget *languageRows(SettingsModule &context) {
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("languageRows"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    for (const QString &code : LocaleProvider::appLocales()) {
        auto *row = new LanguagePageRow(context, code, holder);
        row->setObjectName(QStringLiteral("language-") + code);
        column->addWidget(row, 0, Qt::AlignHCenter);
    }
    return holder;
}

}  // namespace

AISettingsScreen::AISettingsScreen(SettingsModule &context, QWidget *parent)
    : SettingsScaffold(
          context, [] { return settingsTexts().aiSettingsTitle(); }, {new AISettingsWidget(context)}, parent) {
    setObjectName(QStringLiteral("aiSettingsScreen"));
}

FlashcardSettingsScreen::FlashcardSettingsScreen(SettingsModule &context, QWidget *parent)
    : SettingsScaffold(
          context, [] { return settingsTexts().settingsFlashcardTitle(); },
          {new AiCardRowsSection(context, &SettingsTexts::flashcardAiSection), new TestSettingsWidget(context)},
          parent) {
    setObjectName(QStringLiteral("flashcardSettingsScreen"));
}

LanguageSettingsScreen::LanguageSettingsScreen(SettingsModule &context, QWidget *parent)
    : SettingsScaffold(
          context, [] { return settingsTexts().settingsBottomSheetLanguage(); }, {languageRows(context)}, parent) {
    setObjectName(QStringLiteral("languageSettingsScreen"));
}

AccountSettingsScreen::AccountSettingsScreen(SettingsModule &context, QWidget *parent)
    : SettingsScaffold(
          context, [] { return settingsTexts().settingsAccountSettings(); },
          {new PersonalInfoWidget(context), new AccountManagerWidget(context), new LegalLinksWidget(context)}, parent) {
    setObjectName(QStringLiteral("accountSettingsScreen"));
}

ExtensionSettingsScreen::ExtensionSettingsScreen(SettingsModule &context, bool reveal, QWidget *parent)
    : SettingsScaffold(
          context, [] { return settingsTexts().settingsExtensionTitle(); },
          context.settingsPages().sections(QLatin1String(settings_routes::kExtension), context,
                                           QVariantMap{{QStringLiteral("reveal"), reveal}}),
          parent),
      _reveal(reveal) {
    setObjectName(QStringLiteral("extensionSettingsScreen"));
}

// The factories keep a reference to the module, which must outlive the routes registered here.
// They return pages without a parent, so the navigator has to take them over.
void registerSettingsRoutes(Navigator &navigator, SettingsModule &context) {
    navigator.registerRoute(QLatin1String(settings_routes::kAi),
                            [&context](const QVariant &) -> QWidget * { return new AISettingsScreen(context); });
    navigator.registerRoute(QLatin1String(settings_routes::kFlashcards),
                            [&context](const QVariant &) -> QWidget * { return new FlashcardSettingsScreen(context); });
    navigator.registerRoute(QLatin1String(settings_routes::kExtension), [&context](const QVariant &args) -> QWidget * {
        // Arguments that are missing or not a map give an empty map, and a missing "reveal" reads
        // as false, so the page can also be opened without arguments.
        return new ExtensionSettingsScreen(context, args.toMap().value(QStringLiteral("reveal")).toBool());
    });
    navigator.registerRoute(QLatin1String(settings_routes::kLanguage),
                            [&context](const QVariant &) -> QWidget * { return new LanguageSettingsScreen(context); });
    navigator.registerRoute(QLatin1String(settings_routes::kApp),
                            [&context](const QVariant &) -> QWidget * { return new AppSettingsScreen(context); });
    navigator.registerRoute(QLatin1String(settings_routes::kAccount),
                            [&context](const QVariant &) -> QWidget * { return new AccountSettingsScreen(context); });
}

}  // namespace quillory
