/*
 * Draws five section counts as a ring and opens a dialog for the slice that is pressed. counts()
 * turns the JSON into five numbers, and painting, hit testing and the dialog all start from it, so
 * they agree on the values. sliceAt() repeats the geometry of paint() instead of sharing it:
 * margin, hole and the clockwise order must be changed in both. A press goes through
 * _handlePieChartTap() to _showSectionDetails(), which builds the card and hands it to the modal
 * helpers.
 */
#include "features/decks/ui/papercraft_chart_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>

#include "features/decks/ui/deck_sheet_parts.h"
#include "l10n/texts/decks_texts.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "utils/field_box_theme_utils.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// Index i belongs to position i + 1, here and in kSlices. The first key is spelled out while the
// others end in a digit, and the lookup needs them exactly so.
const char *const kKeys[5] = {"section_one", "section_2", "section_3", "section_4", "section_5"};
const QRgb kSlices[5] = {0xFFE8E8E8, 0xFFDEB887, 0xFFCD853F, 0xFFA0826D, 0xFF8B4513};
const QColor kCream = QColor::fromRgba(0xFFFFF8E1);
const QColor kBrown = QColor::fromRgba(0xFF5D4037);

QColor withAlpha(QColor c, qreal a) {
    c.setAlphaF(float(a));
    return c;
}

QFont paperFont(int px, QFont::Weight weight = QFont::Normal) {
    QFont f = quillory::font(px, weight, QStringLiteral("LucidaGrande"));
    return f;
}

// The dialog's card: cream with a light brown rounded border.
class DetailsCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(0xFFDEB887), 2));
        p.setBrush(kCream);
        // The 2 wide pen straddles the outline; pulling the rectangle in by 1 keeps its outer half
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    }
};

}  // namespace

std::array<qint64, 5> PapercraftPieChartPainter::counts(const Json &sections) {
    std::array<qint64, 5> out{};
    // Anything but an object gives five zeros, and so does a missing key for its own position.
    // Callers treat counts below zero as empty.
    if (!sections.is_object()) return out;
    for (int i = 0; i < 5; ++i) {
        const auto it = sections.find(kKeys[i]);
        if (it == sections.end()) continue;
        // The whole number its text spells: 4 and "4" count, 4.5 does not.
        out[size_t(i)] = it->is_number_float() ? 0 : FieldBoxThemeUtils::safeParseInt(*it);
    }
    return out;
}

QColor PapercraftPieChartPainter::sliceColor(int position) {
    // Positions out of range are pulled to the nearest end: 0 gives the first colour and 9 the
    // fifth.
    return QColor::fromRgba(kSlices[qBound(1, position, 5) - 1]);
}

QString PapercraftPieChartPainter::sliceLabel(int position) {
    const DecksTexts &l = deckTexts();
    switch (position) {
        case 1:
            return l.chartNewCards();
        case 2:
            return l.chartLearning();
        case 3:
            return l.chartReview();
        case 4:
            return l.chartKnown();
        default:
            return l.chartMaster();
    }
}

void PapercraftPieChartPainter::paint(QPainter &canvas, const QSizeF &size) const {
    const QPointF c(size.width() / 2, size.height() / 2);
    // The 20 left free on each side holds the backdrop's rim. A size of 200 gives R = 80, a
    // backdrop of radius 85 and a centre of radius 32.
    const qreal R = std::min(size.width(), size.height()) / 2 - 20;
    const auto n = counts(_sections);
    qint64 total = 0;
    // Negative counts get no wedge, so they must not reduce the total either; otherwise the sweeps
    // would add up to more than a full circle.
    for (const qint64 v : n) total += std::max<qint64>(0, v);
    // With no cards nothing is drawn, not even the backdrop. This also keeps the division below
    // away from zero.
    if (total <= 0 || R <= 0) return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(QPen(withAlpha(QColor::fromRgba(0xFFCD853F), 0.6), 3));
    canvas.setBrush(kCream);
    canvas.drawEllipse(c, R + 5, R + 5);
    const QRectF box(c.x() - R, c.y() - R, 2 * R, 2 * R);
    qreal start = 90;  // 12 o'clock in Qt's anticlockwise degrees
    for (int i = 0; i < 5; ++i) {
        if (n[size_t(i)] <= 0) continue;
        // Counts 1, 0, 3, 0, 0 give sweeps of 90 and 270 degrees: the first wedge runs from 12 to
        // 3 o'clock and the third position takes the rest.
        const qreal sweep = 360.0 * qreal(n[size_t(i)]) / qreal(total);
        QPainterPath wedge(c);
        // Qt counts arc angles anticlockwise, so the negative sweep makes the wedge run clockwise.
        wedge.arcTo(box, start, -sweep);
        wedge.closeSubpath();
        const QColor colour = QColor::fromRgba(kSlices[i]);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(colour);
        canvas.drawPath(wedge);
        canvas.setPen(QPen(withAlpha(colour, 0.8), 1.5));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawPath(wedge);
        start -= sweep;
    }
    canvas.setPen(QPen(withAlpha(QColor::fromRgba(0xFF8B7355), 0.5), 2));
    canvas.setBrush(kCream);
    // Painted after the wedges, so that it covers their tips and turns the pie into a ring.
    canvas.drawEllipse(c, 0.4 * R, 0.4 * R);
    canvas.restore();
}

PapercraftChartWidget::PapercraftChartWidget(Json sections, qreal size, QWidget *parent)
    : QWidget(parent), _sections(std::move(sections)), _size(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The box is rounded up to whole pixels, while painting and hit testing keep the exact _size.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
}

void PapercraftChartWidget::setSections(Json sections) {
    _sections = std::move(sections);
    update();
}

void PapercraftChartWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    PapercraftPieChartPainter(_sections).paint(p, QSizeF(_size, _size));
}

int PapercraftChartWidget::sliceAt(const QPointF &position) const {
    const QPointF c(_size / 2, _size / 2);
    const qreal R = _size / 2 - 20;
    const qreal d = std::hypot(position.x() - c.x(), position.y() - c.y());
    // With a size of 200, distances from 32 to 85 count: the hole is excluded, but the backdrop's
    // rim belongs to the slice beside it.
    if (d > R + 5 || d < 0.4 * R) return 0;
    // Clockwise from 12 o'clock.
    qreal angle = qRadiansToDegrees(std::atan2(position.x() - c.x(), -(position.y() - c.y())));
    // atan2 gives -180 to 180 degrees. A point straight to the right is at 90; one straight to the
    // left comes out as -90 and becomes 270.
    if (angle < 0) angle += 360;
    const auto n = PapercraftPieChartPainter::counts(_sections);
    qint64 total = 0;
    for (const qint64 v : n) total += std::max<qint64>(0, v);
    if (total <= 0) return 0;
    qreal start = 0;
    for (int i = 0; i < 5; ++i) {
        if (n[size_t(i)] <= 0) continue;
        const qreal end = start + 360.0 * qreal(n[size_t(i)]) / qreal(total);
        // With counts 1, 0, 3, 0, 0 an angle of 200 gives position 3. On a border both neighbours
        // match and the earlier one wins, so 90 gives position 1.
        if (angle >= start && angle <= end) return i + 1;
        start = end;
    }
    return 0;
}

void PapercraftChartWidget::mousePressEvent(QMouseEvent *event) {
    _handlePieChartTap(event->position());
}

OverlayEntry *PapercraftChartWidget::_handlePieChartTap(const QPointF &position) {
    const int slice = sliceAt(position);
    // Past this point the slice has a count above zero, and therefore the total is above zero too.
    if (slice == 0) return nullptr;
    const auto n = PapercraftPieChartPainter::counts(_sections);
    qint64 total = 0;
    for (const qint64 v : n) total += std::max<qint64>(0, v);
    return _showSectionDetails(PapercraftPieChartPainter::sliceLabel(slice), n[size_t(slice - 1)], total,
                               PapercraftPieChartPainter::sliceColor(slice));
}

QString PapercraftChartWidget::shareText(qint64 count, qint64 total) {
    // 1 of 3 gives "33.3". A total of zero gives "0.0" instead of a division by zero. The decimal
    // sign is a point in any locale.
    return QString::number(total > 0 ? double(count) / double(total) * 100 : 0, 'f', 1);
}

QWidget *PapercraftChartWidget::_buildDetailRow(const QString &label, const QString &value, QWidget *parent) const {
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto *name = new QLabel(label, row);
    // Plain text keeps Qt from reading a label that looks like markup as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setFont(paperFont(15));
    auto *number = new QLabel(value, row);
    number->setTextFormat(Qt::PlainText);
    number->setObjectName(QStringLiteral("value"));
    number->setFont(paperFont(15, QFont::Bold));
    for (QLabel *l : {name, number}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, kBrown);
        l->setPalette(pal);
    }
    line->addWidget(name);
    line->addStretch(1);
    line->addWidget(number);
    return row;
}

OverlayEntry *PapercraftChartWidget::_showSectionDetails(const QString &label, qint64 count, qint64 total,
                                                         const QColor &color) {
    OverlayHost *host = OverlayHost::of(this);
    // Checked before the card is built, because the card starts without a parent and nothing would
    // own it if there were no host.
    if (!host) return nullptr;
    const DecksTexts &l = deckTexts();
    auto *card = new DetailsCard;
    card->setObjectName(QStringLiteral("sectionDetails"));
    card->setMinimumWidth(300);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);

    auto *title = new QHBoxLayout;
    title->setSpacing(12);
    auto *swatch = new QLabel(card);
    swatch->setFixedSize(24, 24);
    swatch->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 6px; border: 1px solid rgba(139,69,19,90);").arg(color.name()));
    auto *name = new QLabel(label, card);
    name->setObjectName(QStringLiteral("title"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(paperFont(18, QFont::Bold));
    QPalette pal = name->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0xFF8B4513));
    name->setPalette(pal);
    title->addWidget(swatch);
    title->addWidget(name, 1);
    column->addLayout(title);

    auto *body = new QWidget(card);
    body->setObjectName(QStringLiteral("detailsBody"));
    // The selector limits the frame to this box; without it the labels in the rows would take on
    // the border as well.
    body->setStyleSheet(
        QStringLiteral("#detailsBody { background: rgba(255,255,255,120);"
                       " border: 1px solid rgba(205,133,63,110); border-radius: 10px; }"));
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(14, 8, 14, 8);
    rows->setSpacing(0);
    rows->addWidget(_buildDetailRow(l.chartCards(), QString::number(count), body));
    rows->addWidget(_buildDetailRow(l.chartPercentage(), shareText(count, total) + QLatin1Char('%'), body));
    rows->addWidget(_buildDetailRow(l.chartTotalCards(), QString::number(total), body));
    column->addWidget(body);

    auto *ok = new QPushButton(l.commonOk(), card);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setFont(paperFont(15, QFont::DemiBold));
    ok->setCursor(Qt::PointingHandCursor);
    ok->setStyleSheet(
        QStringLiteral("QPushButton { background: #8B4513; color: #FFF8E1; border: none;"
                       " border-radius: 10px; padding: 9px 28px; }"));
    column->addWidget(ok, 0, Qt::AlignRight);

    // The card is the connection's context, so the handler goes away with it.
    QObject::connect(ok, &QPushButton::clicked, card, [card] { closeModal(card); });
    detach(showModalDialog(this, card), this, "deck chart");
    // The entry is asked for after the call that shows the card, and it lets the caller reach the
    // dialog.
    return modalEntryOf(card);
}

}  // namespace quillory
