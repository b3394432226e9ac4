/*
 * Turns the card counts held as JSON into wedges for a child RingChart, and adds the themed look,
 * the press highlight and a short-lived tooltip. New counts, theme, digits and touches are stored
 * in fields first; rebuild() then derives the chart's sections, hole and centre disc from them.
 * The chart knows a wedge by its position among the non-empty sections, so _generateSections and
 * _getSectionKeyByIndex have to skip empty ones by the same rule. The intro moves the chart's
 * start angle and leaves the sections alone.
 */
#include "features/decks/ui/pie_chart_painter.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

#include "features/decks/ui/deck_sheet_parts.h"
#include "features/decks/ui/time_till_test.h"
#include "l10n/texts/decks_texts.h"
#include "ui/animation_controller.h"
#include "ui/overlay_host.h"
#include "utils/clock.h"

namespace quillory {

namespace pie_chart {

// The order here is the order of the wedges round the ring. kColours is read at the same position,
// so the two arrays must stay aligned.
const char *const kKeys[6] = {"section_one", "section_2", "section_3", "section_4", "section_5", "section_6"};
const QRgb kColours[6] = {0x80FFFFFF, 0x80E0E0E0, 0x80BDBDBD, 0x809E9E9E, 0x80757575, 0x80616161};

// A missing key, a non-numeric value or JSON that is not an object counts as 0, which drops that
// section from the ring.
double countOf(const nlohmann::ordered_json &sections, const char *key) {
    if (!sections.is_object()) return 0;
    const auto it = sections.find(key);
    if (it == sections.end() || !it->is_number()) return 0;
    return it->get<double>();
}

}  // namespace pie_chart

PieChartPainter::PieChartPainter(Clock &clock, Json sections, QString themeMode, bool isFantasyTheme, bool isAnimeTheme,
                                 qreal size, QWidget *parent)
    : QWidget(parent),
      _clock(clock),
      _sections(std::move(sections)),
      _themeMode(std::move(themeMode)),
      _fantasy(isFantasyTheme),
      _anime(isAnimeTheme),
      _size(size),
      _margin(std::ceil(size * 0.05) + 14) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Room for the widest ring: at size 200 the margin is 10 + 14 = 24 and the side 248, so 124
    // from centre to edge. A pressed fantasy section reaches 41 (hole) + 70 + 10 = 121.
    const int side = int(std::ceil(_size + 2 * _margin));
    setFixedSize(side, side);
    // Must exist before rebuild() and the intro's handler use it. It covers the whole widget, so
    // its centre is also centre() and the ring lines up with the backdrop disc.
    _chart = new RingChart(this);
    _chart->setGeometry(rect());
    _chart->setTouchCallback([this](RingChart::Touch t, std::optional<int> s) { onTouch(t, s); });
    _intro = new AnimationController(kIntroMs, this);
    connect(_intro, &AnimationController::valueChanged, this, [this] {
        // Progress 0 gives -90 (12 o'clock) and progress 1 gives 270, the same direction one full
        // turn later.
        _chart->setStartAngle(Curves::easeInOutCubic().valueForProgress(_intro->value()) * 360.0 - 90.0);
    });
    rebuild();
    _chart->setStartAngle(-90);
    _intro->forward();
}

void PieChartPainter::setSections(Json sections) {
    _sections = std::move(sections);
    rebuild();
}

void PieChartPainter::setTheme(QString themeMode, bool isFantasyTheme, bool isAnimeTheme) {
    _themeMode = std::move(themeMode);
    _fantasy = isFantasyTheme;
    _anime = isAnimeTheme;
    rebuild();
    // rebuild() refreshes the chart child; the gradient disc is painted by this widget and needs
    // its own repaint.
    update();
}

QPointF PieChartPainter::centre() const {
    // QRect::center() would round to whole pixels: for a side of 248 it gives 123, where QRectF
    // gives 124.
    return QRectF(rect()).center();
}

void PieChartPainter::setPersianDigits(bool on) {
    if (on == _persianDigits) return;
    _persianDigits = on;
    rebuild();
}

// Counts of 1, 0 and 24 yield two wedges: the first has a 4% share and gets a marker, the other is
// titled "96%". Titles are rounded one by one, so three equal counts read 33% each and do not add
// up to 100.
QList<RingChart::Section> PieChartPainter::_generateSections() const {
    double total = 0;
    for (const char *key : pie_chart::kKeys) total += pie_chart::countOf(_sections, key);
    const qreal thickness = _size * 0.35;
    QList<RingChart::Section> out;
    for (int pos = 0; pos < 6; ++pos) {
        const double count = pie_chart::countOf(_sections, pie_chart::kKeys[pos]);
        if (count <= 0) continue;
        // out.size() is the index this wedge is about to get in the chart, which is what a touch
        // reports; pos would be off after a skipped section.
        const bool pressed = _touchedIndex && *_touchedIndex == out.size();
        RingChart::Section s;
        s.value = count;
        s.color = QColor::fromRgba(pie_chart::kColours[pos]);
        s.thickness = pressed ? thickness + 10 : thickness;
        const double share = count / total * 100;
        if (share >= 5) {
            s.title = QString::number(std::round(share), 'f', 0) + QLatin1Char('%');
            if (_persianDigits) s.title = _toPersianNumbers(s.title);
        } else {
            s.marker = true;
            s.markerAt = 0.98;
        }
        QFont f =
            quillory::font(pressed ? 18 : 16, _fantasy ? QFont::Bold : QFont::Light, QStringLiteral("LexendDeca"));
        s.titleFont = f;
        s.titleColor = _anime     ? QColor::fromRgba(0xFF424242)
                       : _fantasy ? QColor(Qt::black)
                                  : QColor::fromRgba(0xE6FFFFFF);
        out << s;
    }
    return out;
}

QPair<QColor, QColor> PieChartPainter::_getGradientColors(const QString &themeMode) {
    if (themeMode == QLatin1String("purple")) return {QColor::fromRgba(0xFFB31ACC), QColor::fromRgba(0xFFCC2644)};
    if (themeMode == QLatin1String("green")) return {QColor::fromRgba(0xFF1A9E9E), QColor::fromRgba(0xFF389E7A)};
    if (themeMode == QLatin1String("yellow")) return {QColor::fromRgba(0xFFFF8C00), QColor::fromRgba(0xFFFFD700)};
    return {QColor::fromRgba(0xFF1A53CC), QColor::fromRgba(0xFF4285F4)};
}

QString PieChartPainter::_getSectionTitle(const QString &key) {
    const DecksTexts &l = deckTexts();
    if (key == QLatin1String("section_one")) return l.manageSectionStartingOut();
    if (key == QLatin1String("section_2")) return l.chartAfterFirstTest();
    if (key == QLatin1String("section_3")) return l.manageSectionGettingBetter();
    if (key == QLatin1String("section_4")) return l.chartAlmostThere();
    if (key == QLatin1String("section_5")) return l.manageSectionMastered();
    if (key == QLatin1String("section_6")) return l.chartLongTermMemory();
    return {};
}

// Maps a chart index back to its key by walking kKeys past the empty sections. With section_one 4,
// section_2 0 and section_3 7, index 1 is section_3. An index beyond the last wedge gives an empty
// key.
QString PieChartPainter::_getSectionKeyByIndex(int index) const {
    int seen = 0;
    for (const char *key : pie_chart::kKeys) {
        if (pie_chart::countOf(_sections, key) <= 0) continue;
        if (seen == index) return QLatin1String(key);
        ++seen;
    }
    return {};
}

void PieChartPainter::rebuild() {
    _chart->setSections(_generateSections());
    // The anime theme has no hole, so its ring is a full pie. Anime is tested before fantasy here
    // and for the title colour, so it wins if both flags are set.
    _chart->setHoleRadius(_anime ? 0 : _fantasy ? _size * 0.205 : _size * 0.175);
    _chart->setCentreDisc(QColor::fromRgba(0xFF1F1B33), isDefaultVariant() ? 70 : 0);
}

// A press outside the wedges arrives without a section: it clears the highlight and shows no
// tooltip. Touches other than the two press kinds, a move included, end the highlight but leave
// the tooltip to its timer.
void PieChartPainter::onTouch(RingChart::Touch touch, std::optional<int> section) {
    if (touch == RingChart::Touch::TapDown || touch == RingChart::Touch::LongPressStart) {
        _touchedIndex = section;
        rebuild();
        if (section && *section >= 0) _showTooltip(*section);
        return;
    }
    // -1 matches no wedge, as indices start at 0.
    _touchedIndex = -1;
    rebuild();
}

OverlayEntry *PieChartPainter::_showTooltip(int index) {
    OverlayHost *host = OverlayHost::of(this);
    if (!host || !host->host()) return nullptr;
    const QString key = _getSectionKeyByIndex(index);
    QString count = QStringLiteral("0");
    if (_sections.is_object()) {
        const auto it = _sections.find(key.toStdString());
        if (it != _sections.end())
            count =
                it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    }
    const QString text = _getSectionTitle(key) + QStringLiteral(" (") + count + QStringLiteral(" cards)");

    auto *box = new QLabel(text, host->host());
    box->setObjectName(QStringLiteral("chartTooltip"));
    box->setTextFormat(Qt::PlainText);
    QFont f = quillory::font(14, QFont::Light, QStringLiteral("LexendDeca"));
    box->setFont(f);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(18, 18, 18, 230); color: white;"
                       " border-radius: 8px; padding: 8px 12px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(box);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 80));
    box->setGraphicsEffect(shadow);
    box->adjustSize();
    // Goes through global coordinates because the label's parent is the overlay host, not this
    // widget. The corner lands 80 left of and 40 above the chart's centre.
    const QPoint topLeft = host->host()->mapFromGlobal(mapToGlobal(centre().toPoint()) - QPoint(80, 40));
    box->move(topLeft);
    OverlayEntry *entry = host->insertFloating(box, OverlayHost::ToastLayer);
    box->show();
    box->raise();
    // The entry may be gone before the timer fires, and the QPointer then reads null. The callback
    // captures this pointer and not the widget, so it can still run after the chart is destroyed.
    QPointer<OverlayEntry> held(entry);
    _tooltips << held;
    // Each press's tooltip goes after its own second, chart or no chart.
    _clock.callLater(kTooltipMs, [held] {
        if (held) held->close();
    });
    return entry;
}

QStringList PieChartPainter::tooltipTexts() const {
    QStringList out;
    // Presses append to the list, so its order is oldest first; entries that were closed or
    // deleted are passed over.
    for (const QPointer<OverlayEntry> &e : _tooltips)
        if (e && e->isOpen())
            if (auto *label = qobject_cast<QLabel *>(e->content())) out << label->text();
    return out;
}

void PieChartPainter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = centre();
    // A parent paints before its children, so this disc lies under the ring and shows through the
    // half-transparent wedges.
    if (isDefaultVariant()) {
        const qreal d = std::min<qreal>(_size, 300);
        const QRectF disc(c.x() - d / 2, c.y() - d / 2, d, d);
        const auto [top, bottom] = _getGradientColors(_themeMode);
        QLinearGradient g(disc.topLeft(), disc.bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(disc);
    }
}

}  // namespace quillory
