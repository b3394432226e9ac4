/*
 * Builds the frame, head and small parts that focus sheets and dialogs share. showFocusSheet()
 * wraps the content in a new frame, adds a drag handle when the device is not a tablet, and awaits
 * either a dialog or a bottom sheet; showFocusDialog() styles the content itself and awaits a
 * dialog. Both suspend until the modal is closed and pass its result on. The close button of
 * FocusSheetTitle ends that wait through closeModal().
 */
#include "features/focus/ui/focus_sheet.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/focus/ui/focus_icons.h"
#include "l10n/texts/focus_texts.h"
#include "utils/device_helper.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// The rule is appended, so a stylesheet the frame already has stays in force. It selects by object
// name, which keeps the border off child widgets and means the name must be set before this call.
// A plain QWidget paints a stylesheet background only with WA_StyledBackground.
void styleFrame(QWidget *frame, const FocusPalette &palette) {
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(
        frame->styleSheet() +
        QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:20px;}")
            .arg(frame->objectName(), Theme::css(palette.dialogBackground()), Theme::css(palette.sheetBorder())));
}

}  // namespace

FocusSheetTitle::FocusSheetTitle(const QString &title, const FocusPalette &palette, QWidget *parent,
                                 const QString &subtitle, int subtitleLines)
    : QWidget(parent) {
    setObjectName(QStringLiteral("focusSheetTitle"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 0, 8);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("focusSheetTitleText"));
    _title->setTextFormat(Qt::PlainText);
    _title->setText(title);
    _title->setWordWrap(true);
    _title->setFont(quillory::font(18, QFont::Bold, palette.font));
    _title->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.text())));
    column->addWidget(_title);
    if (!subtitle.isEmpty()) {
        _subtitle = new QLabel(this);
        _subtitle->setObjectName(QStringLiteral("focusSheetSubtitle"));
        _subtitle->setTextFormat(Qt::PlainText);
        const QFont sf = quillory::font(13, QFont::Normal, palette.font);
        _subtitle->setFont(sf);
        _subtitle->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(palette.dim())));
        _subtitle->setText(subtitle);
        // A single-line subtitle ignores its own width, so a long text is cut by the column
        // instead of widening the sheet. With more lines it wraps, and the height cap does the
        // cutting: 2 lines at a line spacing of 17 px give 34 px.
        if (subtitleLines <= 1) {
            _subtitle->setMinimumWidth(40);
            _subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        } else {
            _subtitle->setWordWrap(true);
            _subtitle->setMaximumHeight(QFontMetrics(sf).lineSpacing() * subtitleLines);
        }
        column->addWidget(_subtitle);
    }
    row->addLayout(column, 1);
    auto *close = new FocusRoundButton(34, 16, this);
    close->setObjectName(QStringLiteral("focusSheetClose"));
    close->setLook(FocusIcon::remove, palette.dim(), Qt::transparent);
    close->setLabel(focusTexts().commonClose());
    close->setCursor(Qt::PointingHandCursor);
    // Passing this title is enough to close the sheet, since closeModal() starts from a widget
    // inside the modal. The title therefore needs no pointer to the frame.
    connect(close, &QAbstractButton::clicked, this, [this] { closeModal(this); });
    row->addWidget(close, 0, Qt::AlignTop);
}

QCoro::Task<QVariant> showFocusSheet(QWidget *context, QWidget *content, const FocusPalette &palette, QSize dialogMax) {
    const bool dialog = DeviceHelper::isTablet(context);
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("focusSheetFrame"));
    frame->setProperty("focusDialog", dialog);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, dialog ? 6 : 8, 0, 0);
    column->setSpacing(0);
    // The handle belongs to the bottom sheet alone; a dialog also gets a slightly smaller top
    // margin in its place.
    if (!dialog) {
        auto *handle = new QWidget(frame);
        handle->setObjectName(QStringLiteral("focusSheetHandle"));
        handle->setFixedSize(40, 4);
        handle->setAttribute(Qt::WA_StyledBackground);
        handle->setStyleSheet(
            QStringLiteral("#focusSheetHandle{background:%1;border-radius:2px;}").arg(Theme::css(palette.faint())));
        column->addWidget(handle, 0, Qt::AlignHCenter);
    }
    column->addWidget(content, 1);
    palette.wrap(frame);
    styleFrame(frame, palette);
    if (dialog) {
        // 24 px clear of the window's edges.
        const QWidget *window = context ? context->window() : nullptr;
        // boundedTo() takes the smaller value of each side. In a window of 800 x 500 the limit is
        // 752 x 452, so the default 440 x 620 becomes 440 x 452. Without a context the given size
        // stands.
        if (window) dialogMax = dialogMax.boundedTo(window->size() - QSize(48, 48));
        frame->setMaximumSize(dialogMax);
        co_return co_await showModalDialog(context, frame);
    }
    ModalSheetOptions options;
    options.maxHeightFactor = 1.0;
    options.margin = 8;
    co_return co_await showModalSheet(context, frame, options);
}

QCoro::Task<QVariant> showFocusDialog(QWidget *context, QWidget *content, const FocusPalette &palette, int width) {
    // styleFrame() needs a name for its selector, so an unnamed content gets one here, while a
    // name set by the caller is kept. A width of 0 leaves the content at its natural width.
    if (content->objectName().isEmpty()) content->setObjectName(QStringLiteral("focusDialog"));
    if (width > 0) content->setFixedWidth(width);
    palette.wrap(content);
    styleFrame(content, palette);
    co_return co_await showModalDialog(context, content);
}

QScrollArea *focusSheetScroll(const QString &name, QWidget *inner, const QString &innerName, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The inner widget is named below but not put into the scroll area; the caller does that with
    // setWidget(). The rule reaches it by name from then on.
    scroll->setStyleSheet(QStringLiteral("QScrollArea,#%1{background:transparent;}").arg(innerName));
    inner->setObjectName(innerName);
    return scroll;
}

QPushButton *focusSheetButton(const QString &text, const QColor &color, const char *id, const FocusPalette &palette,
                              int sidePadding, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(id));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(quillory::font(15, QFont::DemiBold, palette.font));
    // The colour fills %1 first, then the padding fills %2, as each arg() call replaces the lowest
    // marker left.
    b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:10px %2px;}")
                         .arg(Theme::css(color))
                         .arg(sidePadding));
    return b;
}

}  // namespace quillory
