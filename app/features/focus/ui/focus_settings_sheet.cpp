/*
 * Builds the focus settings sheet as a column of tappable rows and shows it over a focus screen. A
 * tap on a `SheetItem` closes the sheet first and then runs that row's action, provided the screen
 * still exists. The actions reach the goal, timer and label editors through the module's
 * `FocusScreenHooks`, while reports and alarm settings are opened directly. The minimal view row
 * sits among them but works on its own shared store.
 */
#include "features/focus/ui/focus_settings_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "core/core.h"
#include "features/common/reports_nav.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_alarm.settings.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_sheet.h"
#include "features/focus/ui/focus_style.h"
#include "features/focus/ui/minimal/minimal_view_setting.h"
#include "l10n/texts/focus_texts.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// One row of the sheet: icon, title, hint, chevron.
class SheetItem : public QWidget {
public:
    SheetItem(FocusIcon icon, const QString &title, const QString &hint, const FocusPalette &palette,
              std::function<void()> onTap)
        : _icon(icon), _palette(palette), _onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(60);
        auto *row = new QHBoxLayout(this);
        // Reserves room for what `paintEvent` draws outside the layout. Left to right, the icon
        // starts at 14 and is 22 wide, so a gap of 12 puts the text at 48; the 32 on the right
        // clears the chevron. Change these together with the painted rectangles.
        row->setContentsMargins(48, 8, 32, 8);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto *t = new QLabel(title);
        // Keeps translated text literal, so a stray `<` is not taken for rich text.
        t->setTextFormat(Qt::PlainText);
        QFont tf = quillory::font(15, QFont::DemiBold, palette.font);
        t->setFont(tf);
        t->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
        auto *h = new QLabel(hint);
        h->setTextFormat(Qt::PlainText);
        h->setWordWrap(true);
        h->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(Theme::css(palette.dim())));
        lines->addWidget(t);
        lines->addWidget(h);
        row->addLayout(lines, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Centred on the real height, since a wrapped hint can push the row past its minimum: at
        // 60 the top is 19, at 61 it is 19.5.
        const QRectF icon(rtl ? width() - 38 : 14, (height() - 22) / 2.0, 22, 22);
        paintFocusIcon(p, _icon, icon, _palette.brand());
        p.setPen(_palette.faint());
        // The chevron's 20 wide box stays 8 from the trailing edge and swaps sides with the layout
        // direction: in a row 388 wide it spans 360 to 380, or 8 to 28 right to left.
        p.drawText(QRectF(rtl ? 8 : width() - 28, 0, 20, height()), Qt::AlignCenter,
                   rtl ? QStringLiteral("\u2039") : QStringLiteral("\u203A"));
    }
    // Acts on release, and only inside the row, so dragging off before letting go cancels the tap.
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (rect().contains(e->position().toPoint()) && _onTap) _onTap();
    }

private:
    FocusIcon _icon;
    FocusPalette _palette;
    std::function<void()> _onTap;
};

}  // namespace

// The rows keep references to `context`, so the module must outlive the sheet.
QCoro::Task<void> showFocusSettingsSheet(QWidget *screen, FocusModule &context) {
    const FocusPalette palette = FocusPalette::of(context);
    const FocusTexts &l = focusTexts();
    // Turns null when the screen is destroyed, which lets a row's action detect that after the
    // sheet has closed.
    QPointer<QWidget> self(screen);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("focusSettingsSheet"));
    content->setMinimumWidth(420);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(2);
    column->addWidget(new FocusSheetTitle(l.focusSettingsTitle(), palette));

    // Each item closes the sheet, then acts from the screen.
    const auto item = [&](FocusIcon icon, const QString &title, const QString &hint, std::function<void()> act) {
        auto *row = new SheetItem(icon, title, hint, palette, [content, act, self] {
            // Closing comes first so that whatever the action opens does not land over this sheet.
            closeModal(content);
            if (self) act();
        });
        column->addWidget(row);
    };
    FocusModule *app = &context;
    item(FocusIcon::insights, l.homeWidgetDailyGoal(), l.goalGearHintTwo(), [self, app] {
        // With the hook unset, the tap just closes the sheet.
        if (auto &hook = app->focusScreenHooks().editGoal) hook(self, *app);
    });

    // The app-wide minimal view, in the look of the sheet's other rows.
    MinimalViewRowLook rowLook;
    rowLook.papercraft = palette.paper;
    rowLook.textColor = palette.text();
    rowLook.dimColor = palette.dim();
    rowLook.fontFamily = palette.font;
    rowLook.iconColor = palette.brand();
    rowLook.titleSize = 15;
    rowLook.titleWeight = QFont::DemiBold;
    // Repeats the 14 icon inset and 32 right margin of `SheetItem`, so this row lines up with its
    // neighbours.
    rowLook.padding = QMargins(14, 8, 32, 8);
    rowLook.gap = 12;
    // Added without `item`, so the closing step above is not attached to it.
    column->addWidget(new FocusMinimalViewRow(FocusMinimalViewStore::instance(), rowLook));

    item(FocusIcon::insights, l.reportsTitle(), l.focusSettingsReportsHint(), [self] { ReportsNav::open(self); });
    item(FocusIcon::timer, l.focusTimersManage(), l.focusSettingsTimersHint(), [self, &context] {
        if (auto &hook = context.focusScreenHooks().manageTimers) hook(self, context);
    });
    item(FocusIcon::edit, l.focusLabelsEditDelete(), l.focusSettingsLabelsHint(), [self, &context] {
        if (auto &hook = context.focusScreenHooks().manageLabels) hook(self, context);
    });
    item(FocusIcon::timer, l.focusSettingsAlarms(), l.focusSettingsAlarmsHint(),
         [self, &context] { openFocusAlarmSettings(self, context); });
    co_await showFocusSheet(screen, content, palette);
}

}  // namespace quillory
