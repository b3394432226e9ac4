/*
 * Builds the widgets that fill the body of the text-actions panel, together with the fonts,
 * symbols and shortened texts they share. A part creates its children once in its constructor and
 * ends by calling refresh(), which copies the model's current state into them. Input travels the
 * other way: a keystroke or click calls a setter or callback on the model, and the result shows at
 * the next refresh. After construction nothing here refreshes a part by itself, except that the
 * cards list passes its own refresh on to its rows, so the owner has to call it when the model
 * changes. Parts hold the model by reference, so it must outlive them.
 */
#include "text_actions/text_actions_parts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "panel/kit/brand_font.h"
#include "panel/kit/brand_symbols.h"
#include "text_actions/text_actions_model.h"

namespace quillory::runner {

// Maps any Qt weight onto the four faces used here, testing from the heaviest down. ExtraBold
// (800) passes the first test and gives bold, while Light (300) fails all three and gives regular.
QFont panelFont(qreal px, QFont::Weight weight) {
    using W = BrandFont::Weight;
    const W w = weight >= QFont::Bold       ? W::bold
                : weight >= QFont::DemiBold ? W::semibold
                : weight >= QFont::Medium   ? W::medium
                                            : W::regular;
    return BrandFont::lexend(px, w);
}

namespace {

// Counted in UTF-16 code units, as QString::size() does, so an emoji uses up two or more.
constexpr int kPreviewChars = 140;

QColor red() {
    return Brand::danger();
}

// Everything shown here comes from the service or the user's selection: plain text only.
QLabel *plainLabel(QWidget *parent, const QColor &color, qreal px, bool wrap = true) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(panelFont(px));
    // Starting from the label's own palette changes the text colour and leaves the other roles as
    // they were.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// Later, since the row's own button may be the one being pressed.
void drop(QWidget *w) {
    w->hide();
    // Losing its parent also takes the widget out of the parent's layout at once, so the index
    // comparison in CardsList::refresh() no longer counts it, although the object lives on until
    // the event loop deletes it.
    w->setParent(nullptr);
    w->deleteLater();
}

// A refresh that changes nothing leaves the label alone, including text the user has selected in
// it.
void setLabelText(QLabel *label, const QString &text) {
    if (label->text() != text) label->setText(text);
}

}  // namespace

// Draws into the largest square centred in `box`, so a symbol keeps its proportions: a 20 by 12
// box gives a square of side 12 that starts 4 from the left. A name matching no branch draws
// nothing. The painter's state is restored at the end, so callers keep their pen and brush.
void paintTextActionSymbol(QPainter &p, const QRectF &box, const QString &symbol, const QColor &tint) {
    if (symbol.startsWith(QLatin1String("pin"))) return paintPanelSymbol(p, box, symbol, tint);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The stroke grows with the symbol but stays visible when small: side 11 would give 1.0 and is
    // raised to 1.2, side 22 gives 2. The round cap also matters for the drawPoint calls below,
    // which come out as round dots of this width.
    p.setPen(QPen(tint, std::max<qreal>(1.2, s / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Shapes are given in fractions of the square, y down. With the square at (4, 0) and side 12,
    // at(0.5, 0.25) is (10, 3).
    const auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    const auto rect = [&](qreal x0, qreal y0, qreal x1, qreal y1) { return QRectF(at(x0, y0), at(x1, y1)); };
    const auto tick = [&] {
        p.drawLine(at(0.3, 0.52), at(0.44, 0.66));
        p.drawLine(at(0.44, 0.66), at(0.7, 0.36));
    };
    if (symbol == QLatin1String("chevron.backward")) {
        p.drawLine(at(0.62, 0.18), at(0.32, 0.5));
        p.drawLine(at(0.32, 0.5), at(0.62, 0.82));
    } else if (symbol == QLatin1String("xmark")) {
        p.drawLine(at(0.24, 0.24), at(0.76, 0.76));
        p.drawLine(at(0.76, 0.24), at(0.24, 0.76));
    } else if (symbol == QLatin1String("gearshape")) {
        // Eight teeth, 45 degrees apart, run from radius 0.3 to 0.42, just outside the ring of
        // radius 0.28 drawn after them. For i = 2 the tooth goes from (0.5, 0.8) to (0.5, 0.92).
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(at(0.5 + 0.3 * std::cos(a), 0.5 + 0.3 * std::sin(a)),
                       at(0.5 + 0.42 * std::cos(a), 0.5 + 0.42 * std::sin(a)));
        }
        p.drawEllipse(rect(0.22, 0.22, 0.78, 0.78));
        p.drawEllipse(rect(0.4, 0.4, 0.6, 0.6));
    } else if (symbol == QLatin1String("doc.on.doc")) {
        p.drawRoundedRect(rect(0.32, 0.1, 0.84, 0.72), s * 0.08, s * 0.08);
        p.drawPolyline(QList<QPointF>{at(0.2, 0.28), at(0.16, 0.28), at(0.16, 0.9), at(0.66, 0.9), at(0.66, 0.84)});
    } else if (symbol == QLatin1String("checkmark")) {
        p.drawLine(at(0.18, 0.52), at(0.4, 0.74));
        p.drawLine(at(0.4, 0.74), at(0.82, 0.26));
    } else if (symbol == QLatin1String("pencil")) {
        p.drawPolygon(QList<QPointF>{at(0.2, 0.8), at(0.24, 0.62), at(0.66, 0.2), at(0.8, 0.34), at(0.38, 0.76)});
        p.drawLine(at(0.58, 0.28), at(0.72, 0.42));
    } else if (symbol == QLatin1String("square")) {
        p.drawRoundedRect(rect(0.12, 0.12, 0.88, 0.88), s * 0.16, s * 0.16);
    } else if (symbol == QLatin1String("checkmark.square.fill")) {
        p.setBrush(tint);
        p.drawRoundedRect(rect(0.12, 0.12, 0.88, 0.88), s * 0.16, s * 0.16);
        // The shape is already filled with the tint, so the tick needs another colour to show up
        // on it. The circle variant below does the same.
        p.setPen(QPen(Brand::bgTop(), std::max<qreal>(1.4, s / 9), Qt::SolidLine, Qt::RoundCap));
        tick();
    } else if (symbol == QLatin1String("checkmark.circle.fill")) {
        p.setBrush(tint);
        p.drawEllipse(rect(0.08, 0.08, 0.92, 0.92));
        p.setPen(QPen(Brand::bgTop(), std::max<qreal>(1.4, s / 9), Qt::SolidLine, Qt::RoundCap));
        tick();
    } else if (symbol == QLatin1String("person.crop.circle")) {
        p.drawEllipse(rect(0.08, 0.08, 0.92, 0.92));
        p.drawEllipse(rect(0.36, 0.24, 0.64, 0.52));
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This one spans 20 to 160 degrees, the upper part of the ellipse, which makes the
        // shoulders.
        p.drawArc(rect(0.24, 0.56, 0.76, 1.0), 20 * 16, 140 * 16);
    } else if (symbol == QLatin1String("hourglass")) {
        p.drawLine(at(0.24, 0.1), at(0.76, 0.1));
        p.drawLine(at(0.24, 0.9), at(0.76, 0.9));
        p.drawPolyline(QList<QPointF>{at(0.3, 0.1), at(0.7, 0.9)});
        p.drawPolyline(QList<QPointF>{at(0.7, 0.1), at(0.3, 0.9)});
    } else if (symbol == QLatin1String("rectangle.stack")) {
        p.drawRoundedRect(rect(0.12, 0.36, 0.88, 0.88), s * 0.08, s * 0.08);
        p.drawLine(at(0.2, 0.24), at(0.8, 0.24));
        p.drawLine(at(0.28, 0.12), at(0.72, 0.12));
    } else if (symbol == QLatin1String("wifi.slash") || symbol == QLatin1String("wifi")) {
        // Three arcs share the centre (0.5, 0.78), each covering the quarter from 45 to 135
        // degrees above the dot. Both names draw them; the slash is added on top for one.
        for (qreal k : {0.42, 0.28, 0.14}) p.drawArc(rect(0.5 - k, 0.78 - k, 0.5 + k, 0.78 + k), 45 * 16, 90 * 16);
        p.drawPoint(at(0.5, 0.78));
        if (symbol == QLatin1String("wifi.slash")) p.drawLine(at(0.14, 0.14), at(0.86, 0.86));
    } else if (symbol == QLatin1String("text.cursor")) {
        p.drawLine(at(0.5, 0.14), at(0.5, 0.86));
        p.drawLine(at(0.36, 0.14), at(0.64, 0.14));
        p.drawLine(at(0.36, 0.86), at(0.64, 0.86));
    } else if (symbol == QLatin1String("exclamationmark.triangle")) {
        p.drawPolygon(QList<QPointF>{at(0.5, 0.1), at(0.92, 0.86), at(0.08, 0.86)});
        p.drawLine(at(0.5, 0.36), at(0.5, 0.6));
        p.drawPoint(at(0.5, 0.73));
    }
    p.restore();
}

// `size` is in logical pixels: 24 at a ratio of 2 allocates 48 by 48 pixels, yet the painter still
// works in coordinates from 0 to 24 because the ratio is set before it opens.
QPixmap textActionSymbol(const QString &symbol, const QColor &tint, int size, qreal dpr) {
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's contents are undefined, so it has to be cleared before strokes are laid over
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintTextActionSymbol(p, QRectF(0, 0, size, size), symbol, tint);
    return pixmap;
}

// A code outside the table, such as "failed", falls back to the warning triangle, so a new code
// needs no entry to be shown.
QString failureSymbol(const QString &code) {
    static const QHash<QString, QString> symbols{
        {QStringLiteral("signedOut"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("quota"), QStringLiteral("hourglass")},
        {QStringLiteral("noBoxes"), QStringLiteral("rectangle.stack")},
        {QStringLiteral("offline"), QStringLiteral("wifi.slash")},
        {QStringLiteral("empty"), QStringLiteral("text.cursor")},
        {QStringLiteral("tooLong"), QStringLiteral("text.cursor")},
    };
    return symbols.value(code, QStringLiteral("exclamationmark.triangle"));
}

QString sourcePreview(const QString &source) {
    QString text = source;
    // One character replaces one character, so the length tested next is that of the source.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.size() <= kPreviewChars) return text;
    // Never inside an emoji or a surrogate pair: back to the grapheme boundary.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // If a two-unit emoji sits at indexes 139 and 140, position 140 is inside it; the finder steps
    // back to 139 and the preview is 139 units plus the ellipsis.
    finder.setPosition(kPreviewChars);
    if (!finder.isAtBoundary()) finder.toPreviousBoundary();
    // The finder reports -1 when it has no boundary to stand on, and left() with a negative count
    // would return the whole text, hence the floor at 0.
    return text.left(std::max<qsizetype>(0, finder.position())) + QStringLiteral("…");
}

// Keeps its own symbol, tint and size because paintEvent() below draws from these fields.
TextActionButton::TextActionButton(const QString &symbol, const QString &help, QColor tint, qreal size,
                                   std::function<void()> action, QWidget *parent)
    : PanelIconButton(symbol, help, tint, size, std::move(action), parent), _symbol(symbol), _tint(tint), _size(size) {}

void TextActionButton::setSymbol(const QString &symbol, const QColor &tint) {
    if (_symbol == symbol && _tint == tint) return;
    _symbol = symbol;
    _tint = tint;
    update();
}

// Does not call the base class, so the symbol is all that is drawn. A checked state is therefore
// invisible unless the owner also swaps the symbol, as DraftRow::refresh() does.
void TextActionButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRectF box(rect());
    paintTextActionSymbol(p, QRectF(box.center().x() - _size / 2, box.center().y() - _size / 2, _size, _size), _symbol,
                          _tint);
}

LinesLabel::LinesLabel(int maxLines, QWidget *parent) : QWidget(parent), _color(Brand::text()), _maxLines(maxLines) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a layout ask heightForWidth() for the real height; without it the height from
    // sizeHint(), worked out for a width of 200, would be used at every width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LinesLabel::setText(const QString &text) {
    if (_text == text) return;
    _text = text;
    // The text is painted by hand, so assistive technology can read it only through the accessible
    // name.
    setAccessibleName(text);
    // Another text may wrap onto another number of lines, so the layout has to ask for the height
    // again; update() alone would repaint in the old space.
    updateGeometry();
    update();
}

void LinesLabel::setColor(const QColor &color) {
    _color = color;
    update();
}

// Breaks the text line by line at `width` until one line short of the limit, then puts all that
// remains on the last one. With a limit of 3 and text that wraps onto five lines, the third entry
// holds lines three to five, elided; if it wraps onto exactly three, the third fits and stays
// whole. Empty text or a width of zero or less gives an empty list.
QStringList LinesLabel::lines(int width) const {
    QStringList out;
    if (_text.isEmpty() || width <= 0) return out;
    QTextLayout layout(_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line's extent is settled here, so this must come before textLength() is read and
        // before the next createLine().
        line.setLineWidth(width);
        if (out.size() == _maxLines - 1) {
            // The last line shown takes the rest of the text, elided.
            const QString rest = _text.mid(line.textStart()).simplified();
            out << fontMetrics().elidedText(rest, Qt::ElideRight, width);
            break;
        }
        out << _text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

// Counts the same lines() that paintEvent() draws, so the space reserved and the text shown agree.
// Empty text still takes one line: with a spacing of 16, no lines give 16 and two give 32.
int LinesLabel::heightForWidth(int width) const {
    return int(std::max<qsizetype>(1, lines(width).size())) * fontMetrics().lineSpacing();
}

QSize LinesLabel::sizeHint() const {
    return {200, heightForWidth(200)};
}

// One line is the least it accepts, so a cramped layout may squeeze it below its wanted height.
QSize LinesLabel::minimumSizeHint() const {
    return {20, fontMetrics().lineSpacing()};
}

void LinesLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(_color);
    const int step = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString &line : lines(width())) {
        // AlignLeading follows the layout direction, so right-to-left text starts at the right
        // edge.
        p.drawText(QRect(0, y, width(), step), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += step;
    }
}

// `write` runs on each change of the text made in the editor, but not for text set through show(),
// which blocks the signal.
SideEditor::SideEditor(const QString &title, int height, std::function<void(const QString &)> write, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _title = plainLabel(this, Brand::dim(), 11, false);
    column->addWidget(_title);
    _editor = new QPlainTextEdit(this);
    _editor->setFixedHeight(height);
    _editor->setFont(panelFont(13));
    // Tab moves on to the next field instead of typing a tab character.
    _editor->setTabChangesFocus(true);
    _editor->document()->setDocumentMargin(2);
    _editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; }")
            .arg(Brand::css(Brand::tile()), Brand::css(Brand::text()), Brand::css(Brand::windowStroke())));
    column->addWidget(_editor);
    connect(_editor, &QPlainTextEdit::textChanged, this,
            [this, write = std::move(write)] { write(_editor->toPlainText()); });
    show(title, {});
}

// Fills the title and the text; despite the name it does not touch visibility, and it hides
// QWidget::show() for callers holding a SideEditor.
void SideEditor::show(const QString &title, const QString &text) {
    setLabelText(_title, title);
    _editor->setAccessibleName(title);
    if (_editor->toPlainText() != text) {
        // setPlainText() emits textChanged, which would send the model's own text straight back to
        // it as if the user had typed it.
        const QSignalBlocker quiet(_editor);
        _editor->setPlainText(text);
    }
}

SaveError::SaveError(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _text = plainLabel(this, red(), 11);
    _text->setObjectName(QStringLiteral("textActionsSaveError"));
    column->addWidget(_text);
    setVisible(false);
}

// Whether a value is present decides, not whether it is empty: nullopt hides the widget, while an
// empty string leaves it visible.
void SaveError::show(const std::optional<QString> &error) {
    setLabelText(_text, error.value_or(QString()));
    // No reserved line when there is no error.
    setVisible(error.has_value());
}

CardEditor::CardEditor(TextActionsModel &model, QWidget *parent) : TextActionsPart(model, parent) {
    setObjectName(QStringLiteral("textActionsCardEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _front = new SideEditor(
        {}, 60, [this](const QString &v) { _model.setFront(v); }, this);
    _front->setObjectName(QStringLiteral("textActionsFront"));
    _back = new SideEditor(
        {}, 110, [this](const QString &v) { _model.setBack(v); }, this);
    _back->setObjectName(QStringLiteral("textActionsBack"));
    _error = new SaveError(this);
    column->addWidget(_front);
    column->addWidget(_back);
    column->addWidget(_error);
    // Has to come last, as it uses all three children. Called from the constructor, it resolves to
    // this class's own refresh(). The other parts end the same way.
    refresh();
}

// Text just typed has already reached the model through the setters, so it compares equal here and
// the editor is left untouched.
void CardEditor::refresh() {
    _front->show(_model.label(QStringLiteral("taFront")), _model.front());
    _back->show(_model.label(QStringLiteral("taBack")), _model.back());
    _error->show(_model.saveError());
}

// Holds the draft's id rather than a pointer to it, and looks the draft up at each refresh, so
// changes to the model's list cannot leave the row with a stale pointer.
DraftRow::DraftRow(TextActionsModel &model, int id, QWidget *parent) : QWidget(parent), _model(model), _id(id) {
    setObjectName(QStringLiteral("textActionsDraftRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _check = new TextActionButton(
        QStringLiteral("square"), {}, Brand::dim(), 14, [this] { _model.toggle(_id); }, this);
    _check->setObjectName(QStringLiteral("textActionsDraftCheck"));
    _check->setCheckable(true);
    row->addWidget(_check, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _front = new LinesLabel(3, this);
    _front->setObjectName(QStringLiteral("textActionsDraftFront"));
    _front->setFont(panelFont(13, QFont::Medium));
    _back = new LinesLabel(3, this);
    _back->setObjectName(QStringLiteral("textActionsDraftBack"));
    _back->setFont(panelFont(12));
    _back->setColor(Brand::dim());
    texts->addWidget(_front);
    texts->addWidget(_back);
    row->addLayout(texts, 1);
    _edit = new TextActionButton(
        QStringLiteral("pencil"), {}, Brand::dim(), 13, [this] { _model.setEditingId(_id); }, this);
    _edit->setObjectName(QStringLiteral("textActionsDraftEdit"));
    row->addWidget(_edit, 0, Qt::AlignTop);
    // Must be installed before the first refresh(), which casts and uses the effect without a null
    // check. The widget owns it.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    refresh();
}

void DraftRow::refresh() {
    const TextActionsModel::Draft *draft = nullptr;
    for (const TextActionsModel::Draft &d : _model.drafts())
        if (d.id == _id) draft = &d;
    // When the draft is gone the row keeps what it last showed; CardsList::refresh() is what
    // removes it.
    if (!draft) return;
    _check->setSymbol(draft->selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                      draft->selected ? Brand::blue() : Brand::dim());
    {
        // The button shows the model; it does not flip itself.
        const QSignalBlocker quiet(_check);
        _check->setChecked(draft->selected);
    }
    _check->setAccessibleName(draft->front);
    _front->setText(draft->front);
    _back->setText(draft->back);
    const QString edit = _model.label(QStringLiteral("taEdit"));
    _edit->setToolTip(edit);
    _edit->setAccessibleName(edit);
    // An unselected draft stays readable but fades to 60 percent, texts and buttons alike, since
    // the effect covers the whole row.
    static_cast<QGraphicsOpacityEffect *>(graphicsEffect())->setOpacity(draft->selected ? 1.0 : 0.6);
}

DraftEditor::DraftEditor(TextActionsModel &model, int id, QWidget *parent) : QWidget(parent), _model(model), _id(id) {
    setObjectName(QStringLiteral("textActionsDraftEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    _front = new SideEditor(
        {}, 50, [this](const QString &v) { _model.setDraftField(_id, true, v); }, this);
    _front->setObjectName(QStringLiteral("textActionsDraftFrontEditor"));
    _back = new SideEditor(
        {}, 80, [this](const QString &v) { _model.setDraftField(_id, false, v); }, this);
    _back->setObjectName(QStringLiteral("textActionsDraftBackEditor"));
    column->addWidget(_front);
    column->addWidget(_back);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *done = new QPushButton(this);
    done->setObjectName(QStringLiteral("textActionsDraftDone"));
    // Pressing the button does not take the keyboard focus from the editor.
    done->setFocusPolicy(Qt::NoFocus);
    // Clears the editing id in the model; the next CardsList::refresh() then swaps this editor for
    // a row.
    connect(done, &QPushButton::clicked, this, [this] { _model.setEditingId(std::nullopt); });
    _done = done;
    row->addWidget(done);
    column->addLayout(row);
    refresh();
}

void DraftEditor::refresh() {
    _front->show(_model.label(QStringLiteral("taFront")), _model.draftField(_id, true));
    _back->show(_model.label(QStringLiteral("taBack")), _model.draftField(_id, false));
    _done->setText(_model.label(QStringLiteral("done")));
}

// Paints the rounded tile behind the fields; the column's margins of 8 keep the children clear of
// its corners.
void DraftEditor::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Brand::tile());
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

CardsList::CardsList(TextActionsModel &model, QWidget *parent) : TextActionsPart(model, parent) {
    setObjectName(QStringLiteral("textActionsCardsList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _all = new QCheckBox(this);
    _all->setObjectName(QStringLiteral("textActionsSelectAll"));
    _all->setFocusPolicy(Qt::NoFocus);
    // clicked, unlike toggled, is not emitted by setChecked(), so a refresh cannot select or clear
    // every draft.
    connect(_all, &QCheckBox::clicked, this, [this](bool on) { _model.setAllSelected(on); });
    column->addWidget(_all);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Brand::css(Brand::hairline())));
    column->addWidget(rule);
    // A layout of its own for the drafts, so an index in it equals the draft's index in the model;
    // the checkbox, rule and error line stay outside.
    _rows = new QVBoxLayout;
    _rows->setSpacing(8);
    column->addLayout(_rows);
    _error = new SaveError(this);
    column->addWidget(_error);
    refresh();
}

// Matches the existing widgets to the model's drafts by id, then removes, creates and reorders
// only where they differ. If draft 2 of 1, 2, 3 starts being edited, 1 and 3 are refreshed in
// place, the row for 2 is dropped and an editor takes its position.
void CardsList::refresh() {
    _all->setText(_model.label(QStringLiteral("taSelectAll")));
    {
        const QSignalBlocker quiet(_all);
        _all->setChecked(_model.allSelected());
    }
    // Rows by id: a row is rebuilt only when it switches between row and
    // editor, so typing in an editor is never interrupted.
    QHash<int, QWidget *> keep;
    QHash<int, bool> editing;
    QList<QWidget *> order;
    for (const TextActionsModel::Draft &d : _model.drafts()) {
        const bool edits = _model.editingId() == d.id;
        // Taking the entry out means that what is left in _byId after the loop belongs to drafts
        // that no longer exist. It relies on ids being unique: a repeated id would find nothing
        // here and get a second widget.
        QWidget *w = _byId.take(d.id);
        // _editing records which of the two classes the stored widget is. Once this test has
        // passed, the static_casts below match the real type, so both hashes must be kept in step.
        if (w && _editing.value(d.id) != edits) {
            drop(w);
            w = nullptr;
        }
        if (!w) {
            if (edits)
                w = new DraftEditor(_model, d.id, this);
            else
                w = new DraftRow(_model, d.id, this);
        } else if (edits) {
            static_cast<DraftEditor *>(w)->refresh();
        } else {
            static_cast<DraftRow *>(w)->refresh();
        }
        keep.insert(d.id, w);
        editing.insert(d.id, edits);
        order << w;
    }
    for (QWidget *gone : std::as_const(_byId)) drop(gone);
    _byId = keep;
    _editing = editing;
    // Positions before i are already right, so only misplaced widgets move. With A and C in the
    // layout and a new B wanted between them, B has index -1 and is inserted at 1; C is then found
    // at 2 and left alone, which keeps focus in an open editor.
    for (int i = 0; i < order.size(); ++i)
        if (_rows->indexOf(order[i]) != i) {
            _rows->removeWidget(order[i]);
            _rows->insertWidget(i, order[i]);
        }
    _error->show(_model.saveError());
}

TextResult::TextResult(TextActionsModel &model, QWidget *parent) : TextActionsPart(model, parent) {
    setObjectName(QStringLiteral("textActionsTextResult"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _text = plainLabel(this, Brand::text(), 13);
    _text->setObjectName(QStringLiteral("textActionsResult"));
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(_text);
    // Caption and example share one container, so a single setVisible() removes both and the
    // spacing around them.
    _exampleBlock = new QWidget(this);
    auto *example = new QVBoxLayout(_exampleBlock);
    example->setContentsMargins(0, 0, 0, 0);
    example->setSpacing(4);
    _exampleCaption = plainLabel(_exampleBlock, Brand::dim(), 11, false);
    _example = plainLabel(_exampleBlock, Brand::text(), 13);
    _example->setObjectName(QStringLiteral("textActionsExample"));
    // Copied from the label so that the italic keeps the face and size set by plainLabel().
    QFont italic = _example->font();
    italic.setItalic(true);
    _example->setFont(italic);
    _example->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    example->addWidget(_exampleCaption);
    example->addWidget(_example);
    column->addWidget(_exampleBlock);
    refresh();
}

void TextResult::refresh() {
    setLabelText(_text, _model.resultText());
    setLabelText(_exampleCaption, _model.label(QStringLiteral("taExample")));
    setLabelText(_example, _model.example());
    _exampleBlock->setVisible(!_model.example().isEmpty());
}

LoadingView::LoadingView(TextActionsModel &model, QWidget *parent) : TextActionsPart(model, parent) {
    setObjectName(QStringLiteral("textActionsLoading"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *spinner = new QProgressBar(this);
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(36, 6);
    row->addWidget(spinner);
    _working = plainLabel(this, Brand::dim(), 13, false);
    row->addWidget(_working, 1);
    column->addLayout(row);
    _preview = new LinesLabel(3, this);
    _preview->setObjectName(QStringLiteral("textActionsPreview"));
    _preview->setFont(panelFont(12));
    _preview->setColor(Brand::dim());
    column->addWidget(_preview);
    refresh();
}

void LoadingView::refresh() {
    setLabelText(_working, _model.label(QStringLiteral("taWorking")));
    // The text is cut twice: here to the preview length, then by the label to three lines at its
    // actual width.
    _preview->setText(sourcePreview(_model.sourceText()));
    _preview->setVisible(!_model.sourceText().isEmpty());
}

FailureView::FailureView(TextActionsModel &model, QWidget *parent) : TextActionsPart(model, parent) {
    setObjectName(QStringLiteral("textActionsFailure"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(10);
    _symbol = new QLabel(this);
    _symbol->setObjectName(QStringLiteral("textActionsFailureSymbol"));
    _symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(_symbol);
    _title = plainLabel(this, Brand::text(), 14);
    _title->setObjectName(QStringLiteral("textActionsFailureTitle"));
    _title->setFont(panelFont(14, QFont::DemiBold));
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    _message = plainLabel(this, Brand::dim(), 13);
    _message->setObjectName(QStringLiteral("textActionsFailureMessage"));
    _message->setAlignment(Qt::AlignCenter);
    column->addWidget(_message);
    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("textActionsFailureButton"));
    button->setFocusPolicy(Qt::NoFocus);
    // One button serves both actions, and the key is read at the time of the click, so it follows
    // the latest refresh. An empty key never gets here through a click because refresh() hides the
    // button then.
    connect(button, &QPushButton::clicked, this, [this] {
        if (_buttonKey == QLatin1String("taRetry"))
            _model.onRetry();
        else
            _model.onOpenApp(std::nullopt);
    });
    _button = button;
    column->addWidget(button, 0, Qt::AlignCenter);
    refresh();
}

void FailureView::refresh() {
    const QString &code = _model.failureCode();
    const QString symbol = failureSymbol(code);
    // Keeps the symbol's name on the label, as it cannot be read back from the pixmap.
    _symbol->setProperty("symbol", symbol);
    // Rendered for the widget's pixel ratio at this moment; after a move to a screen with another
    // ratio it takes a new refresh to match.
    _symbol->setPixmap(textActionSymbol(symbol, Brand::dim(), 24, devicePixelRatioF()));
    const QString title = _model.failureTitle().value_or(QString());
    setLabelText(_title, title);
    _title->setVisible(!title.isEmpty());
    setLabelText(_message, _model.failureMessage());
    // The key is both the button's label and the choice of its action. "offline" gives "taRetry"
    // and so onRetry(), "noBoxes" gives "openApp", and a code such as "quota" or "tooLong" clears
    // the key and leaves no button.
    if (code == QLatin1String("signedOut") || code == QLatin1String("noBoxes"))
        _buttonKey = QStringLiteral("openApp");
    else if (code == QLatin1String("failed") || code == QLatin1String("offline"))
        _buttonKey = QStringLiteral("taRetry");
    else
        _buttonKey.clear();
    _button->setVisible(!_buttonKey.isEmpty());
    if (!_buttonKey.isEmpty()) _button->setText(_model.label(_buttonKey));
}

SavedView::SavedView(TextActionsModel &model, QWidget *parent) : TextActionsPart(model, parent) {
    setObjectName(QStringLiteral("textActionsSaved"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    auto *mark = new QLabel(this);
    // Drawn once, since it does not depend on the model. The fixed ratio of 2 gives 36 by 36
    // pixels for a mark 18 wide, whatever the screen.
    mark->setPixmap(textActionSymbol(QStringLiteral("checkmark.circle.fill"), Brand::blue(), 18, 2.0));
    row->addWidget(mark, 0, Qt::AlignTop);
    _message = plainLabel(this, Brand::text(), 13);
    _message->setObjectName(QStringLiteral("textActionsSavedMessage"));
    row->addWidget(_message, 1);
    refresh();
}

void SavedView::refresh() {
    setLabelText(_message, _model.savedMessage());
}

}  // namespace quillory::runner
