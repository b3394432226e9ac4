/*
 * Builds the settings tab page and the modal sheet that links to the settings pages. The page
 * constructor stacks its sections in one scrolling column and keeps the layouts of four holders,
 * which place() hands out so that more widgets can be added later. The sheet makes a row for each
 * table entry; a click closes the modal with a route name as its result, and the coroutine waiting
 * for that result pushes the route. The page reads the theme name at every paint, while the sheet
 * keeps the look it had on opening.
 */
#include "features/settings/ui/settings.widget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/settings/settings_module.h"
#include "features/settings/ui/account.manager.h"
#include "features/settings/ui/ai.settings.h"
#include "features/settings/ui/ai_card_settings_rows.h"
#include "features/settings/ui/legal.links.h"
#include "features/settings/ui/personal.info.h"
#include "features/settings/ui/settings_kit.h"
#include "features/settings/ui/settings_pages.h"
#include "features/settings/ui/settings_routes.h"
#include "features/settings/ui/test_settings.widget.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "widgets/common/app_direction.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// A theme listed here makes SettingsWidget::paintEvent() skip its gradient.
bool drawsOwnBackground(const QString &theme) {
    return theme == QLatin1String("fantasy") || theme == QLatin1String("anime") || theme == QLatin1String("papercraft");
}

struct SheetEntry {
    const char *name;
    // A pointer to the getter, not the text itself, so the static table holds no wording and the
    // row asks for its label when it needs it.
    QString (SettingsTexts::*label)() const;
    SettingsIcon icon;
    QRgb color;
    const char *route;
};

// The entries' own colours, one per topic.
const SheetEntry kEntries[] = {
    {"ai", &SettingsTexts::settingsBottomSheetAI, SettingsIcon::thinkingHead, 0xFF818CF8, settings_routes::kAi},
    {"flashcards", &SettingsTexts::settingsFlashcardTitle, SettingsIcon::cards, 0xFF4ADE80,
     settings_routes::kFlashcards},
    {"extension", &SettingsTexts::settingsExtensionTitle, SettingsIcon::puzzle, 0xFF38BDF8,
     settings_routes::kExtension},
    {"language", &SettingsTexts::settingsBottomSheetLanguage, SettingsIcon::globe, 0xFF61E4DC,
     settings_routes::kLanguage},
    {"app", &SettingsTexts::settingsBottomSheetAppSettings, SettingsIcon::gear, 0xFFF97316, settings_routes::kApp},
    {"account", &SettingsTexts::settingsBottomSheetAccount, SettingsIcon::person, 0xFFFBBF24,
     settings_routes::kAccount},
};

class SettingsSheetEntryRow : public SettingsButton {
public:
    // The entry is kept by reference and must outlive the row; the rows made here point into the
    // static kEntries.
    SettingsSheetEntryRow(const SheetEntry &entry, bool paper, QString family, QWidget *parent)
        : SettingsButton((settingsTexts().*entry.label)(), paper, std::move(family), 56, parent), _entry(entry) {}

protected:
    void paintButton(QPainter &p, const ThemeRoles &r) override {
        if (underMouse()) paintTint(p, QRectF(rect()).adjusted(4, 2, -4, -2), 12, Theme::alpha(r.ink, 0.05));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QColor color = QColor::fromRgba(_entry.color);
        // Painter coordinates are not mirrored by Qt, so both sides are worked out here. In a row
        // 400 wide the tile covers 12 to 52, or 348 to 388 right to left.
        const QRectF tile(rtl ? width() - 52 : 12, (height() - 40) / 2.0, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(color, 0.15));
        p.drawRoundedRect(tile, 10, 10);
        paintSettingsIcon(p, _entry.icon, tile.adjusted(9, 9, -9, -9), color);
        p.setFont(quillory::font(15, QFont::Medium, _family));
        p.setPen(r.ink);
        // The 108 is 64 on the tile side plus 44 on the chevron side: at width 400 the text runs
        // from 64 to 356, or from 44 to 336 right to left.
        const QRect text = rtl ? QRect(44, 0, width() - 108, height()) : QRect(64, 0, width() - 108, height());
        p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                   (settingsTexts().*_entry.label)());
        paintSettingsChevron(p, QRectF(rtl ? 14 : width() - 34, height() / 2.0 - 10, 20, 20), r.inkMuted, rtl);
    }

private:
    const SheetEntry &_entry;
};

// Suspends while the sheet is open, and the widget it was opened from may be destroyed in that
// time. The QPointer turns null then, which is why the code after the wait uses `from` and not
// `context`.
QCoro::Task<void> runSettingsSheet(QWidget *context, SettingsModule &app) {
    QPointer<QWidget> from(context);
    // The theme is read once, as the sheet opens.
    const bool paper = settings_look::isPaper(app.core().themeProvider().themeName());
    const QString family = settings_look::fontFamily(app.core().localeProvider().languageCode(), paper);
    auto *card = new SettingsSheetSurface(paper, SettingsSheetSurface::Frame{24, true, 10, false});
    card->setObjectName(QStringLiteral("settingsSheet"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 28, 12, 16);
    column->setSpacing(4);
    for (const SheetEntry &entry : kEntries) {
        auto *row = new SettingsSheetEntryRow(entry, paper, family, card);
        row->setObjectName(QStringLiteral("settings-sheet-") + QLatin1String(entry.name));
        const QString route = QLatin1String(entry.route);
        // The row does not navigate itself: the route becomes the modal's result, so the page is
        // pushed after the wait below has ended. The lambda holds its own copy of the route.
        QObject::connect(row, &QAbstractButton::clicked, card, [card, route] {
            Haptics::selectionClick();
            closeModal(card, route);
        });
        column->addWidget(row);
    }
    AppDirection::apply(card, app.core().localeProvider());
    ModalSheetOptions options;
    options.maxWidth = 560;
    options.margin = 12;
    const QVariant chosen = co_await showModalSheet(context, card, options);
    // Any result that is not a string opens nothing.
    if (!from || chosen.typeId() != QMetaType::QString) co_return;
    // The nearest navigator comes first and the root one is the fallback; with neither, the choice
    // is dropped silently.
    Navigator *nav = Navigator::of(from);
    if (!nav) nav = rootNavigator();
    if (!nav) co_return;
    const QString route = chosen.toString();
    if (route == QLatin1String(settings_routes::kExtension))
        nav->pushNamed(route, QVariantMap{{QStringLiteral("reveal"), false}});
    else
        nav->pushNamed(route);
}

}  // namespace

// The caller does not wait for the sheet; the coroutine runs on by itself.
void showSettingsBottomSheet(QWidget *context, SettingsModule &app) {
    detach(runSettingsSheet(context, app), context, "[Settings] sheet");
}

SettingsWidget::SettingsWidget(SettingsModule &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("settingsTab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = settingsScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsTabScroll"));
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 32);
    column->setSpacing(12);
    // Makes one named holder and records its layout. It has to run for a Place before `_places` is
    // used for it, and the order of the calls is the order on the page.
    auto place = [&](Place p, const char *name) {
        auto *holder = new QWidget(body);
        holder->setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        _places[p] = layout;
        column->addWidget(holder);
    };
    place(PersonalInfo, "settingsPlacePersonalInfo");
    _places[PersonalInfo]->addWidget(new PersonalInfoWidget(context, body));
    place(AccountManager, "settingsPlaceAccountManager");
    _places[AccountManager]->addWidget(new AccountManagerWidget(context, body));
    // Sections registered for this tab go between the account holder and the AI one, in the order
    // the list gives them.
    for (QWidget *section : context.settingsPages().sections(QLatin1String(settings_pages::kTabApp), context))
        column->addWidget(section);
    place(AiSettings, "settingsPlaceAiSettings");
    _places[AiSettings]->addWidget(new AISettingsWidget(context, body));
    column->addWidget(new TestSettingsWidget(context, body));
    place(LegalLinks, "settingsPlaceLegalLinks");
    _places[LegalLinks]->addWidget(new LegalLinksWidget(context, body));
    // Takes up the spare height, so a short page stays at the top.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    AppDirection::apply(this, context.core().localeProvider());
    // A repaint is enough, since paintEvent() looks up the theme name again. With `this` as
    // context the connection ends with the widget.
    connect(&context.core().themeProvider(), &ThemeProvider::changed, this, [this] { update(); });
}

// The value indexes `_places` directly, so that array needs a slot for each enumerator and the
// constructor a place() call to fill it.
QVBoxLayout *SettingsWidget::place(Place p) const {
    return _places[p];
}

void SettingsWidget::paintEvent(QPaintEvent *) {
    const QString theme = _context.core().themeProvider().themeName();
    if (drawsOwnBackground(theme)) return;  // the theme's background shows through
    QPainter p(this);
    settings_look::paintPage(p, rect(), false);
}

// A press that no child has accepted ends up here and takes the keyboard focus from the field that
// had it.
void SettingsWidget::mousePressEvent(QMouseEvent *event) {
    if (QWidget *focus = focusWidget()) focus->clearFocus();
    QWidget::mousePressEvent(event);
}

}  // namespace quillory
