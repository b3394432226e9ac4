/*
 * Asks whether a focus timer or label should go alone or together with its recorded time, then
 * carries the answer out. Both delete functions first await showFocusDeleteChoice, which builds
 * the dialog and turns its result into a choice or none. With withTime they next await clearFirst,
 * and only a successful clear lets the delete call run. Each await may outlast the widget or the
 * provider, so both are held in QPointers and tested again before they are used.
 */
#include "features/focus/ui/focus_delete.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_sheet.h"
#include "l10n/texts/focus_texts.h"
#include "ui/haptics.h"
#include "ui/toast.service.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

const QColor kRed(0xEF, 0x44, 0x44);

// Reads the checked state from the button itself, so it has to run again after each change of the
// choice. The accent shows on the indicator only while the option is on: brand colour for keeping
// the time, red for losing it.
void styleOption(QRadioButton *option, const FocusPalette &palette, FocusDeleteChoice value) {
    const QColor accent = value == FocusDeleteChoice::keepTime ? palette.brand() : kRed;
    const bool on = option->isChecked();
    QFont f = quillory::font(15, on ? QFont::DemiBold : QFont::Normal, palette.font);
    option->setFont(f);
    option->setStyleSheet(
        QStringLiteral("QRadioButton{color:%1;padding:10px 4px;spacing:12px;}"
                       "QRadioButton::indicator{width:16px;height:16px;border-radius:10px;border:2px solid %2;}"
                       "QRadioButton::indicator:checked{background:%2;}")
            .arg(Theme::css(on ? palette.text() : focusAlpha(palette.text(), 0.8)),
                 Theme::css(on ? accent : palette.dim())));
}

// Null when the clear failed; then the toast tells so (while the view lasts).
QCoro::Task<bool> clearFirst(QPointer<QWidget> context, QCoro::Task<std::optional<qint64>> action) {
    // The task is moved because a QCoro task can't be copied. Success is the presence of a count,
    // not its size: a clear that removed 0 sessions still returns true, and only an empty optional
    // counts as failure.
    const std::optional<qint64> count = co_await std::move(action);
    if (count) co_return true;
    if (context)
        ToastService::show(context, focusTexts().reportsClearFailed(), ToastIcon::Cloud, std::chrono::seconds(3));
    co_return false;
}

}  // namespace

// Also forms the object names of the options, such as focus-delete-keepTime, so a changed string
// renames the widgets too.
QString focusDeleteChoiceName(FocusDeleteChoice choice) {
    return choice == FocusDeleteChoice::keepTime ? QStringLiteral("keepTime") : QStringLiteral("withTime");
}

// The name, palette and title come by value because the coroutine is suspended while the dialog is
// open and a caller's temporaries could be gone by then.
QCoro::Task<std::optional<FocusDeleteChoice>> showFocusDeleteChoice(QWidget *context, QString name,
                                                                    FocusPalette palette, QString title) {
    const FocusTexts &l = focusTexts();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("focusDeleteChoice"));
    content->setMinimumWidth(340);
    content->setMaximumWidth(420);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(6);
    auto *head = new QLabel(title, content);
    head->setObjectName(QStringLiteral("focusDeleteTitle"));
    head->setTextFormat(Qt::PlainText);
    QFont hf = quillory::font(19, QFont::Bold, palette.font);
    head->setFont(hf);
    head->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
    column->addWidget(head);
    auto *item = new QLabel(name, content);
    item->setObjectName(QStringLiteral("focusDeleteName"));
    item->setTextFormat(Qt::PlainText);
    item->setWordWrap(true);
    QFont nf = hf;
    nf.setPixelSize(14);
    nf.setWeight(QFont::DemiBold);
    item->setFont(nf);
    // Room for two wrapped lines and 2 px to spare: with a line spacing of 17 the limit is 36 px.
    // A longer name is cut off instead of stretching the dialog.
    item->setMaximumHeight(QFontMetrics(nf).lineSpacing() * 2 + 2);
    item->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.dim())));
    column->addWidget(item);

    auto *group = new QButtonGroup(content);
    group->setExclusive(true);
    // The enum value doubles as the button id, 0 for keepTime and 1 for withTime. The confirm
    // button returns that id and the end of this function casts it back, so ids and enum must stay
    // in step.
    for (const FocusDeleteChoice value : {FocusDeleteChoice::keepTime, FocusDeleteChoice::withTime}) {
        auto *option = new QRadioButton(
            value == FocusDeleteChoice::keepTime ? l.focusDeleteKeepTime() : l.focusDeleteWithTime(), content);
        option->setObjectName(QStringLiteral("focus-delete-") + focusDeleteChoiceName(value));
        option->setCursor(Qt::PointingHandCursor);
        option->setChecked(value == FocusDeleteChoice::keepTime);
        group->addButton(option, int(value));
        column->addWidget(option);
    }
    const auto restyle = [group, palette] {
        for (QAbstractButton *b : group->buttons())
            styleOption(static_cast<QRadioButton *>(b), palette, FocusDeleteChoice(group->id(b)));
    };
    // The first styling needs its own call, since idClicked is emitted for clicks and not for the
    // setChecked above.
    restyle();
    QObject::connect(group, &QButtonGroup::idClicked, content, [restyle](int) {
        Haptics::selectionClick();
        restyle();
    });

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    const auto textButton = [&](const QString &text, const QColor &color, const char *id) {
        auto *b = new QPushButton(text, content);
        b->setObjectName(QString::fromLatin1(id));
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:10px 14px;"
                                        "font-size:15px;font-weight:600;}")
                             .arg(Theme::css(color)));
        actions->addWidget(b);
        return b;
    };
    QPushButton *cancel = textButton(l.commonCancel(), palette.dim(), "focus-delete-cancel");
    QPushButton *confirm = textButton(l.commonDelete(), kRed, "focus-delete-confirm");
    // Closing without a value leaves the awaited result invalid, which is read below as no choice,
    // the same as a dismissed dialog.
    QObject::connect(cancel, &QPushButton::clicked, content, [content] { closeModal(content); });
    QObject::connect(confirm, &QPushButton::clicked, content,
                     [content, group] { closeModal(content, group->checkedId()); });
    column->addSpacing(8);
    column->addLayout(actions);
    confirm->setFocus();

    // Validity has to be tested before the cast: an invalid QVariant converts to 0, which would
    // read as keepTime and delete the item after a cancel.
    const QVariant result = co_await showFocusDialog(context, content, palette);
    if (!result.isValid()) co_return std::nullopt;
    co_return FocusDeleteChoice(result.toInt());
}

// Returns false when the user cancels, when the view or provider is gone after the dialog, or when
// clearing the sessions fails. In each of these cases deleteTimer is not reached.
QCoro::Task<bool> deleteFocusTimerAsking(QWidget *context, FocusProvider &focus, FocusPalette palette,
                                         FocusTimer timer) {
    QPointer<QWidget> view(context);
    QPointer<FocusProvider> controller(&focus);
    const auto choice = co_await showFocusDeleteChoice(context, timer.name, palette, focusTexts().focusDeleteTimer());
    if (!choice || !view || !controller) co_return false;
    if (*choice == FocusDeleteChoice::withTime) {
        // The clear comes before the delete so that a failure leaves the timer in place and the
        // user can try again.
        if (!co_await clearFirst(view, focus.clearScope(std::nullopt, timer.timerUgid))) co_return false;
        // The provider may have been destroyed during the clear, and the focus reference would
        // then dangle. The view is not tested again because nothing below uses it.
        if (!controller) co_return false;
    }
    Haptics::mediumImpact();
    // The second argument is true for keepTime and false once the sessions were cleared above.
    co_await focus.deleteTimer(timer.timerUgid, *choice == FocusDeleteChoice::keepTime);
    co_return true;
}

// Follows the same steps as the timer's function, but clears by the label's id as the first scope
// argument, and deleteLabel takes no flag for the kept time.
QCoro::Task<bool> deleteFocusLabelAsking(QWidget *context, FocusProvider &focus, FocusPalette palette,
                                         FocusLabel label) {
    QPointer<QWidget> view(context);
    QPointer<FocusProvider> controller(&focus);
    const auto choice = co_await showFocusDeleteChoice(context, label.name, palette, focusTexts().focusLabelDelete());
    if (!choice || !view || !controller) co_return false;
    if (*choice == FocusDeleteChoice::withTime) {
        if (!co_await clearFirst(view, focus.clearScope(label.labelUgid))) co_return false;
        if (!controller) co_return false;
    }
    Haptics::mediumImpact();
    co_await focus.deleteLabel(label.labelUgid);
    co_return true;
}

}  // namespace quillory
