/*
 * Builds a two-sided card editor: it lays out the front and back halves, takes pictures from the
 * file dialog, clipboard, drops or an AI request, and saves, updates or removes the card.
 * AddEditCardsModule owns the state; the CardHalf widgets read it and report clicks, pastes and
 * drops back to it. A change of text, pictures, focus or theme goes through rebuild(), which lays
 * everything out again and emits stateChanged. The long jobs are coroutines that hold a QPointer
 * to the editor and must test it after each wait before touching a member. Picture records are
 * shared pointers, so a reference stored by one upload is seen by the next job. New pictures live
 * in a temporary folder that running jobs keep alive.
 */
#include "features/cards/ui/add_edit_cards.module.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "core/imageloader.service.h"
#include "features/cards/card_ai_answer.h"
#include "features/cards/card_images.h"
#include "features/cards/image.service.h"
#include "features/cards/manage_rules.h"
#include "features/cards/ui/icon_disc.h"
#include "features/cards/ui/remove_card_dialog.h"
#include "features/cards/ui/wait_dialog.h"
#include "features/settings/ai_card_settings.h"
#include "l10n/current_text.h"
#include "l10n/texts/cards_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/api_paths.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/stores/deck.store.h"
#include "services/text.service.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/app_dirs.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/keyboard_visibility.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
namespace rules = card_editor;

namespace {

// The palette of both looks: kDefaultCard and kDivider paint the dark one, kPaperCard and kInk the
// papercraft one. The two dot colours also tint the side labels and the picture counters.
const QColor kDefaultCard("#0F2346");
const QColor kPaperCard("#FFFAF0");
const QColor kInk("#8B4513");
const QColor kFrontDot("#9F7DFF");
const QColor kBackDot("#B39CD0");
const QColor kAiAnswer("#E873F5");
const QColor kAiImage("#42D0F4");
const QColor kPick("#9F7DFF");
const QColor kDivider("#1E3A5F");

// Takes the colour by value, so the shared constants above stay as they are.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

enum class Icon { Sparkle, AiPicture, Camera, Close, Bin, ArrowDown, PhotoLibrary, AddPhoto, Warning, Picture };

// Joins four tips with curves that all use the centre as control point, which pulls the sides
// inward into a star. With the centre at 0,0 and r = 10, the first curve passes through 2.5,-2.5,
// where a straight edge would pass through 5,-5.
void drawSparkle(QPainter &p, QPointF c, double r) {
    QPainterPath star;
    star.moveTo(c.x(), c.y() - r);
    star.quadTo(c, QPointF(c.x() + r, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() + r));
    star.quadTo(c, QPointF(c.x() - r, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() - r));
    p.drawPath(star);
}

// Small line icons in the spirit of the toolkit's standard ones.
void drawIcon(QPainter &p, Icon icon, const QRectF &box, const QColor &color) {
    // Every icon is drawn in fractions of s, the shorter side of the box, around the box centre,
    // so one set of shapes serves 14 as well as 40 pixels. The save and restore pair keeps the
    // pen, brush and antialiasing changes away from the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // The line width follows the size but stops at 1.2 so small icons stay visible: a 14 pixel box
    // would give 1.17 and gets 1.2, a 40 pixel box gets 3.33.
    QPen pen(color, std::max(1.2, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF r(c.x() - s / 2, c.y() - s / 2, s, s);
    switch (icon) {
        case Icon::Sparkle:
            // Sparkles are filled shapes without an outline, so pen and brush swap roles here
            // compared with the line icons.
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            drawSparkle(p, QPointF(c.x() - s * 0.08, c.y() + s * 0.05), s * 0.4);
            drawSparkle(p, QPointF(c.x() + s * 0.32, c.y() - s * 0.3), s * 0.17);
            break;
        case Icon::AiPicture:
        case Icon::Picture: {
            const QRectF frame = r.adjusted(s * 0.1, s * 0.18, -s * 0.1, -s * 0.18);
            p.drawRoundedRect(frame, s * 0.08, s * 0.08);
            QPainterPath hills;
            hills.moveTo(frame.left() + s * 0.08, frame.bottom() - s * 0.08);
            hills.lineTo(frame.left() + s * 0.32, frame.top() + frame.height() * 0.45);
            hills.lineTo(frame.left() + s * 0.5, frame.bottom() - s * 0.2);
            hills.lineTo(frame.left() + s * 0.62, frame.top() + frame.height() * 0.6);
            hills.lineTo(frame.right() - s * 0.08, frame.bottom() - s * 0.08);
            p.drawPath(hills);
            // Both picture icons share the frame and hills; only the AI one gets the filled star
            // on its upper right corner.
            if (icon == Icon::AiPicture) {
                p.setBrush(color);
                p.setPen(Qt::NoPen);
                drawSparkle(p, QPointF(frame.right(), frame.top()), s * 0.2);
            }
            break;
        }
        case Icon::Camera: {
            const QRectF body = r.adjusted(s * 0.08, s * 0.28, -s * 0.08, -s * 0.14);
            p.drawRoundedRect(body, s * 0.08, s * 0.08);
            p.drawLine(QPointF(c.x() - s * 0.14, body.top()), QPointF(c.x() - s * 0.08, r.top() + s * 0.16));
            p.drawLine(QPointF(c.x() - s * 0.08, r.top() + s * 0.16), QPointF(c.x() + s * 0.08, r.top() + s * 0.16));
            p.drawLine(QPointF(c.x() + s * 0.08, r.top() + s * 0.16), QPointF(c.x() + s * 0.14, body.top()));
            p.drawEllipse(QPointF(c.x(), body.center().y()), s * 0.16, s * 0.16);
            break;
        }
        case Icon::Close:
            p.drawLine(r.topLeft() + QPointF(s * 0.25, s * 0.25), r.bottomRight() - QPointF(s * 0.25, s * 0.25));
            p.drawLine(r.topRight() + QPointF(-s * 0.25, s * 0.25), r.bottomLeft() + QPointF(s * 0.25, -s * 0.25));
            break;
        case Icon::Bin: {
            p.drawLine(QPointF(r.left() + s * 0.18, r.top() + s * 0.26),
                       QPointF(r.right() - s * 0.18, r.top() + s * 0.26));
            p.drawLine(QPointF(c.x() - s * 0.1, r.top() + s * 0.16), QPointF(c.x() + s * 0.1, r.top() + s * 0.16));
            QPainterPath can;
            can.moveTo(r.left() + s * 0.26, r.top() + s * 0.3);
            can.lineTo(r.left() + s * 0.31, r.bottom() - s * 0.14);
            can.lineTo(r.right() - s * 0.31, r.bottom() - s * 0.14);
            can.lineTo(r.right() - s * 0.26, r.top() + s * 0.3);
            p.drawPath(can);
            break;
        }
        case Icon::ArrowDown:
            p.drawLine(QPointF(c.x(), r.top() + s * 0.2), QPointF(c.x(), r.bottom() - s * 0.2));
            p.drawPolyline(QPolygonF({QPointF(c.x() - s * 0.22, c.y() + s * 0.08), QPointF(c.x(), r.bottom() - s * 0.2),
                                      QPointF(c.x() + s * 0.22, c.y() + s * 0.08)}));
            break;
        case Icon::PhotoLibrary:
            p.drawRoundedRect(r.adjusted(s * 0.3, s * 0.1, -s * 0.1, -s * 0.3), s * 0.06, s * 0.06);
            p.drawPolyline(QPolygonF({QPointF(r.left() + s * 0.12, r.top() + s * 0.3),
                                      QPointF(r.left() + s * 0.12, r.bottom() - s * 0.12),
                                      QPointF(r.right() - s * 0.3, r.bottom() - s * 0.12)}));
            break;
        case Icon::AddPhoto: {
            const QRectF frame = r.adjusted(s * 0.08, s * 0.2, -s * 0.2, -s * 0.08);
            p.drawRoundedRect(frame, s * 0.06, s * 0.06);
            p.drawEllipse(frame.center(), s * 0.14, s * 0.14);
            p.drawLine(QPointF(r.right() - s * 0.12, r.top() + s * 0.02),
                       QPointF(r.right() - s * 0.12, r.top() + s * 0.3));
            // The plus sign reaches 2 percent past the right edge of the square, so a box flush
            // with a widget's edge would clip its tip.
            p.drawLine(QPointF(r.right() - s * 0.26, r.top() + s * 0.16),
                       QPointF(r.right() + s * 0.02, r.top() + s * 0.16));
            break;
        }
        case Icon::Warning:
            p.drawPolygon(
                QPolygonF({QPointF(c.x(), r.top() + s * 0.12), QPointF(r.right() - s * 0.08, r.bottom() - s * 0.14),
                           QPointF(r.left() + s * 0.08, r.bottom() - s * 0.14)}));
            p.drawLine(QPointF(c.x(), c.y() - s * 0.08), QPointF(c.x(), c.y() + s * 0.12));
            p.drawPoint(QPointF(c.x(), c.y() + s * 0.25));
            break;
    }
    p.restore();
}

// A turning arc while something runs, `elapsedMs` into it; the owner repaints
// on its timer.
void drawSpinner(QPainter &p, const QRectF &box, const QColor &color, qint64 elapsedMs, double stroke = 2) {
    // The angle comes from the elapsed time and not from a frame count, so late repaints don't
    // slow the turn: one degree per 3 ms, a full turn in 1080 ms. Qt counts arc angles in
    // sixteenths of a degree and counter-clockwise, hence the factor 16 and the minus sign. At 300
    // ms the arc of 270 degrees starts at -100 degrees.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    const int angle = int((elapsedMs / 3) % 360);
    p.drawArc(box.adjusted(stroke, stroke, -stroke, -stroke), -angle * 16, 270 * 16);
    p.restore();
}

// Opens the dialog without blocking and suspends until it finishes. A cancelled dialog gives an
// empty list, the same as no choice.
QCoro::Task<QStringList> pickWithDialog(QWidget *parent, bool multiple) {
    auto *dialog = new QFileDialog(parent, QString(), QString(),
                                   QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.tif *.tiff)"));
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const auto result = co_await waitForSignal(dialog, &QFileDialog::finished, parent, -1ms);
    QStringList paths;
    // The dialog is a child of the parent and dies with it, so the guard is tested before the
    // selection is read. A dialog that is still there is released here, since closing it does not
    // delete it.
    if (guard) {
        if (result && *result == QDialog::Accepted) paths = guard->selectedFiles();
        guard->deleteLater();
    }
    co_return paths;
}

// Nothing is read until the source is called, so a file that can't be opened throws inside the job
// that awaits it, and attachImageBytes turns that into a toast. The path lives in the closure, so
// the closure has to outlive the task it returns.
AddEditCardsModule::ByteSource fileSource(const QString &path) {
    return [path]() -> QCoro::Task<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
        co_return file.readAll();
    };
}

// Wraps bytes already in memory in the same form as a file, so pasted pictures and dropped files
// go through one intake.
AddEditCardsModule::ByteSource bytesSource(const QByteArray &bytes) {
    return [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; };
}

// One picture: the saved reference is kept; a file is sent; a generated
// picture (bytes only) goes as a PNG from a folder of its own, removed
// afterwards. An ApiException goes to the caller; any other failure leaves
// the picture out.
QCoro::Task<std::optional<QString>> uploadImage(CardImage record, QString boxUgid, std::function<void()> uploaded) {
    // The order of the tests matters: a saved reference wins over the file, and the file over the
    // bytes. A record that was uploaded once therefore costs no second request. The parameters are
    // taken by value because the coroutine's frame must own them across the waits.
    if (record->savedReference) co_return record->savedReference;
    const QString path = api_paths::withId("/v1/card/upload-image/", boxUgid);
    // The server's reference is expected as a string under "message". A missing or non-string
    // value gives no reference, and uploadImages then leaves the picture out.
    auto reference = [](const Json &reply) -> std::optional<QString> {
        const auto it = reply.find("message");
        if (it == reply.end() || !it->is_string()) return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    if (!record->file.isEmpty()) {
        const Json reply = co_await ApiService::uploadFile(path, record->file);
        // Progress counts finished requests, so this runs even when the reply turns out to hold no
        // reference.
        uploaded();
        co_return reference(reply);
    }
    if (record->previewBytes.isEmpty()) co_return std::nullopt;
    // The folder object sits in the coroutine frame and deletes the folder when the frame ends. It
    // must stay declared here, outside any inner block, so the file still exists while the upload
    // below waits.
    auto dir = std::make_unique<QTemporaryDir>(QDir(app_dirs::temp()).filePath(QStringLiteral("ai_image_XXXXXX")));
    if (!dir->isValid()) co_return std::nullopt;
    const QString file = dir->filePath(QStringLiteral("ai_generated_image.png"));
    QFile out(file);
    // A short write is treated like a failed open, so a cut-off picture is not uploaded.
    if (!out.open(QIODevice::WriteOnly) || out.write(record->previewBytes) != record->previewBytes.size())
        co_return std::nullopt;
    // Closing flushes the buffered bytes; without it the upload could read an incomplete file.
    out.close();
    const Json reply = co_await ApiService::uploadFile(path, file);  // the folder goes with `dir`
    uploaded();
    co_return reference(reply);
}

// Uploads one picture after the other, so the references come back in the order of the list.
// Pictures without a reference are skipped, and the result can therefore be shorter than the
// input.
QCoro::Task<QStringList> uploadImages(QList<CardImage> records, QString boxUgid, std::function<void()> uploaded) {
    QStringList references;
    for (const CardImage &record : records) {
        std::optional<QString> reference;
        try {
            reference = co_await uploadImage(record, boxUgid, uploaded);
        } catch (const ApiException &) {
            // An ApiException ends the whole batch. Pictures before the failing one keep their
            // stored reference: if the second of three fails, a new attempt skips the first and
            // starts sending at the second.
            throw;
        } catch (const std::exception &) {
            reference.reset();
        }
        if (!reference) continue;
        // The record is shared with the editor's own list, so this write is what lets a later save
        // or AI request reuse the upload.
        record->savedReference = reference;
        references << *reference;
    }
    co_return references;
}

// A generated picture joins a side, replacing the last of a full one.
void addGenerated(QList<CardImage> &list, const QByteArray &bytes) {
    // The record has bytes but neither a file nor a saved reference, which sends it down the
    // temporary PNG path of uploadImage. With three pictures the new one is appended as the
    // fourth; with four it takes the place of the one at index 3.
    auto record = std::make_shared<CardImageData>(CardImageData{{}, bytes, std::nullopt});
    if (list.size() > 3)
        list.last() = record;
    else
        list.append(record);
}

// The first clipboard picture format that yields bytes: PNG, JPEG, TIFF.
QByteArray clipboardImageBytes(const QMimeData &data) {
    for (const char *format : {"image/png", "image/jpeg", "image/tiff"}) {
        // A format can be offered and still deliver nothing, so an empty result moves on to the
        // next format instead of ending the search.
        if (!data.hasFormat(QLatin1String(format))) continue;
        const QByteArray bytes = data.data(QLatin1String(format));
        if (!bytes.isEmpty()) return bytes;
    }
    return {};
}

}  // namespace

namespace card_editor_detail {

// The text field of one side. Its paste first offers the clipboard to the
// editor's picture intake; drops go to the half around it.
class CardTextEdit : public QPlainTextEdit {
public:
    // Drops are refused on both the field and its viewport, because the viewport is the widget
    // under the pointer. With both off, Qt offers the drag to the surrounding CardHalf.
    explicit CardTextEdit(QWidget *parent) : QPlainTextEdit(parent) {
        setAcceptDrops(false);
        viewport()->setAcceptDrops(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTabChangesFocus(true);
    }
    // Set by CardHalf. It takes over a clipboard paste completely and has to call pasteText()
    // itself if text should go in after all. While it is empty, pasting works as in a plain field.
    std::function<void()> onPaste;

    // The grey hint of an empty field. Qt draws its placeholder at the start
    // side whatever the text's alignment; this one stands where the text
    // will, centred in the default look.
    void setHint(const QString &hint) {
        // Called on each layout pass, so an unchanged hint returns early and causes no repaint.
        // Because the hint is only painted, it is also set as the accessible description for
        // assistive tools.
        if (hint == _hint) return;
        _hint = hint;
        setAccessibleDescription(hint);
        viewport()->update();
    }
    const QString &hint() const { return _hint; }

    // The text field's own paste, for a clipboard that held no picture.
    void pasteText() {
        // The flag makes insertFromMimeData skip onPaste for this one call. Without it the paste
        // would go back to the picture intake and be offered again without end. paste() inserts
        // before it returns, so the flag can be cleared right after.
        _ownPaste = true;
        paste();
        _ownPaste = false;
    }

protected:
    void insertFromMimeData(const QMimeData *source) override {
        // Only data from the main clipboard is diverted. Text from another source, such as the X11
        // selection on a middle click, has a different QMimeData object and is inserted directly.
        if (!_ownPaste && onPaste && source == QGuiApplication::clipboard()->mimeData()) {
            onPaste();
            return;
        }
        QPlainTextEdit::insertFromMimeData(source);
    }

    void paintEvent(QPaintEvent *event) override {
        // The base class paints first, then the hint is drawn on top, and only when the document
        // is empty.
        QPlainTextEdit::paintEvent(event);
        if (_hint.isEmpty() || !document()->isEmpty()) return;
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        const QTextOption option = document()->defaultTextOption();
        const int margin = int(document()->documentMargin());
        // The rectangle of a cursor at the document's start tells where the first line sits, so
        // the hint begins at the same height as typed text would.
        const QRect first = cursorRect(QTextCursor(document()));
        const QRect box(margin, first.top(), viewport()->width() - 2 * margin, viewport()->height() - first.top());
        // Takes over the document's alignment and direction, which CardHalf::arrange sets, so the
        // hint moves with them. Only the vertical part is fixed to the top.
        QTextOption hintOption(option.alignment() | Qt::AlignTop);
        hintOption.setTextDirection(option.textDirection());
        hintOption.setWrapMode(QTextOption::WordWrap);
        p.drawText(QRectF(box), _hint, hintOption);
    }

private:
    bool _ownPaste = false;
    QString _hint;
};

// A round or square button of a half, with a spinner while its work runs.
class ActionButton : public QAbstractButton {
public:
    // The spin timer repaints every 40 ms, about 25 times a second, and runs only between
    // setBusy(true) and setBusy(false).
    ActionButton(Icon icon, QColor color, const char *name, QWidget *parent)
        : QAbstractButton(parent), _icon(icon), _color(color) {
        setObjectName(QLatin1String(name));
        setFocusPolicy(Qt::NoFocus);  // a tap leaves the focus in the text field
        setCursor(Qt::PointingHandCursor);
        _spin.setInterval(40);
        QObject::connect(&_spin, &QTimer::timeout, this, [this] { update(); });
    }
    void setBusy(bool busy) {
        // Each layout pass calls this with the current state. Returning early on an unchanged one
        // keeps the clock running; restarting it would make the arc jump back to its start.
        if (busy == _busy) return;
        _busy = busy;
        busy ? _spin.start() : _spin.stop();
        if (busy) _spun.start();
        update();
    }
    bool isBusy() const { return _busy; }
    // Dimming changes the look only. The button still takes clicks, and that is how a tap on a
    // full side reaches handleImageSelection and its notice about the limit.
    void setDimmed(bool dimmed) {
        _dimmed = dimmed;
        update();
    }
    bool isDimmed() const { return _dimmed; }
    void setPaper(bool paper) {
        _paper = paper;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_dimmed) p.setOpacity(0.4);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The paper look draws a disc with ink-coloured contents and ignores the button's own
        // colour. Otherwise that colour is used for the icon, the spinner and, at 30 percent, the
        // border.
        if (_paper) {
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(QColor("#FFFDF8"));
            p.drawEllipse(r);
            const double icon = _busy ? 18 : 20;
            const QRectF box(r.center().x() - icon / 2, r.center().y() - icon / 2, icon, icon);
            _busy ? drawSpinner(p, box, kInk, _spun.elapsed()) : drawIcon(p, _icon, box, kInk);
            return;
        }
        p.setPen(QPen(withAlpha(_color, 0.3), 1));
        p.setBrush(kDefaultCard);
        p.drawRoundedRect(r, 12, 12);
        const QRectF box(r.center().x() - 7, r.center().y() - 7, 14, 14);
        _busy ? drawSpinner(p, box, _color, _spun.elapsed()) : drawIcon(p, _icon, box, _color);
    }

private:
    Icon _icon;
    QColor _color;
    bool _busy = false;
    bool _dimmed = false;
    bool _paper = false;
    QTimer _spin;
    QElapsedTimer _spun;  // since the work began: the spinner's turn
};

// The bottom bar's buttons: a gradient, a label or the saving indicator.
class GradientButton : public QAbstractButton {
public:
    GradientButton(const char *name, QWidget *parent) : QAbstractButton(parent) {
        setObjectName(QLatin1String(name));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        _spin.setInterval(40);
        QObject::connect(&_spin, &QTimer::timeout, this, [this] { update(); });
    }
    void setColors(QColor from, QColor to) {
        _from = from;
        _to = to;
        update();
    }
    // Neither this nor setFontFamily asks for a repaint. The glyph is set while the editor is
    // being built, and relayout follows a font change with setBusy, which does repaint.
    void setGlyph(std::optional<Icon> icon) { _iconKind = icon; }
    void setFontFamily(const QString &family) { _family = family; }
    // The text is replaced even when the busy state stays the same, so the upload count can
    // advance while the spinner turns on. Timer and clock react only to a real change of state.
    void setBusy(bool busy, const QString &busyText = {}) {
        _busyText = busyText;
        if (busy != _busy) busy ? _spin.start() : _spin.stop();
        if (busy && !_busy) _spun.start();
        _busy = busy;
        update();
    }
    bool isBusy() const { return _busy; }
    QString busyText() const { return _busyText; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().topRight());
        g.setColorAt(0, _from);
        g.setColorAt(1, _to);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
        QFont f = font();
        if (!_family.isEmpty()) f.setFamily(_family);
        f.setPixelSize(18);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(Qt::white);
        // What is painted has a fixed priority: the busy indicator, then the glyph, then the text.
        if (_busy) {
            const QFontMetrics fm(f);
            // The text may take what is left after the 24 pixel spinner, a gap of 10 and 24 of
            // side margin. A 300 pixel button allows 242; longer text is cut with an ellipsis.
            const int textWidth =
                _busyText.isEmpty() ? 0 : std::min(fm.horizontalAdvance(_busyText) + 6, width() - 24 - 10 - 24);
            // Spinner and text are centred as one block. With 300 pixels and a text of 156, the
            // total is 190, the spinner starts at 55 and the text at 89, which is x0 plus 24 plus
            // 10.
            const int total = 24 + (textWidth > 0 ? 10 + textWidth : 0);
            const int x0 = (width() - total) / 2;
            drawSpinner(p, QRectF(x0, (height() - 24) / 2.0, 24, 24), Qt::white, _spun.elapsed(), 2.5);
            if (textWidth > 0)
                p.drawText(QRect(x0 + 34, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                           fm.elidedText(_busyText, Qt::ElideRight, textWidth));
            return;
        }
        if (_iconKind) {
            drawIcon(p, *_iconKind, QRectF(width() / 2.0 - 13, height() / 2.0 - 13, 26, 26), Qt::white);
            return;
        }
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor _from = kFrontDot;
    QColor _to = QColor("#7B61FF");
    std::optional<Icon> _iconKind;
    QString _family;
    QString _busyText;
    bool _busy = false;
    QTimer _spin;
    QElapsedTimer _spun;  // since the work began: the spinner's turn
};

// The count of a side's pictures when there is no room to show them; a tap
// only closes the keyboard.
class PicturesCounter : public QAbstractButton {
public:
    // The tap clears whichever widget has the focus, not only the field of this side.
    PicturesCounter(bool front, QWidget *parent) : QAbstractButton(parent) {
        setObjectName(front ? QStringLiteral("card-images-counter-front") : QStringLiteral("card-images-counter-back"));
        setFocusPolicy(Qt::NoFocus);
        QObject::connect(this, &QAbstractButton::clicked, this, [] {
            if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
        });
    }
    void setContent(int count, QColor color, const QString &family) {
        // The family must be stored before the width is measured, because countFont() uses it for
        // both measuring and painting. The fixed width is 14 for the icon, 3 for the gap, the
        // digits and 2 spare; callers read width() straight after this call to place the
        // neighbours.
        _count = count;
        _color = color;
        _family = family;
        setFixedWidth(14 + 3 + QFontMetrics(countFont()).horizontalAdvance(QString::number(count)) + 2);
        update();
    }

protected:
    QFont countFont() const {
        QFont f = font();
        if (!_family.isEmpty()) f.setFamily(_family);
        f.setPixelSize(12);
        f.setWeight(QFont::Bold);
        return f;
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        drawIcon(p, Icon::PhotoLibrary, QRectF(0, (height() - 14) / 2.0, 14, 14), _color);
        p.setFont(countFont());
        p.setPen(_color);
        p.drawText(QRect(17, 0, width() - 17, height()), Qt::AlignVCenter | Qt::AlignLeft, QString::number(_count));
    }

private:
    int _count = 0;
    QColor _color = Qt::white;
    QString _family;
};

// One picture of a side with its remove button.
class PictureTile : public QWidget {
public:
    // The index is fixed when the tile is built. It stays right because a change of the picture
    // list is followed by a layout pass that replaces the tiles, so code that alters a list must
    // call rebuild().
    PictureTile(AddEditCardsModule &editor, bool front, int index, QPixmap picture, QWidget *parent)
        : QWidget(parent), _picture(std::move(picture)) {
        setObjectName(QStringLiteral("cardEditorPicture"));
        _remove = new ActionButton(Icon::Close, Qt::white, "", this);
        _remove->setObjectName(QStringLiteral("card-image-remove-%1-%2").arg(front ? "front" : "back").arg(index));
        _remove->setFixedSize(24, 24);
        QPointer<AddEditCardsModule> owner(&editor);
        QObject::connect(_remove, &QAbstractButton::clicked, this, [owner, front, index] {
            // The editor is held weakly, and a click during a save does nothing, since the
            // pictures are being uploaded from the same records.
            if (owner && !owner->isSaving()) owner->removeImage(front, index);
        });
    }
    void setPaper(bool paper, int radius) {
        _paper = paper;
        _radius = radius;
        update();
    }
    // A picture the card already had: its bytes from the picture loader,
    // which answers from its caches when it can.
    PictureTile *loadSaved(const CardImage &image, const QString &boxUgid, ImageLoaderService &loader) {
        // Only a tile without pixels whose record has a saved reference needs loading; new
        // pictures bring their bytes along. It returns the tile so that creating and loading can
        // be chained.
        if (!_picture.isNull() || !image || !image->savedReference || image->savedReference->isEmpty()) return this;
        QPointer<PictureTile> self(this);
        // The lambda captures nothing and gets all it needs as parameters. A coroutine copies its
        // parameters into its frame, while captures would vanish with the lambda object when this
        // method returns.
        auto load = [](QPointer<PictureTile> self, QPointer<ImageLoaderService> loader, QString reference,
                       QString box) -> QCoro::Task<void> {
            if (!loader) co_return;
            const QByteArray bytes = co_await loader->loadImage(reference, box);
            // Tiles are rebuilt often, so this one may be gone when the bytes arrive. The result
            // is dropped then, and the tile that replaced it runs its own request.
            if (!self || bytes.isEmpty()) co_return;
            QPixmap pixmap;
            if (pixmap.loadFromData(bytes)) {
                self->_picture = pixmap;
                self->update();
            }
        };
        detach(load(self, &loader, *image->savedReference, boxUgid), this, "[CardEditor] saved picture");
        return this;
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The button sits 4 pixels from the top and from the trailing edge, which is the left one
        // in a right-to-left layout. In a 100 pixel tile that means x = 72 or x = 4.
        _remove->move(rtl ? 4 : width() - 4 - 24, 4);
        _remove->raise();
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), _radius, _radius);
        p.setClipPath(clip);
        if (!_picture.isNull()) {
            // Cover: fill the box, cut what overflows.
            const QSizeF scaled = QSizeF(_picture.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                                scaled.height());
            p.drawPixmap(target, _picture, QRectF(_picture.rect()));
        } else {
            // A picture the card already had: its bytes come from the
            // picture loader (loadSaved); until then a quiet placeholder.
            p.fillRect(rect(), _paper ? QColor("#F3E6D3") : QColor("#16305C"));
            // The placeholder icon is half the shorter side but at most 32: a 50 pixel tile gets
            // 25, a 200 pixel tile gets 32.
            const double s = std::min(32, std::min(width(), height()) / 2);
            drawIcon(p, Icon::Picture, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                     _paper ? kInk : QColor("#B0C4DE"));
        }
        // The rounded clip applies to the picture only and is lifted before the circle is drawn.
        // The circle uses the button's geometry, so it follows the button to either corner.
        p.setClipping(false);
        // The remove button's circle.
        p.setPen(Qt::NoPen);
        p.setBrush(_paper ? withAlpha(kInk, 0.8) : QColor(0, 0, 0, 128));
        p.drawEllipse(QRectF(_remove->geometry()));
    }

private:
    bool _paper = false;
    int _radius = 8;
    QPixmap _picture;
    ActionButton *_remove = nullptr;
};

// The cover shown while files are dragged over a half.
class DropOverlay : public QWidget {
public:
    // Starts hidden and lets mouse events through, so covering the half does not block its buttons
    // and text field. CardHalf::arrange sizes it, shows it and raises it above the rest.
    explicit DropOverlay(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("cardDropOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    QColor accent = kAiImage;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(accent, 0.7), 2.5));
        p.setBrush(withAlpha(accent, 0.12));
        p.drawRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), 12, 12);
        drawIcon(p, Icon::AddPhoto, QRectF(width() / 2.0 - 20, height() / 2.0 - 20, 40, 40), accent);
    }
};

// One side of the card: in full (default or papercraft) or as a strip.
class CardHalf : public QWidget {
public:
    // Creates the children without placing them; arrange() gives them their geometry. The AI
    // buttons exist on the front only, so both pointers stay null on the back and have to be
    // tested before use.
    CardHalf(AddEditCardsModule &editor, bool front, QWidget *parent)
        : QWidget(parent), _editor(editor), _front(front) {
        setObjectName(front ? QStringLiteral("cardFrontHalf") : QStringLiteral("cardBackHalf"));
        setAcceptDrops(true);
        _dot = new QWidget(this);
        _label = new QLabel(this);
        _label->setObjectName(QStringLiteral("cardSideLabel"));
        _label->setTextFormat(Qt::PlainText);
        _counter = new PicturesCounter(front, this);
        if (front) {
            _aiAnswer = new ActionButton(Icon::Sparkle, kAiAnswer, "cardAiAnswerButton", this);
            _aiImage = new ActionButton(Icon::AiPicture, kAiImage, "cardAiImageButton", this);
            QObject::connect(_aiAnswer, &QAbstractButton::clicked, this, [this] {
                // The flag is tested before the job starts, so a second click while the answer is
                // being made is ignored. The job belongs to the editor, not to the button.
                if (!_editor.isGeneratingAnswer()) detach(_editor.generateWithAI(), &_editor, "card AI answer");
            });
            QObject::connect(_aiImage, &QAbstractButton::clicked, this, [this] {
                if (!_editor.isGeneratingImage()) detach(_editor.generateImageWithAI(), &_editor, "card AI picture");
            });
        }
        _pick = new ActionButton(Icon::Camera, kPick, front ? "cardPickFrontButton" : "cardPickBackButton", this);
        QObject::connect(_pick, &QAbstractButton::clicked, this, [this] {
            // processingSide() is an optional side. When empty it differs from both true and
            // false, so the click passes; it is stopped only while this very side is at work. If
            // the other side is busy, handleImageSelection turns the call away itself.
            if (_editor.processingSide() != _front)
                detach(_editor.handleImageSelection(_front), &_editor, "card picture pick");
        });
        _pictureBox = new QWidget(this);
        _pictureBox->setObjectName(QStringLiteral("cardPictureArea"));
        _text = new CardTextEdit(this);
        _text->setObjectName(front ? QStringLiteral("cardFrontField") : QStringLiteral("cardBackField"));
        // Asks the editor for a picture first and falls back to a text paste if it took none.
        // Editor and field are passed as weak pointers because either can be gone after the wait.
        _text->onPaste = [this] {
            QPointer<CardTextEdit> field(_text);
            auto run = [](QPointer<AddEditCardsModule> editor, bool front,
                          QPointer<CardTextEdit> field) -> QCoro::Task<void> {
                if (!editor) co_return;
                const bool taken = co_await editor->pasteClipboardImage(front);
                if (!taken && editor && field) field->pasteText();
            };
            detach(run(QPointer<AddEditCardsModule>(&_editor), _front, field), &_editor, "card paste");
        };
        _overlay = new DropOverlay(this);
    }

    CardTextEdit *field() const { return _text; }

    // Lays the half out for its current size and the editor's state.
    void arrange(bool collapsed) {
        // Must run after the half got its geometry, since everything is computed from width() and
        // height(). It first sets fonts, colours and button states, then clears the old tiles, and
        // last places the children for one of three layouts: strip, paper or default.
        _collapsed = collapsed;
        const bool paper = _editor.isPapercraft();
        const int h = height();
        const int w = width();
        const QList<CardImage> &images = _editor.images(_front);
        const int count = int(images.size());
        const QString family = paper ? QStringLiteral("LucidaGrande") : QString();
        const QColor ink = paper ? kInk : (_front ? kFrontDot : kBackDot);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Positions are written for left-to-right and mirrored here. In a half 400 wide, x = 14
        // with width 6 stays at 14 or becomes 380 in a right-to-left layout.
        auto place = [&](QWidget *widget, int x, int y, int width, int height) {
            widget->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(x, y, width, height)));
        };

        _dot->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(ink.name()));
        QFont labelFont = font();
        if (paper) labelFont.setFamily(family);
        labelFont.setPixelSize(collapsed ? 12 : 13);
        labelFont.setWeight(QFont::Bold);
        // Spacing letters apart would break the joining of Arabic script.
        if (_editor.layoutDirection() == Qt::LeftToRight) labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        _label->setFont(labelFont);
        _label->setStyleSheet(
            QStringLiteral("color:%1;").arg((paper ? kInk : (_front ? kFrontDot : QColor("#B39CD0"))).name()));
        QString label;
        if (paper)
            label = _front ? QStringLiteral("FRONT") : QStringLiteral("BACK");
        else if (collapsed)
            label = _front ? currentText(&CardsTexts::cardFront, "FRONT") : currentText(&CardsTexts::cardBack, "BACK");
        else
            label = _front ? currentText(&CardsTexts::cardFrontOfCard, "FRONT OF CARD")
                           : currentText(&CardsTexts::cardBackOfCard, "BACK OF CARD");

        // The text field's look.
        QFont fieldFont = font();
        QPalette pal = _text->palette();
        if (paper) {
            fieldFont.setFamilies({QStringLiteral("LucidaGrande"), QStringLiteral("Vazirmatn")});
            fieldFont.setPixelSize(18);
            pal.setColor(QPalette::Text, QColor("#2C1810"));
            pal.setColor(QPalette::PlaceholderText, withAlpha(kInk, 0.7));
            _text->setHint(_front ? currentText(&CardsTexts::cardHintTypeHere, "Type here...")
                                  : currentText(&CardsTexts::cardHintTypeAnswer, "Type answer here..."));
        } else {
            fieldFont.setPixelSize(collapsed ? 15 : 20);
            pal.setColor(QPalette::Text, Qt::white);
            pal.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 110));
            _text->setHint(currentText(&CardsTexts::cardTypeHere, "Type here"));
        }
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Window, Qt::transparent);
        _text->setPalette(pal);
        _text->viewport()->setAutoFillBackground(false);
        _text->setStyleSheet(QStringLiteral("QPlainTextEdit{background:transparent;}"));
        // This runs on every keystroke through textChanged, so the font is set only when it
        // differs.
        if (_text->font() != fieldFont) _text->setFont(fieldFont);
        // The field's direction follows its own text, the interface's when
        // it has none.
        const Qt::LayoutDirection uiDirection = _editor.layoutDirection();
        // Blank or space-only text counts as having no direction of its own and follows the
        // interface. As soon as something is typed, the text decides, even against the interface.
        const QString typed = _text->toPlainText();
        const Qt::LayoutDirection textDirection =
            typed.trimmed().isEmpty() ? uiDirection : TextService::getTextDirection(typed);
        QTextOption option = _text->document()->defaultTextOption();
        option.setTextDirection(textDirection);
        // Only the full default look is centred. Paper and the strip align to the side where the
        // text starts, right for right-to-left text.
        if (!paper && !collapsed)
            option.setAlignment(Qt::AlignHCenter);
        else
            option.setAlignment(textDirection == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        _text->document()->setDefaultTextOption(option);

        // True only while pictures are being taken in for this side; an empty optional compares
        // unequal to both sides.
        const bool busyPick = _editor.processingSide() == _front;
        _pick->setBusy(busyPick);
        _pick->setDimmed(count >= rules::kMaxPicturesPerSide);
        _pick->setPaper(paper);
        if (_aiAnswer) {
            _aiAnswer->setBusy(_editor.isGeneratingAnswer());
            _aiImage->setBusy(_editor.isGeneratingImage());
            _aiAnswer->setPaper(paper);
            _aiImage->setPaper(paper);
        }
        _overlay->accent = paper ? kInk : kAiImage;

        // Old tiles may be inside their own click: they go from the loop.
        for (QWidget *old : _pictureBox->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            old->hide();
            // Cutting the parent link at once keeps these tiles out of the next findChildren call,
            // while deleteLater puts off the deletion until control is back in the event loop.
            old->setParent(nullptr);
            old->deleteLater();
        }
        // Both start hidden, and each layout shows only what it has room for. Without this a
        // picture area from the previous layout would stay on screen.
        _pictureBox->hide();
        _counter->hide();
        _label->setText(label);

        if (collapsed) {
            // Dot, label, the field in a 38-high box, the counter.
            const int left = 14;
            place(_dot, left, h / 2 - 3, 6, 6);
            const int labelWidth = std::min(110, QFontMetrics(labelFont).horizontalAdvance(label) + 2);
            place(_label, left + 14, 0, labelWidth, h);
            // The strip is filled from both ends and the field gets the middle. With w = 400, a
            // counter of 26 and a label of 60, right falls from 386 to 360 and then 352, the field
            // starts at 96 and is 256 wide.
            int right = w - 14;
            if (count > 0) {
                _counter->setContent(count, ink, family);
                right -= _counter->width();
                place(_counter, right, 0, _counter->width(), h);
                _counter->show();
                right -= 8;
            }
            const int fieldX = left + 14 + labelWidth + 8;
            place(_text, fieldX, (h - 38) / 2, std::max(20, right - fieldX), 38);
            // A strip has no action buttons; the side must become the active one to show them
            // again.
            for (QWidget *b : buttons()) b->hide();
        } else if (paper) {
            arrangePaper(count, family, ink, rtl, place);
        } else {
            arrangeDefault(count, ink, place);
        }
        _dot->raise();
        // The overlay is raised last so that it covers the children placed before it.
        _overlay->setGeometry(rect());
        _overlay->setVisible(_editor.dropHover(_front));
        _overlay->raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool paper = _editor.isPapercraft();
        p.fillRect(rect(), paper ? kPaperCard : kDefaultCard);
        p.setPen(QPen(paper ? withAlpha(kInk, 0.3) : withAlpha(kDivider, 0.3), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        if (paper && !_collapsed) {
            // The ruled lines use the same padding rule as arrangePaper, and their start at 56
            // matches the field's indent there. Change both together, or the text no longer begins
            // where the lines do.
            const int pad = rules::halfPadding(height());
            p.setPen(QPen(withAlpha(kInk, 0.1), 0.5));
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const double from = rtl ? pad + 16 : pad + 56;
            const double to = rtl ? width() - pad - 56 : width() - pad - 16;
            // One line every 28 pixels, stopping before the bottom padding. With a height of 200
            // and a padding of 12 the lines lie at 28, 56 and so on up to 168, since 196 is past
            // 188.
            for (int y = 28; y < height() - pad; y += 28) p.drawLine(QPointF(from, y), QPointF(to, y));
            p.setPen(QPen(withAlpha(QColor("#E8B4B8"), 0.3), 1));
            const double x = QStyle::visualRect(layoutDirection(), rect(), QRect(pad + 48, 0, 1, 1)).x();
            p.drawLine(QPointF(x, pad), QPointF(x, height() - pad));
        }
    }
    void mousePressEvent(QMouseEvent *event) override {
        // A press on the bare area of the half moves the focus into its field. In the compact
        // layout this is what opens a collapsed side.
        _editor.focusSide(_front);
        QWidget::mousePressEvent(event);
    }
    void dragEnterEvent(QDragEnterEvent *event) override {
        // A drag that is not accepted here brings no move, leave or drop events, so this is the
        // only place where the content and the page are tested.
        if (!event->mimeData()->hasUrls() || !editorOnTop()) return;
        event->acceptProposedAction();
        _editor.setDropHover(_front, true);
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dragLeaveEvent(QDragLeaveEvent *) override { _editor.setDropHover(_front, false); }
    void dropEvent(QDropEvent *event) override {
        // Qt sends no leave event after a drop, so the cover has to be taken away here as well.
        _editor.setDropHover(_front, false);
        event->acceptProposedAction();
        _editor.onImageDropped(_front, event->mimeData()->urls());
    }

private:
    QList<QWidget *> buttons() const {
        QList<QWidget *> out;
        // On the back the AI pointers are null and the list holds the pick button alone. The order
        // is the visual one from left to right in the default look.
        if (_aiAnswer) out << _aiAnswer << _aiImage;
        out << _pick;
        return out;
    }

    // Drops are taken only while the editor's page is the top route.
    bool editorOnTop() const {
        // Climbs to the nearest Navigator and compares its top page with the editor. Without a
        // navigator, or without a page on top, drops are accepted, so the editor also works
        // outside a route.
        for (QWidget *w = _editor.parentWidget(); w; w = w->parentWidget())
            if (auto *nav = qobject_cast<Navigator *>(w)) {
                Route *top = nav->currentRoute();
                return !top || !top->page() || top->page()->isAncestorOf(&_editor) || top->page() == &_editor;
            }
        return true;
    }

    template <typename Place>
    void arrangeDefault(int count, const QColor &, Place place) {
        // Lays out a header row of 34 pixels with the body below it. The 2 taken from width and
        // height is a one pixel border on each side. The template parameter only serves to accept
        // the placing lambda of arrange().
        const int h = height();
        const int w = width();
        const int p = rules::halfPadding(h);
        const int contentH = h - 2 * p - 2;
        const int contentW = w - 2 * p - 2;
        const int x0 = p + 1;
        const int y0 = p + 1;
        // Header: dot, label, maybe the counter; room kept for the buttons.
        const int reserve = _front ? 120 : 48;
        // The header row ends where the buttons' room begins, on the right
        // in either direction; inside it, the row follows the direction.
        const int rowW = contentW - reserve;
        // Mirrors within the header row and not within the whole half, so the label can't slide
        // under the buttons. With contentW = 400 and 120 reserved, the row is 280 wide and the dot
        // lies at x0, or at x0 + 274 from right to left.
        auto inRow = [&](QWidget *widget, int dx, int y, int width, int height) {
            const int x = layoutDirection() == Qt::RightToLeft ? x0 + rowW - dx - width : x0 + dx;
            widget->setGeometry(x, y, width, height);
        };
        inRow(_dot, 0, y0 + 14, 6, 6);
        // The counter and the picture column exclude each other: the number appears only when
        // pictures exist but the column does not fit.
        const bool column = rules::imageColumnShown(contentH, count, contentW);
        int labelRoom = contentW - 14 - reserve;
        if (count > 0 && !column) {
            // setContent has to come first, because it fixes the counter's width and the next line
            // subtracts that width from the label's room.
            _counter->setContent(count, _front ? kFrontDot : kBackDot, QString());
            labelRoom -= _counter->width() + 8;
        }
        const QFontMetrics fm(_label->font());
        // Limits the label to the free room and to zero at the least; the text is then cut with an
        // ellipsis to that width. arrange() sets the full text again on each pass, so a cut label
        // grows back when there is room.
        const int labelWidth = std::max(0, std::min(labelRoom, fm.horizontalAdvance(_label->text()) + 2));
        _label->setText(fm.elidedText(_label->text(), Qt::ElideRight, labelWidth));
        inRow(_label, 14, y0, labelWidth, 34);
        if (count > 0 && !column) {
            inRow(_counter, 14 + labelWidth + 8, y0, _counter->width(), 34);
            _counter->show();
        }
        // The buttons stay in the top right corner whatever the direction.
        int bx = w - 8;
        const QList<QWidget *> row = buttons();
        // Walks from the last button to the first and moves left by 31 plus a gap of 8. With w =
        // 400 the pick button lands at 361, the AI picture at 322 and the AI answer at 283, which
        // stays inside the 120 pixels kept free in the header.
        for (int i = int(row.size()) - 1; i >= 0; --i) {
            bx -= 31;
            row[i]->setGeometry(bx, 2, 31, 31);
            row[i]->show();
            bx -= 8;
        }
        // Body: the picture column at the start, the field in the rest.
        const int bodyY = y0 + 34;
        const int bodyH = contentH - 34;
        int fieldX = x0;
        int fieldW = contentW;
        if (column) {
            const int a = int(rules::imageColumnWidth(contentW));
            // A wide column gets a wider gap to the text. With contentW = 400 and a column of 160
            // the gap is 16, so the field starts 176 in and is 224 wide.
            const int margin = a >= 150 ? 16 : 10;
            // The box must get its size before it is filled, because the tiles are mirrored within
            // its rectangle.
            place(_pictureBox, x0, bodyY, a, bodyH);
            fillColumn(count, a, bodyH, contentW);
            _pictureBox->show();
            fieldX += a + margin;
            fieldW -= a + margin;
        }
        // The lower bound of 20 keeps the field from getting a zero or negative size in a very
        // small window; it may then overlap its neighbours.
        place(_text, fieldX, bodyY, std::max(20, fieldW), std::max(20, bodyH));
    }

    // Expects an emptied picture box, as arrange() leaves it. A single picture takes the whole
    // column; several form rows of two with gaps of 6.
    void fillColumn(int count, int a, int columnH, int contentW) {
        const QList<CardImage> &images = _editor.images(_front);
        if (count == 1) {
            auto *tile = (new PictureTile(_editor, _front, 0, pixmapFor(images[0]), _pictureBox))
                             ->loadSaved(images[0], _editor.inputs().boxUgid, _editor.context().imageLoader());
            tile->setGeometry(0, 0, a, columnH);
            tile->show();
            return;
        }
        const int tile = rules::imageTile(contentW);
        const int rowsH = rules::imageColumnHeight(count, contentW);
        // Centres the rows vertically. If they are taller than the column they start at the top,
        // so only the bottom is cut.
        const int top = std::max(0, (columnH - rowsH) / 2);
        for (int i = 0; i < count; ++i) {
            const int row = i / 2;
            // A last row with one picture is centred on its own. With three tiles of 70 in a
            // column of 160, the first row is 146 wide and its tiles are at 7 and 83; the third
            // tile sits at 45.
            const int inRow = std::min(2, count - row * 2);
            const int rowW = inRow * tile + (inRow - 1) * 6;
            const int x = (a - rowW) / 2 + (i % 2) * (tile + 6);
            auto *t = (new PictureTile(_editor, _front, i, pixmapFor(images[i]), _pictureBox))
                          ->loadSaved(images[i], _editor.inputs().boxUgid, _editor.context().imageLoader());
            t->setGeometry(QStyle::visualRect(layoutDirection(), _pictureBox->rect(),
                                              QRect(x, top + row * (tile + 6), tile, tile)));
            t->show();
        }
    }

    template <typename Place>
    void arrangePaper(int count, const QString &family, const QColor &ink, bool, Place place) {
        // Stacks the header, the ruled text field and, if paperLayout() finds room, a strip of
        // pictures at the bottom. The position variables are logical and go through place(), so
        // here the buttons switch sides with the direction too.
        const int h = height();
        const int w = width();
        const int p = rules::halfPadding(h);
        const int contentH = h - 2 * p - 2;
        const int x0 = p + 1;
        const int y0 = p + 1;
        const int cw = w - 2 * p - 2;
        const rules::PaperLayout pl = rules::paperLayout(contentH, count > 0, _editor.isKeyboardUp());
        const int hy = y0 + pl.gap;
        place(_dot, x0 + 20, hy + pl.header / 2 - 3, 6, 6);
        int right = x0 + cw - 12;
        // The buttons take their size from the header, one pixel less at top and bottom, so they
        // shrink with it when space is short.
        const int d = pl.header - 2;
        const QList<QWidget *> row = buttons();
        for (int i = int(row.size()) - 1; i >= 0; --i) {
            // Goes from the outer edge inward; what remains of `right` afterwards is the limit for
            // the label.
            right -= d;
            place(row[i], right, hy + 1, d, d);
            row[i]->show();
            right -= 8;
        }
        const QFontMetrics fm(_label->font());
        const int labelX = x0 + 34;
        const int labelWidth = std::min(fm.horizontalAdvance(_label->text()) + 2, std::max(0, right - labelX));
        place(_label, labelX, hy, labelWidth, pl.header);
        if (count > 0 && !pl.stripShown) {
            _counter->setContent(count, ink, family);
            place(_counter, labelX + labelWidth + 8, hy, _counter->width(), pl.header);
            _counter->show();
        }
        const int fieldTop = y0 + pl.gap + pl.header + 2;
        // Keeps room for the strip, the gap below it and 8 pixels above it. With y0 = 13, contentH
        // = 240, gap 8, header 30 and strip 60, the field runs from 53 to 177 and the strip starts
        // at 185.
        const int fieldBottom = y0 + contentH - (pl.stripShown ? pl.gap + pl.strip + 8 : pl.gap);
        place(_text, x0 + 56, fieldTop, std::max(20, cw - 56 - 20), std::max(20, fieldBottom - fieldTop));
        if (pl.stripShown) {
            const int sx = x0 + 20;
            const int sw = cw - 40;
            const int sy = y0 + contentH - pl.gap - pl.strip;
            place(_pictureBox, sx, sy, sw, pl.strip);
            const QList<CardImage> &images = _editor.images(_front);
            // Shares the width equally after taking off the gaps of 8. Three pictures in 340
            // pixels get 108 each, at 0, 116 and 232.
            const int each = (sw - 8 * (count - 1)) / std::max(1, count);
            for (int i = 0; i < count; ++i) {
                auto *frame = new QWidget(_pictureBox);
                frame->setObjectName(QStringLiteral("paperPictureFrame"));
                frame->setStyleSheet(
                    QStringLiteral("#paperPictureFrame{border:2px solid rgba(139,69,19,77);"
                                   "border-radius:8px;}"));
                frame->setGeometry(QStyle::visualRect(layoutDirection(), _pictureBox->rect(),
                                                      QRect(i * (each + 8), 0, each, pl.strip)));
                auto *tile = (new PictureTile(_editor, _front, i, pixmapFor(images[i]), frame))
                                 ->loadSaved(images[i], _editor.inputs().boxUgid, _editor.context().imageLoader());
                tile->setPaper(true, 6);
                // The tile is inset by 2 on each side so that the frame's 2 pixel border stays
                // visible around it.
                tile->setGeometry(2, 2, each - 4, pl.strip - 4);
                frame->show();
                tile->show();
            }
            _pictureBox->show();
        }
    }

    // Each picture is decoded once, not at every relayout.
    QPixmap pixmapFor(const CardImage &image) {
        // The cache is keyed by the record's address, and an address can be used again after a
        // record is freed. The weak pointer tells the two apart: it no longer locks to the same
        // record, so a stale pixmap is not returned.
        auto it = _pixmaps.find(image.get());
        if (it != _pixmaps.end() && it->first.lock() == image) return it->second;
        QPixmap pixmap;
        // A saved picture without bytes gives a null pixmap, which is cached too; its tile then
        // goes on to loadSaved.
        if (!image->previewBytes.isEmpty()) pixmap.loadFromData(image->previewBytes);
        // Bounds the memory simply: above 16 entries everything is dropped, and the pictures still
        // in use are decoded again when next needed. Entries of removed pictures go the same way,
        // since nothing else clears them.
        if (_pixmaps.size() > 16) _pixmaps.clear();
        _pixmaps.insert(image.get(), {std::weak_ptr<CardImageData>(image), pixmap});
        return pixmap;
    }

    AddEditCardsModule &_editor;
    bool _front;
    bool _collapsed = false;
    QHash<const CardImageData *, std::pair<std::weak_ptr<CardImageData>, QPixmap>> _pixmaps;
    QWidget *_dot = nullptr;
    QLabel *_label = nullptr;
    PicturesCounter *_counter = nullptr;
    // Both AI buttons are null on the back side.
    ActionButton *_aiAnswer = nullptr;
    ActionButton *_aiImage = nullptr;
    ActionButton *_pick = nullptr;
    QWidget *_pictureBox = nullptr;
    CardTextEdit *_text = nullptr;
    DropOverlay *_overlay = nullptr;
};

// The card area's frame: rounded, dark or cream with a brown border.
class CardFrame : public QWidget {
public:
    // Paints the background behind the scroll area. It reads the look from the editor at each
    // paint, so a theme change needs a repaint and no setter.
    CardFrame(AddEditCardsModule &editor, QWidget *parent) : QWidget(parent), _editor(editor) {
        setObjectName(QStringLiteral("cardEditorCard"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (_editor.isPapercraft()) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, QColor("#FFFDF8"));
            g.setColorAt(1, QColor("#FAF0E0"));
            p.setBrush(g);
            p.setPen(QPen(withAlpha(kInk, 0.5), 1.5));
        } else {
            p.setBrush(kDefaultCard);
            p.setPen(QPen(withAlpha(kDivider, 0.6), 1));
        }
        p.drawRoundedRect(r, 16, 16);
    }

private:
    AddEditCardsModule &_editor;
};

}  // namespace card_editor_detail

using namespace card_editor_detail;

// Builds the widgets, connects them, then fills in the card. The file picker starts as the real
// dialog and is held as a replaceable function.
AddEditCardsModule::AddEditCardsModule(Core &context, Inputs inputs, QWidget *parent)
    : QWidget(parent), _context(context), _inputs(std::move(inputs)), _filePicker(pickWithDialog) {
    setObjectName(QStringLiteral("addEditCardsModule"));
    _cardArea = new CardFrame(*this, this);
    _scroll = new QScrollArea(_cardArea);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // relayout() sizes the inner widget itself. With automatic resizing on, the scroll area would
    // override the heights worked out there.
    _scroll->setWidgetResizable(false);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    _scroll->viewport()->setAutoFillBackground(false);
    _halvesHost = new QWidget;
    _halvesHost->setAutoFillBackground(false);
    // The host is created without a parent; the scroll area takes ownership of it here, and with
    // it of both halves.
    _scroll->setWidget(_halvesHost);
    _frontHalf = new CardHalf(*this, true, _halvesHost);
    _backHalf = new CardHalf(*this, false, _halvesHost);
    // The filter lets the editor see focus changes of the two fields, which decide the side shown
    // in full.
    _frontHalf->field()->installEventFilter(this);
    _backHalf->field()->installEventFilter(this);
    for (CardTextEdit *field : {_frontHalf->field(), _backHalf->field()})
        connect(field, &QPlainTextEdit::textChanged, this, [this] { rebuild(); });

    _bottomBar = new QWidget(this);
    _bottomBar->setObjectName(QStringLiteral("cardEditorBottomBar"));
    _saveButton = new GradientButton("cardSaveButton", _bottomBar);
    _saveButton->setText(isEditMode() ? currentText(&CardsTexts::cardUpdateCard, "Update Card")
                                      : currentText(&CardsTexts::cardAddCard, "Add Card"));
    connect(_saveButton, &QAbstractButton::clicked, this, [this] {
        if (!_isSaving) detach(addCard(), this, "card save");
    });
    // The removal button exists in edit mode only, so the pointer must be tested before use
    // elsewhere.
    if (isEditMode()) {
        _removeButton = new GradientButton("cardRemoveButton", _bottomBar);
        _removeButton->setGlyph(Icon::Bin);
        connect(_removeButton, &QAbstractButton::clicked, this, [this] {
            if (!_isSaving) detach(removeCard(), this, "card removal");
        });
    }
    _hideKeyboardButton = new GradientButton("cardHideKeyboardButton", _bottomBar);
    _hideKeyboardButton->setGlyph(Icon::ArrowDown);
    _hideKeyboardButton->setColors(QColor("#FFD54F"), QColor("#FFC107"));
    connect(_hideKeyboardButton, &QAbstractButton::clicked, this, [] {
        if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
    });

    // The keyboard's state changes the bar's margins, the room for the save button and the split
    // of the halves, hence a full rebuild.
    connect(&KeyboardVisibility::instance(), &KeyboardVisibility::changed, this, [this](bool visible) {
        _keyboardVisible = visible;
        rebuild();
    });
    connect(&_context.themeProvider(), &ThemeProvider::changed, this, [this] { rebuild(); });

    // This must stay after all widgets are created: setting the text fires textChanged, which runs
    // rebuild() and so touches the bar and its buttons.
    loadInitialContent();
    rebuild();
}

AddEditCardsModule::~AddEditCardsModule() = default;

void AddEditCardsModule::loadInitialContent() {
    // Reads the card in stages and keeps what succeeded: the front's text is set before the back
    // is parsed, and pictures are added only when both sides are valid objects. cardTop is
    // dereferenced without a test, so edit mode must come with a front.
    if (!isEditMode()) return;
    try {
        const Json front = Json::parse(_inputs.cardTop->toStdString());
        // The parsed side is kept whole, not just its text, because addCard hands it to
        // cardSideJson as the base when the side is written back.
        if (front.is_object()) _frontBase = front;
        // A side that is not an object stops the filling here.
        const auto textOf = [](const Json &side) { return cardSideText(side); };
        if (!front.is_object()) throw std::runtime_error("the front is not an object");
        _frontHalf->field()->setPlainText(textOf(front));
        if (!_inputs.cardBottom) throw std::runtime_error("no back");
        const Json back = Json::parse(_inputs.cardBottom->toStdString());
        if (!back.is_object()) throw std::runtime_error("the back is not an object");
        _backBase = back;
        _backHalf->field()->setPlainText(textOf(back));
        // These records carry only a reference, so they cost no upload on saving, and their tiles
        // fetch the pixels through loadSaved.
        for (const QString &reference : cardSideImages(front))
            _frontImages << std::make_shared<CardImageData>(CardImageData{{}, {}, reference});
        for (const QString &reference : cardSideImages(back))
            _backImages << std::make_shared<CardImageData>(CardImageData{{}, {}, reference});
    } catch (const std::exception &) {
        // The editor opens with what was filled so far.
    }
}

QPlainTextEdit *AddEditCardsModule::textField(bool front) const {
    return front ? _frontHalf->field() : _backHalf->field();
}

QString AddEditCardsModule::text(bool front) const {
    return textField(front)->toPlainText();
}

void AddEditCardsModule::setText(bool front, const QString &value) {
    textField(front)->setPlainText(value);
}

void AddEditCardsModule::removeImage(bool front, int index) {
    QList<CardImage> &list = front ? _frontImages : _backImages;
    // An index out of range is ignored, as is a call during a save, so the list on screen doesn't
    // drift from the one being uploaded.
    if (_isSaving || index < 0 || index >= list.size()) return;
    list.removeAt(index);
    rebuild();
}

bool AddEditCardsModule::isPapercraft() const {
    return _context.themeProvider().themeName() == QLatin1String("papercraft");
}

bool AddEditCardsModule::activeSideIsFront() const {
    // The field with the focus decides. When neither has it, the side that had it last stays
    // active, so a press on a button doesn't swap the halves.
    if (_frontHasFocus) return true;
    if (_backHasFocus) return false;
    return _frontActive;
}

QString AddEditCardsModule::savingText() const {
    // Empty when nothing is being saved or when all uploads are finished, which leaves the spinner
    // alone. With one of three uploads done it reads "Uploading picture 2 of 3…".
    if (!_isSaving || _uploadDone >= _uploadTotal) return {};
    return currentText(&CardsTexts::cardImageUploading, "Uploading picture {current} of {total}…", _uploadDone + 1,
                       _uploadTotal);
}

void AddEditCardsModule::rebuild() {
    // The pair to use after a change of state: it lays out and then tells listeners. Resizing and
    // a change of direction call relayout() alone, since they alter no state.
    relayout();
    Q_EMIT stateChanged();
}

void AddEditCardsModule::relayout() {
    // Works from the bottom up: the bar has a fixed height, the card area gets the rest, and the
    // halves share the area's inner height. It also replaces the picture tiles, so no pointer to a
    // tile may be kept across a call.
    const bool paper = isPapercraft();
    const int w = width();
    const int h = height();
    // The bottom bar.
    const int barBottom = _keyboardVisible ? 10 : 20;
    // With a height of 700 and no keyboard the bar starts at 624 and the card area ends at 616,
    // which leaves a gap of 8.
    const int barY = h - barBottom - 56;
    _bottomBar->setGeometry(20, barY, std::max(0, w - 40), 56);
    const int barW = _bottomBar->width();
    int x = 0;
    // The save button gets what the others leave. With a bar of 360, the removal button and the
    // keyboard shown, 360 loses 68 and then 82: it spans 82 to 292, and the hide button follows at
    // 304.
    int saveW = barW - (_keyboardVisible ? 56 + 12 : 0);
    if (_removeButton) {
        _removeButton->setGeometry(QStyle::visualRect(layoutDirection(), _bottomBar->rect(), QRect(0, 0, 70, 56)));
        _removeButton->setColors(paper ? QColor("#CD853F") : QColor("#FF6B6B"), paper ? kInk : QColor("#E53E3E"));
        x = 70 + 12;
        saveW -= x;
    }
    _saveButton->setGeometry(
        QStyle::visualRect(layoutDirection(), _bottomBar->rect(), QRect(x, 0, std::max(0, saveW), 56)));
    _saveButton->setColors(paper ? QColor("#CD853F") : kFrontDot, paper ? kInk : QColor("#7B61FF"));
    _saveButton->setFontFamily(paper ? QStringLiteral("LucidaGrande") : QString());
    _saveButton->setBusy(_isSaving, savingText());
    if (_removeButton) _removeButton->setBusy(false);
    _hideKeyboardButton->setVisible(_keyboardVisible);
    _hideKeyboardButton->setGeometry(
        QStyle::visualRect(layoutDirection(), _bottomBar->rect(), QRect(barW - 56, 0, 56, 56)));

    // The card area takes the rest.
    const int areaH = std::max(0, barY - 8);
    _cardArea->setGeometry(20, 0, std::max(0, w - 40), areaH);
    _scroll->setGeometry(_cardArea->rect().adjusted(1, 1, -1, -1));
    // The halves follow the frame's rounded corners.
    QPainterPath corners;
    corners.addRoundedRect(QRectF(_scroll->rect()), 15, 15);
    // The mask cuts the square corners of the halves, which would otherwise paint over the frame's
    // curve. Its radius of 15 is the frame's 16 less the one pixel inset.
    _scroll->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    const int available = _scroll->height();
    _halves = rules::halves(available, _keyboardVisible);
    _scroll->setVerticalScrollBarPolicy(_halves.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // From the area's own width: the viewport is sized only once shown.
    const int hostW = _scroll->width() - (_halves.scrolls ? _scroll->verticalScrollBar()->sizeHint().width() : 0);
    _halvesHost->resize(hostW, _halves.total);
    // Without the compact layout both halves are full. In the compact one exactly one is, picked
    // by activeSideIsFront().
    const bool frontFull = !_halves.compact || activeSideIsFront();
    const bool backFull = !_halves.compact || !activeSideIsFront();
    const int frontH =
        _halves.compact ? (frontFull ? _halves.activeHeight : _halves.otherHeight) : _halves.activeHeight;
    // The back takes what remains of the total, so the two always meet without a gap and rounding
    // can't add up to another height.
    _frontHalf->setGeometry(0, 0, hostW, frontH);
    _backHalf->setGeometry(0, frontH, hostW, _halves.total - frontH);
    // Comes after both setGeometry calls, because arrange() reads the half's own size.
    _frontHalf->arrange(!frontFull);
    _backHalf->arrange(!backFull);
    update();
}

void AddEditCardsModule::resizeEvent(QResizeEvent *event) {
    // Lays out without emitting stateChanged, as a new size changes no state.
    QWidget::resizeEvent(event);
    relayout();
}

void AddEditCardsModule::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // All mirrored positions were computed for the old direction, so they have to be worked out
    // again.
    if (event->type() == QEvent::LayoutDirectionChange) relayout();
}

bool AddEditCardsModule::eventFilter(QObject *watched, QEvent *event) {
    // The "has focus" flags follow every change, while _frontActive moves only when a field gains
    // focus; that is how the last side is remembered. Moving from one field to the other gives an
    // out and an in event, so two rebuilds.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool in = event->type() == QEvent::FocusIn;
        if (watched == _frontHalf->field()) {
            _frontHasFocus = in;
            if (in) _frontActive = true;
            rebuild();
        } else if (watched == _backHalf->field()) {
            _backHasFocus = in;
            if (in) _frontActive = false;
            rebuild();
        }
    }
    // The event is passed on and not consumed, so the field still gets its caret and selection
    // handling.
    return QWidget::eventFilter(watched, event);
}

void AddEditCardsModule::focusSide(bool front) {
    QPlainTextEdit *field = textField(front);
    // With the field already focused a touch platform would raise its
    // keyboard; desktops have none to show.
    if (!field->hasFocus()) field->setFocus(Qt::MouseFocusReason);
}

void AddEditCardsModule::setDropHover(bool front, bool hover) {
    bool &flag = front ? _dropHoverFront : _dropHoverBack;
    // Returning on an unchanged value avoids a needless rebuild, which would replace all tiles.
    if (flag == hover) return;
    flag = hover;
    rebuild();
}

void AddEditCardsModule::toast(const QString &message, int icon) {
    // The icon travels as a plain int holding a ToastIcon value; callers convert it on the way in
    // and it is turned back here.
    ToastService::show(this, message, ToastIcon(icon));
}

void AddEditCardsModule::toastError(const QString &message) {
    ToastService::showError(this, message);
}

void AddEditCardsModule::showImagesLimit() {
    toast(currentText(&CardsTexts::cardImagesLimit, "Up to 4 images per side"), int(ToastIcon::Info));
}

bool AddEditCardsModule::isSideFull(bool front) const {
    return images(front).size() >= rules::kMaxPicturesPerSide;
}

template <typename T>
QList<T> AddEditCardsModule::fitting(bool front, QList<T> items) {
    // Cuts a list to the free places of a side and tells the user if something was dropped. With a
    // limit of 4, three pictures present and two offered, one place is free, so the first is kept
    // and the notice appears. If the side is over the limit, the negative number becomes zero and
    // the result is empty.
    const int free = rules::kMaxPicturesPerSide - int(images(front).size());
    if (free < items.size()) showImagesLimit();
    return items.mid(0, std::max(free, 0));
}

QString AddEditCardsModule::tempFolder() {
    // The folder is created at the first intake and shared by all later ones. The object deletes
    // it when its last owner lets go, so a job working on files inside must hold a copy of the
    // shared pointer and not only the path.
    if (!_tempDir || !_tempDir->isValid())
        _tempDir =
            std::make_shared<QTemporaryDir>(QDir(app_dirs::temp()).filePath(QStringLiteral("card-editor-XXXXXX")));
    return _tempDir->path();
}

void AddEditCardsModule::addPickedImages(bool front, QList<CompressedImage> results, int intakeEpoch) {
    // Pictures that began before the last card was saved belong to no card.
    if (intakeEpoch != _intakeEpoch) {
        for (const CompressedImage &r : results) QFile::remove(r.filePath);
        return;
    }
    QList<CardImage> &list = front ? _frontImages : _backImages;
    // The limit is applied again because the side may have gained pictures while these were being
    // compressed, for example a generated one.
    for (const CompressedImage &r : fitting(front, results))
        list << std::make_shared<CardImageData>(CardImageData{r.filePath, r.previewBytes, std::nullopt});
    rebuild();
}

QCoro::Task<void> AddEditCardsModule::handleImageSelection(bool front) {
    // _processingSide doubles as a lock for both sides: while one takes in pictures, the other
    // can't start. It must be set before the first wait, or two clicks could both get through.
    if (_processingSide) co_return;
    if (isSideFull(front)) {
        showImagesLimit();
        co_return;
    }
    QPointer<AddEditCardsModule> self(this);
    _processingSide = front;
    // Epoch and folder are captured before any wait. `keep` holds the folder open, so compression
    // can finish writing even if the editor is closed meanwhile.
    const int epoch = _intakeEpoch;
    const QString folder = tempFolder();
    const std::shared_ptr<QTemporaryDir> keep = _tempDir;
    rebuild();
    try {
        // Several files may be chosen only if at least two places are free under a limit of four;
        // with three pictures present the dialog allows one.
        const QStringList chosen = co_await _filePicker(this, images(front).size() <= 2);
        if (!self) co_return;
        QStringList paths;
        for (const QString &p : chosen)
            if (!p.isEmpty()) paths << p;
        // Cut before compressing, so no work goes into pictures that would not fit.
        paths = fitting(front, paths);
        QList<CompressedImage> results;
        for (const QString &path : paths) {
            // The results are added only after the whole loop. If one picture fails, the exception
            // skips addPickedImages and none of this choice is attached.
            results << co_await ImageService::compressImage(path, folder);
            if (!self) co_return;
        }
        if (!results.isEmpty()) addPickedImages(front, results, epoch);
    } catch (const std::exception &) {
        if (self) toastError(currentText(&CardsTexts::cardImageProcessFailed, "Failed to process generated image"));
    }
    // Success, failure and a cancelled dialog all end here, so the lock is released in each case,
    // unless the editor itself is gone.
    if (!self) co_return;
    _processingSide.reset();
    rebuild();
}

QCoro::Task<void> AddEditCardsModule::attachImageBytes(bool front, QList<ByteSource> sources) {
    // Unlike the picker, a paste or drop that comes during a save or another intake is dropped
    // without a message.
    if (_isSaving || _processingSide) co_return;
    // Runs before the lock is taken, so the early return on an empty list has nothing to undo.
    sources = fitting(front, sources);
    if (sources.isEmpty()) co_return;
    QPointer<AddEditCardsModule> self(this);
    _processingSide = front;
    const int epoch = _intakeEpoch;
    const QString folder = tempFolder();
    const std::shared_ptr<QTemporaryDir> keep = _tempDir;
    rebuild();
    try {
        QList<CompressedImage> results;
        for (const ByteSource &source : sources) {
            // `sources` belongs to this coroutine's frame, which keeps each closure alive while
            // its task runs. Both results are locals, so testing the editor once after the
            // compression is enough.
            const QByteArray bytes = co_await source();
            results << co_await ImageService::compressBytes(bytes, folder);
            if (!self) co_return;
        }
        addPickedImages(front, results, epoch);
    } catch (const std::exception &) {
        if (self) toastError(currentText(&CardsTexts::cardImageProcessFailed, "Failed to process generated image"));
    }
    if (!self) co_return;
    _processingSide.reset();
    rebuild();
}

QCoro::Task<bool> AddEditCardsModule::pasteClipboardImage(bool front) {
    QPointer<AddEditCardsModule> self(this);
    // The clipboard owns this object and may replace it once the event loop runs. That is why the
    // path or the bytes are copied out before the first wait and `data` isn't used after it.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data) co_return false;
    // Files are tested before text, because a copied file usually offers its path as text as well.
    // Only the first entry counts.
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().constFirst().isLocalFile()) {
        const QString path = data->urls().constFirst().toLocalFile();
        if (!ImageService::isDroppableImagePath(path)) co_return false;  // pastes as text
        QList<ByteSource> sources;
        sources << fileSource(path);
        co_await attachImageBytes(front, sources);
        // True means the paste was handled as a picture, not that one was attached: a full side or
        // a failed compression also ends here, and the field then pastes no text.
        co_return true;
    }
    // Text wins over picture data. Programs that offer both for a copied passage would otherwise
    // insert a picture of it.
    if (data->hasText()) co_return false;
    // Qt's own clipboard wait bounds each read (below 10 s on X11).
    const QByteArray bytes = clipboardImageBytes(*data);
    if (bytes.isEmpty() || !self) co_return false;
    QList<ByteSource> sources;
    sources << bytesSource(bytes);
    co_await attachImageBytes(front, sources);
    co_return true;
}

void AddEditCardsModule::onImageDropped(bool front, const QList<QUrl> &urls) {
    QList<ByteSource> sources;
    // Keeps the local files that pass as pictures and skips the rest, so a mixed drop still works.
    // If nothing is left, no job starts and no message appears.
    for (const QUrl &url : urls) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty() && ImageService::isDroppableImagePath(path)) sources << fileSource(path);
    }
    if (!sources.isEmpty()) detach(attachImageBytes(front, sources), this, "card picture drop");
}

void AddEditCardsModule::countUploads() {
    // Counts only pictures without a saved reference: two old pictures and one new one give a
    // total of 1. A retry after a failed upload therefore counts just what is still to be sent.
    _uploadTotal = 0;
    for (const QList<CardImage> *list : {&_frontImages, &_backImages})
        for (const CardImage &image : *list) _uploadTotal += image->savedReference ? 0 : 1;
    _uploadDone = 0;
}

void AddEditCardsModule::pictureUploaded() {
    // generateWithAI passes the same callback without calling countUploads first, so with a total
    // of zero its uploads leave the save button's count alone.
    if (_uploadTotal <= 0) return;
    ++_uploadDone;
    rebuild();
}

QCoro::Task<void> AddEditCardsModule::addCard() {
    const bool edit = isEditMode();
    // Each side needs text or a picture. The text isn't trimmed here, so a side with only spaces
    // passes.
    if (text(true).isEmpty() && _frontImages.isEmpty()) {
        toastError(currentText(&CardsTexts::cardEnterFront, "Please enter the front side of the card"));
        co_return;
    }
    if (text(false).isEmpty() && _backImages.isEmpty()) {
        toastError(currentText(&CardsTexts::cardEnterBack, "Please enter the back side of the card"));
        co_return;
    }
    QPointer<AddEditCardsModule> self(this);
    // Set before the first wait. The save and remove buttons and the tiles test this flag, which
    // blocks a second save and changes to the pictures.
    _isSaving = true;
    countUploads();
    rebuild();

    // Everything the save needs is copied first, so it can run to its end when the editor is
    // closed halfway. From here on, members may only be touched after testing `self`.
    const Inputs in = _inputs;
    const QList<CardImage> frontImages = _frontImages;
    const QList<CardImage> backImages = _backImages;
    const std::optional<Json> frontBase = _frontBase;
    const std::optional<Json> backBase = _backBase;
    QString frontText = text(true);
    QString backText = text(false);
    // Holds the folder with the compressed files until the uploads have read them.
    const std::shared_ptr<QTemporaryDir> keep = _tempDir;
    std::shared_ptr<DatabaseService> database = _context.sharedDatabase();
    Clock &clock = _context.clock();
    auto uploaded = [self] {
        if (self) self->pictureUploaded();
    };
    const QString failedText = edit ? currentText(&CardsTexts::cardUpdateFailed, "Failed to update card")
                                    : currentText(&CardsTexts::cardAddFailed, "Failed to add card");

    bool done = false;
    QStringList frontRefs, backRefs;
    bool uploadsDone = false;
    try {
        // Both sides must be through before the card is sent. If the back fails, the front's
        // references are already stored in its records and the next attempt reuses them.
        frontRefs = co_await uploadImages(frontImages, in.boxUgid, uploaded);
        backRefs = co_await uploadImages(backImages, in.boxUgid, uploaded);
        uploadsDone = true;
    } catch (const std::exception &) {
        const std::exception_ptr error = std::current_exception();
        if (self)
            toastError(rules::noAnswer(error)
                           ? currentText(&CardsTexts::cardImageUploadFailed,
                                         "The picture couldn't be uploaded. Please check your connection "
                                         "and try again.")
                           : failedText);
    }
    // A failed upload skips the request altogether, so no card is stored with missing pictures
    // after an API error.
    if (uploadsDone) {
        // Text typed during the uploads is still picked up. If the editor is gone, the copy taken
        // at the start is saved.
        if (self) {
            frontText = text(true);
            backText = text(false);
        }
        const QString cardTop =
            encodeCardSide(cardSideJson(frontText, frontRefs, frontBase ? *frontBase : Json(nullptr)));
        const QString cardBottom =
            encodeCardSide(cardSideJson(backText, backRefs, backBase ? *backBase : Json(nullptr)));
        ApiRequestOptions options;
        // The same path serves both cases and only the method tells an update from a new card.
        options.method = edit ? QStringLiteral("PUT") : QStringLiteral("POST");
        options.body = rules::saveBody(cardTop, cardBottom, in.boxUgid, in.cardUgid);
        // A card with pictures on either side gets 20 seconds; without any, the default time limit
        // stays.
        if (!frontRefs.isEmpty() || !backRefs.isEmpty()) options.timeoutOverride = 20s;
        try {
            // The server comes first and the local database is written only after its reply, so a
            // refused card leaves no local row.
            const Json reply = co_await ApiService::get(QStringLiteral("/v1/card"), options);
            DeckStore store(*database);
            if (!edit) {
                // The inner try keeps a failed local insert from counting as a failed save, as the
                // server already has the card. The flag below is set in that case too.
                try {
                    // Local time, no zone: what the store writes itself.
                    const QString now = QDateTime::fromMSecsSinceEpoch(clock.nowMs())
                                            .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
                    Json row = Json::object();
                    // The id is taken from the reply, with the current time handed over as a
                    // second input.
                    row["card_ugid"] = rules::newCardId(reply, clock.nowMs()).toStdString();
                    row["box_ugid"] = in.boxUgid.toStdString();
                    row["card_top"] = cardTop.toStdString();
                    row["card_bottom"] = cardBottom.toStdString();
                    row["card_position"] = 1;
                    row["test_failed_counter"] = 0;
                    row["last_seen"] = now.toStdString();
                    row["carry_temp"] = 0;
                    row["is_removed"] = 0;
                    row["last_update"] = now.toStdString();
                    Json rows = Json::array();
                    rows.push_back(row);
                    co_await store.saveCards(in.boxUgid, rows);
                } catch (const std::exception &) {
                    // The next deck sync brings the row.
                }
            } else {
                // Unlike an insert, a missing id or a failed local update goes to the outer catch:
                // `done` stays false and the failure is shown.
                if (!in.cardUgid) throw std::runtime_error("no card to update");
                co_await store.updateCardContent(*in.cardUgid, cardTop, cardBottom);
            }
            done = true;
        } catch (const std::exception &) {
            const std::exception_ptr error = std::current_exception();
            // Without an answer the client has said why already.
            if (self && !rules::noAnswer(error)) toastError(failedText);
        }
    }
    if (done && self) {
        toast(edit ? currentText(&CardsTexts::cardUpdatedSuccess, "Card updated successfully")
                   : currentText(&CardsTexts::cardAddedSuccess, "Card added successfully"),
              int(ToastIcon::Success));
        if (!edit) {
            // Goes up before the lists are emptied, so intakes still running are recognised as
            // belonging to the card just added.
            ++_intakeEpoch;
            _frontImages.clear();
            _backImages.clear();
            // clear() fires textChanged and so a rebuild. The picture lists are emptied before it,
            // which keeps the old tiles from being built again.
            _frontHalf->field()->clear();
            _backHalf->field()->clear();
        } else {
            // The save state ends before the pause, so the button stops turning at once.
            _isSaving = false;
            _uploadTotal = _uploadDone = 0;
            rebuild();
            // onSaved is called from the local copy and is the last step, because it may close the
            // editor; nothing after it touches a member. In this method it runs for updates only,
            // while adding a card leaves the emptied form open.
            if (co_await sleepWhileAlive(this, 100ms, clock) && self && in.onSaved) in.onSaved();
            co_return;
        }
    }
    // Reached after a failure and after a new card. It unlocks the form; after a failure text and
    // pictures are still there for another try.
    if (!self) co_return;
    _isSaving = false;
    _uploadTotal = 0;
    _uploadDone = 0;
    rebuild();
}

QCoro::Task<bool> AddEditCardsModule::showRemoveCardDialog() {
    // Makes sure the window has an overlay host before the dialog is opened. The host gets the
    // window as parent and so lives beyond this editor.
    if (!OverlayHost::of(this)) new OverlayHost(window());
    RemoveCardPrompt prompt;
    // The previews show the text as it is in the fields now, including edits not yet saved.
    prompt.front = rules::previewText(text(true));
    prompt.back = rules::previewText(text(false));
    prompt.frontLabel = currentText(&CardsTexts::cardFront, "FRONT");
    prompt.backLabel = currentText(&CardsTexts::cardBack, "BACK");
    prompt.direction = layoutDirection();
    prompt.frontName = QStringLiteral("cardRemoveFrontPreview");
    prompt.backName = QStringLiteral("cardRemoveBackPreview");
    QPointer<AddEditCardsModule> self(this);
    // Remembers the opened overlay entry in the editor. The weak pointer covers the case that the
    // editor is gone when the callback runs.
    const auto opened = [self](OverlayEntry *entry) {
        if (self) self->_removeDialog = entry;
    };
    QCoro::Task<bool> asked = confirmCardRemoval(this, DeckLook::of(_context.core()), std::move(prompt), opened);
    co_return co_await std::move(asked);
}

QCoro::Task<void> AddEditCardsModule::removeCard() {
    // Only a card with an id can be removed. It asks first, then deletes, and reports at the end;
    // a closed editor or a "no" ends it without any change.
    if (!_inputs.cardUgid) co_return;
    QPointer<AddEditCardsModule> self(this);
    const bool confirmed = co_await showRemoveCardDialog();
    if (!self || !confirmed) co_return;
    // Id, callback and database are copied because the deletion goes on even if the editor closes
    // while it runs.
    const QString cardUgid = *_inputs.cardUgid;
    const std::function<void()> onSaved = _inputs.onSaved;
    std::shared_ptr<DatabaseService> database = _context.sharedDatabase();

    if (OverlayHost::of(this)) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("cardRemovingDialog"));
        box->setStyleSheet(
            QStringLiteral("#cardRemovingDialog{background:#1A2B4C;border-radius:20px;}"
                           "QLabel{color:white;}"));
        auto *spinner = new ActionButton(Icon::Sparkle, Qt::white, "cardRemovingSpinner", box);
        spinner->setFixedSize(40, 40);
        spinner->setPaper(false);
        // Starting the spin makes the button paint the arc, so the sparkle icon given above isn't
        // seen.
        spinner->setBusy(true);
        auto *title = new QLabel(currentText(&CardsTexts::cardRemoving, "Removing Card..."));
        title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;"));
        title->setAlignment(Qt::AlignCenter);
        auto *wait = new QLabel(currentText(&CardsTexts::cardRemovingWait, "Please wait while we remove your card"));
        wait->setAlignment(Qt::AlignCenter);
        wait->setStyleSheet(QStringLiteral("color:rgba(255,255,255,180);"));
        _progressDialog = showWaitDialog(this, box, spinner, title, wait);
    }

    const bool ok = co_await card_list::deleteCardEverywhere(cardUgid, database);
    if (!self) co_return;
    // The progress dialog goes before the outcome is shown, on success and failure alike.
    if (_progressDialog) _progressDialog->close();
    if (ok) {
        toast(currentText(&CardsTexts::cardRemovedSuccess, "Card removed successfully"), int(ToastIcon::Success));
        // Last on this path, since the callback may destroy the editor.
        if (onSaved) onSaved();
    } else {
        toastError(currentText(&CardsTexts::cardRemoveFailed, "Failed to remove card"));
    }
}

QCoro::Task<void> AddEditCardsModule::reportAnswerFailure(std::exception_ptr error) {
    using F = rules::AnswerFailure;
    // Each kind of failure gets its own message. Only the quota case waits for a dialog to be
    // closed, which is why this is a coroutine and not a plain function.
    switch (rules::answerFailure(error)) {
        case F::Quota:
            co_await QuotaExhaustedDialog::showForLimit(this, rules::errorData(error));
            co_return;
        case F::Timeout:
            toastError(currentText(&CardsTexts::cardRequestTimeout, "Request timed out. Please try again."));
            break;
        case F::Network:
            toastError(currentText(&CardsTexts::cardNetworkError, "Network error. Please check your connection."));
            break;
        case F::Auth:
            toastError(currentText(&CardsTexts::cardAuthFailed, "Authentication failed. Please login again."));
            break;
        case F::TooManyRequests:
            toastError(currentText(&CardsTexts::cardTooManyRequests, "Too many requests. Please wait a moment."));
            break;
        case F::Server:
            toastError(currentText(&CardsTexts::cardServerError, "Server error. Please try again later."));
            break;
        case F::Generic:
            toastError(currentText(&CardsTexts::cardContentGenFailed, "Failed to generate content"));
            break;
    }
}

QCoro::Task<void> AddEditCardsModule::generateWithAI() {
    // Pictures on either side are enough to ask for an answer, even with an empty front text.
    if (text(true).isEmpty() && _frontImages.isEmpty() && _backImages.isEmpty()) {
        toastError(currentText(&CardsTexts::cardEnterFrontFirst, "Please enter text in the front side first"));
        co_return;
    }
    QPointer<AddEditCardsModule> self(this);
    const Preferences &prefs = _context.preferences();
    rules::AnswerRequest request;
    // Language, mode and ids are read before the first wait; the question itself is read later,
    // after the uploads.
    request.locale = ai_card_settings::aiLanguage(prefs);
    request.mode = ai_card_settings::aiMode(prefs);
    request.theme = _inputs.theme;
    request.boxUgid = _inputs.boxUgid;
    request.cardUgid = _inputs.cardUgid;
    _isGeneratingAnswer = true;
    rebuild();
    toast(currentText(&CardsTexts::cardGeneratingContent, "Generating content with AI..."), int(ToastIcon::Sparkle));

    const std::shared_ptr<QTemporaryDir> keep = _tempDir;
    auto uploaded = [self] {
        if (self) self->pictureUploaded();
    };
    // Stays true when there are no pictures, so a text-only request skips the uploads and goes
    // straight on.
    bool uploadsDone = true;
    if (!_frontImages.isEmpty() || !_backImages.isEmpty()) {
        const QList<CardImage> front = _frontImages;
        const QList<CardImage> back = _backImages;
        try {
            // The references are stored in the shared records, so saving the card afterwards
            // doesn't send the same pictures again.
            request.frontImages = co_await uploadImages(front, request.boxUgid, uploaded);
            request.backImages = co_await uploadImages(back, request.boxUgid, uploaded);
        } catch (const std::exception &) {
            uploadsDone = false;
            if (self)
                toastError(
                    rules::noAnswer(std::current_exception())
                        ? currentText(&CardsTexts::cardImageUploadFailed,
                                      "The picture couldn't be uploaded. Please check your connection and try again.")
                        : currentText(&CardsTexts::cardContentGenFailed, "Failed to generate content"));
        }
    }
    if (uploadsDone && self) {
        // Read only now, so edits made during the uploads are part of the question.
        request.question = text(true);
        // C++ allows no co_await inside a catch block. The exception is stored here and handled
        // after the try, where the quota dialog can be awaited.
        std::exception_ptr failure;
        try {
            const Json reply = co_await ApiService::get(QStringLiteral("/v1/card/ai"), QStringLiteral("POST"),
                                                        rules::answerBody(request));
            // A reply without "data" is passed on as a null value; when no answer can be read from
            // it, the "invalid response" message appears.
            const auto data = reply.find("data");
            const std::optional<CardAiAnswer> answer = CardAiAnswer::from(data == reply.end() ? Json() : *data);
            if (self) {
                if (answer) {
                    // The back is overwritten, including what the user typed there. The front is
                    // filled only when it is blank, as with a card that has just a picture, so a
                    // typed question is kept.
                    setText(false, answer->back);
                    if (answer->front && text(true).trimmed().isEmpty()) setText(true, *answer->front);
                    toast(currentText(&CardsTexts::cardContentGenerated, "Content generated successfully"),
                          int(ToastIcon::Success));
                } else {
                    toastError(currentText(&CardsTexts::cardInvalidResponse, "Invalid response from AI service"));
                }
            }
        } catch (const std::exception &) {
            failure = std::current_exception();
        }
        if (failure && self) {
            try {
                co_await reportAnswerFailure(failure);
            } catch (const std::exception &) {
                // The flag below is reset all the same.
            }
        }
    }
    // Success, failed uploads and failed requests meet here, so the button stops turning in each
    // case.
    if (!self) co_return;
    _isGeneratingAnswer = false;
    rebuild();
}

QCoro::Task<void> AddEditCardsModule::generateImageWithAI() {
    // A picture needs a text, unlike an answer. The text is copied once, so later edits don't
    // change the request.
    const QString question = text(true);
    if (question.isEmpty()) {
        toastError(currentText(&CardsTexts::cardEnterFrontFirst, "Please enter text in the front side first"));
        co_return;
    }
    QPointer<AddEditCardsModule> self(this);
    const Preferences &prefs = _context.preferences();
    const Json body = rules::pictureBody(ai_card_settings::aiLanguage(prefs), _inputs.theme, question,
                                         ai_card_settings::aiMode(prefs), ai_card_settings::readCardImageStyle(prefs));
    _isGeneratingImage = true;
    rebuild();
    toast(currentText(&CardsTexts::cardGeneratingImage, "Generating image with AI..."), int(ToastIcon::Sparkle));
    std::exception_ptr failure;
    try {
        ApiRequestOptions options;
        options.method = QStringLiteral("POST");
        options.body = body;
        options.silent = true;
        // Making a picture takes long, so the request may run for 58 seconds.
        options.timeoutOverride = 58s;
        const Json reply = co_await ApiService::get(QStringLiteral("/v1/card/ai"), options);
        if (!self) co_return;
        using Outcome = rules::GeneratedPicture::Outcome;
        // A reply that arrives can still be useless, so missing data, a missing picture and
        // undecodable bytes each get their own message. Failures of the request itself go through
        // the catch below.
        const rules::GeneratedPicture picture = rules::generatedPicture(reply);
        switch (picture.outcome) {
            case Outcome::NoData:
                toastError(currentText(&CardsTexts::cardImageGenFailed, "Failed to generate image"));
                break;
            case Outcome::NoPicture:
                toastError(currentText(&CardsTexts::cardNoImageGenerated, "No image generated"));
                break;
            case Outcome::Undecodable:
                toastError(currentText(&CardsTexts::cardImageProcessFailed, "Failed to process generated image"));
                break;
            case Outcome::Picture:
                // The picture goes to both sides as two separate records. Each can be removed on
                // its own, and each is uploaded on its own when the card is saved. On a full side
                // it replaces the last picture.
                addGenerated(_frontImages, picture.bytes);
                addGenerated(_backImages, picture.bytes);
                // Changing the lists triggers nothing by itself, so the new tiles appear only
                // through this call.
                rebuild();
                toast(currentText(&CardsTexts::cardImageGenerated, "Image generated successfully"),
                      int(ToastIcon::Success));
                break;
        }
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure && self) {
        // Tested first, because a used-up quota opens a dialog, while the other failures are
        // sorted by pictureFailure() and shown as a toast.
        if (rules::isQuotaError(failure)) {
            co_await QuotaExhaustedDialog::showForLimit(this, rules::errorData(failure));
        } else {
            switch (rules::pictureFailure(failure)) {
                case rules::PictureFailure::TooSlow:
                    toastError(
                        currentText(&CardsTexts::cardImageGenSlow, "The picture took too long. Please try again."));
                    break;
                case rules::PictureFailure::NoInternet:
                    toastError(currentText(&CardsTexts::loginNoInternet, "No internet connection"));
                    break;
                case rules::PictureFailure::Failed:
                    toastError(currentText(&CardsTexts::cardImageGenFailed, "Failed to generate image"));
                    break;
            }
        }
    }
    // The quota dialog above may have been open for a while, so the editor is tested again before
    // the flag is reset.
    if (!self) co_return;
    _isGeneratingImage = false;
    rebuild();
}

}  // namespace quillory
