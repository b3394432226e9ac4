/*
 * Shows the AI card rows and, below them, how much of the AI allowance is used. fetchAIUsageData()
 * loads the usage reply, keeps its `data` object in _data and clears _loading; rebuildUsage() then
 * discards the usage widgets and makes new ones from _data. A language or theme change rebuilds in
 * the same way without a request. The ai_usage functions turn the JSON into windows, counts and
 * percentages, with defaults for missing fields. The cards keep their own copies of the figures
 * and paint themselves, choosing left and right from the language.
 */
#include "features/settings/ui/ai.settings.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "config/look.h"
#include "core/core.h"
#include "features/settings/ui/ai_card_settings_rows.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace ai_usage {

namespace {

// A missing key, a null or a number sent as text gives the fallback; without the type test
// get<double>() would throw on a text.
double numberOf(const Json &object, const char *key, double fallback = 0) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// No limit and a limit of 0 are different things: without a numeric limit windowsOf() hides the
// window, while 0 shows it as used up.
std::optional<double> limitOf(const Json &object) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find("limit");
    if (it == object.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// An entry that is not a number becomes 0 instead of being dropped, so the values after it keep
// their place in time.
QList<double> seriesOf(const Json &object, const char *key) {
    QList<double> out;
    if (!object.is_object()) return out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return out;
    for (const auto &v : *it) out << (v.is_number() ? v.get<double>() : 0.0);
    return out;
}

// Gives a shared null value when the key is absent, so callers can pass the result on without a
// test. Otherwise the reference points into `object` and is valid only as long as that is.
const Json &member(const Json &object, const char *key) {
    static const Json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

}  // namespace

QList<Window> windowsOf(const Json &allowance, const SettingsTexts &texts) {
    // One series serves two windows: the 30-day one shows it whole, the 7-day one its last seven
    // entries. With 30 counts, mid(23) gives the entries 23 to 29; with seven or fewer the whole
    // list is taken.
    const QList<double> daily = seriesOf(allowance, "dailyCounts");
    const Json &weekly = member(allowance, "weekly");
    const Json &monthly = member(allowance, "monthly");
    const QList<Window> all = {
        {texts.aiUsageLast24Hours(), numberOf(allowance, "used"), limitOf(allowance),
         seriesOf(allowance, "hourlyCounts")},
        {texts.aiUsageLast7Days(), numberOf(weekly, "used"), limitOf(weekly),
         daily.size() <= 7 ? daily : daily.mid(daily.size() - 7)},
        {texts.aiUsageLast30Days(), numberOf(monthly, "used"), limitOf(monthly), daily},
    };
    // Only windows with a limit get through, which is what lets WindowPanel read `*limit`
    // directly. The order stays day, week, month.
    QList<Window> shown;
    for (const Window &w : all)
        if (w.limit) shown << w;
    return shown;
}

bool limitReached(double used, double limit) {
    // A limit of 0 or less counts as reached even when nothing was used. percentOf() relies on
    // this to keep from dividing by zero.
    return limit <= 0 || used >= limit;
}

double percentOf(double used, double limit) {
    if (limitReached(used, limit)) return 100;
    // Rounded down, so that 100 stands only for a reached limit: 199 of 200 gives 99. A share
    // below 1 gets one decimal and is at least 0.1, so some use never reads as none: 1 of 300
    // gives 3 / 10 = 0.3, and 1 of 5000 gives 0.1.
    const double p = std::floor(used * 100 / limit);
    if (p < 1 && used > 0) return std::max(std::floor(used * 1000 / limit), 1.0) / 10;
    return p;
}

QString formatNumber(const QString &text, const QString &language) {
    const bool fa = language == QLatin1String("fa"), ar = language == QLatin1String("ar");
    if (!fa && !ar) return text;
    QString out = text;
    // The code points of the Persian and the Arabic zero. The other nine digits follow each in
    // order, so the distance from '0' carries over: for "fa", '7' becomes U+06F7. Other
    // characters, the decimal point included, stay as they are.
    const ushort zero = fa ? 0x06F0 : 0x0660;
    for (QChar &c : out)
        if (c >= u'0' && c <= u'9') c = QChar(ushort(zero + (c.unicode() - u'0')));
    return out;
}

QString formatPercent(double value, const QString &language) {
    // The tolerance takes up rounding errors of the division. A whole value is printed without a
    // decimal, 42 as "42", while 0.3 keeps its one digit.
    const bool whole = std::abs(value - std::round(value)) < 1e-9;
    const QString number =
        formatNumber(whole ? QString::number(qint64(std::round(value))) : QString::number(value, 'f', 1), language);
    // Turkish puts the sign in front: 42 gives "%42", where German gives "42%". Arabic and Persian
    // use their own percent sign after their own digits.
    if (language == QLatin1String("tr")) return QStringLiteral("%") + number;
    if (language == QLatin1String("ar") || language == QLatin1String("fa")) return number + QStringLiteral("٪");
    return number + QStringLiteral("%");
}

Usage usageOf(const Json &reply, int defaultLimit) {
    Usage u;
    u.used = int(numberOf(reply, "used", 0));
    // An absent limit takes `defaultLimit`, but a 0 in the reply is kept and means that nothing is
    // left.
    u.limit = int(numberOf(reply, "limit", defaultLimit));
    const Json &logs = member(reply, "logs");
    // Entries that are not text are skipped here; whether a text is a valid date is tested later,
    // in dailyLogCounts().
    if (logs.is_array())
        for (const auto &entry : logs)
            if (entry.is_string()) u.logs << QString::fromStdString(entry.get<std::string>());
    return u;
}

int usagePercent(const Usage &u) {
    // A limit of 0 has nothing left: full, not a division by zero.
    if (u.limit <= 0) return 100;
    // Rounded to the nearest, unlike percentOf(): 199 of 200 is 99.5 and gives 100. The clamp
    // holds overuse at 100, so that 5 of 2 does not become 250.
    return int(std::lround(std::clamp(u.used * 100.0 / u.limit, 0.0, 100.0)));
}

int usageRemaining(const Usage &u) {
    if (u.limit <= 0) return 0;
    // Overuse leaves 0 and not a negative count: 5 of 2 gives 0. The test above also keeps a
    // negative limit from becoming an upper bound below the lower one, for which std::clamp is
    // undefined.
    return std::clamp(u.limit - u.used, 0, u.limit);
}

QList<int> dailyLogCounts(const QStringList &logs, const QDateTime &now) {
    QList<QDate> days;
    // The 30 local dates, oldest first: i = 0 lies 29 days before `now`, and i = 29 is the day of
    // `now`. The qint64 is needed because 29 days are 2,505,600,000 ms, more than a 32-bit int
    // holds.
    for (int i = 0; i < 30; ++i) days << now.addMSecs(-qint64(29 - i) * 24 * 3600 * 1000).toLocalTime().date();
    QList<int> counts(30, 0);
    for (const QString &entry : logs) {
        const QDateTime at = QDateTime::fromString(entry, Qt::ISODateWithMs);
        if (!at.isValid()) continue;
        // The date as written: UTC fields for a stamp with a zone.
        const QDate date = at.timeSpec() == Qt::LocalTime ? at.date() : at.toUTC().date();
        // A date outside the 30 days gives -1 and is not counted.
        const int index = int(days.indexOf(date));
        if (index >= 0) counts[index] += 1;
    }
    return counts;
}

}  // namespace ai_usage

namespace {

using ai_usage::Json;

const QColor kPurple(0x8B, 0x5C, 0xF6);
const QColor kGreen(0x10, 0xB9, 0x81);
const QColor kOrange(0xF9, 0x73, 0x16);
const QColor kRed(0xEF, 0x44, 0x44);

// What a usage widget needs to draw itself. Each widget gets a copy when it is made and is not
// told of later changes; rebuildUsage() makes new widgets instead.
struct UsageLook {
    bool paper = false;
    QString family;
    QString language;
    // Not owned. rebuildUsage() sets it before handing the look to a widget, and the widgets read
    // through it without a null test.
    const ThemeRoles *roles = nullptr;
    // Decided by the language code alone, not by the widget's layoutDirection().
    bool rtl() const { return language == QLatin1String("ar") || language == QLatin1String("fa"); }
};

// A ring that turns (still under reduced motion).
class Spinner : public QWidget {
public:
    Spinner(int side, QColor color, QWidget *parent) : QWidget(parent), _color(color) {
        setFixedSize(side, side);
        // The ring is there to be seen only, so mouse events pass to the widget under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        _timer.setInterval(16);
        connect(&_timer, &QTimer::timeout, this, [this] {
            _angle = (_angle + 8) % 360;
            update();
        });
        if (!MotionPrefs::reduceMotion()) _timer.start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_color, 2.5, Qt::SolidLine, Qt::RoundCap));
        // The 2.5-pixel pen reaches 1.25 pixels beyond the arc; the inset of 2 keeps it from being
        // cut off at the widget's edge.
        p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -_angle * 16, 270 * 16);
    }

private:
    QColor _color;
    QTimer _timer;
    int _angle = 0;
};

// A curved line through the points, with an area fading under it.
void paintCurve(QPainter &p, const QRectF &box, const QList<double> &values, double top, const QColor &color,
                double width, double smooth, double fillFrom, double fillTo) {
    // `top` is a divisor below, so a scale of 0 or less draws nothing, and neither does an empty
    // list.
    if (values.isEmpty() || top <= 0) return;
    QList<QPointF> pts;
    const int n = int(values.size());
    for (int i = 0; i < n; ++i) {
        // A single value goes to the middle, as n - 1 would be 0. Otherwise the points run from
        // edge to edge: five values lie at 0, 1/4, 1/2, 3/4 and 1 of the width.
        const double x = n == 1 ? box.center().x() : box.left() + box.width() * i / (n - 1);
        // Measured up from the bottom because y grows downwards. The clamp keeps values below 0 or
        // above `top` inside the box.
        pts << QPointF(x, box.bottom() - box.height() * std::clamp(values[i] / top, 0.0, 1.0));
    }
    QPainterPath line;
    line.moveTo(pts[0]);
    for (int i = 1; i < n; ++i) {
        const QPointF prev = pts[i - 1], cur = pts[i];
        // The first and last segments lack a neighbour on one side, so the end point itself takes
        // its place.
        const QPointF before = i > 1 ? pts[i - 2] : prev, after = i + 1 < n ? pts[i + 1] : cur;
        // Each control point lies on a line parallel to the one joining the point's two
        // neighbours, so two segments meet without a kink. For points at x = 0, 10 and 20 and a
        // `smooth` of 0.4, the one after the middle point is (20 - 0) * 0.4 / 2 = 4 further on, at
        // x = 14. A `smooth` of 0 would give straight lines.
        line.cubicTo(prev + (cur - before) * smooth / 2, cur - (after - prev) * smooth / 2, cur);
    }
    // The area follows the same curve and is closed along the bottom of the box. It is painted
    // first, so that the line lies on top of its fill.
    QPainterPath area = line;
    area.lineTo(pts.last().x(), box.bottom());
    area.lineTo(pts.first().x(), box.bottom());
    area.closeSubpath();
    QLinearGradient fade(box.topLeft(), box.bottomLeft());
    fade.setColorAt(0, Theme::alpha(color, fillFrom));
    fade.setColorAt(1, Theme::alpha(color, fillTo));
    p.setPen(Qt::NoPen);
    p.setBrush(fade);
    p.drawPath(area);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}

// The frame every usage card shares.
void paintCardFrame(QPainter &p, const QRectF &box, const UsageLook &look, const QColor &color) {
    p.setPen(QPen(Theme::alpha(color, 0.28), 1));
    p.setBrush(Theme::alpha(color, look.roles->dark ? 0.07 : 0.06));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// One window: period and percentage, sparkline, thin bar and the note when
// the limit is reached.
class WindowPanel : public QWidget {
public:
    WindowPanel(ai_usage::Window window, QColor color, UsageLook look, QWidget *parent)
        : QWidget(parent), _w(std::move(window)), _color(color), _look(std::move(look)) {
        setObjectName(QStringLiteral("aiUsageWindow"));
        // `limit` must hold a value here; the windows come from windowsOf(), which leaves out
        // those without one.
        _reached = ai_usage::limitReached(_w.used, *_w.limit);
        // Matches the steps of paintEvent(): 8 + 18 + 4 + 34 + 5 + 3 puts the foot of the bar at
        // 72. The taller panel has room for the note, which runs from 76 to 92.
        setFixedHeight(_reached ? 96 : 78);
        setAccessibleName(_w.period + QStringLiteral(" ") + percentText());
    }
    QString percentText() const {
        return ai_usage::formatPercent(ai_usage::percentOf(_w.used, *_w.limit), _look.language);
    }
    bool reached() const { return _reached; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &r = *_look.roles;
        const QColor color = _reached ? kRed : _color;
        p.setPen(QPen(r.tileBorder, 1));
        p.setBrush(Theme::alpha(r.ink, 0.03));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const QRectF inner = QRectF(rect()).adjusted(10, 8, -10, -8);
        const bool rtl = _look.rtl();
        const QFont periodFont = quillory::font(12, QFont::Normal, _look.family);
        const QFont percentFont = quillory::font(13, QFont::Bold, _look.family);
        const QString percent = percentText();
        // The percentage is measured first and keeps its full width; the period gets the rest of
        // the line less a gap of 8 and is shortened with an ellipsis if needed.
        const int percentWidth = QFontMetrics(percentFont).horizontalAdvance(percent);
        const QRectF head(inner.left(), inner.top(), inner.width(), 18);
        p.setFont(periodFont);
        p.setPen(r.inkMuted);
        const QString period =
            QFontMetrics(periodFont).elidedText(_w.period, Qt::ElideRight, int(head.width()) - percentWidth - 8);
        p.drawText(
            head, Qt::AlignVCenter | (rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute)),
            period);
        p.setFont(percentFont);
        p.setPen(color);
        p.drawText(
            head, Qt::AlignVCenter | (rtl ? (Qt::AlignLeft | Qt::AlignAbsolute) : (Qt::AlignRight | Qt::AlignAbsolute)),
            percent);
        // Figures always run left to right.
        const QRectF spark(inner.left(), head.bottom() + 4, inner.width(), 34);
        // The scale ends 20% above the highest value, so that the peak stays clear of the top.
        // When all counts are 0 it is set to 1, which gives a flat line at the bottom, where 0
        // would make paintCurve() draw nothing.
        double top = 0;
        for (double v : _w.series) top = std::max(top, v);
        paintCurve(p, spark, _w.series, top > 0 ? top * 1.2 : 1, color, 1.6, 0.3, 0.22, 0);
        const QRectF bar(inner.left(), spark.bottom() + 5, inner.width(), 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(r.ink, 0.10));
        p.drawRoundedRect(bar, 1.5, 1.5);
        // percentOf() stops at 100, so overuse fills the bar without running past its end.
        const double share = ai_usage::percentOf(_w.used, *_w.limit) / 100.0;
        p.setBrush(color);
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()), 1.5, 1.5);
        if (_reached) {
            p.setFont(quillory::font(11, QFont::DemiBold, _look.family));
            p.setPen(kRed);
            p.drawText(
                QRectF(inner.left(), bar.bottom() + 4, inner.width(), 16),
                Qt::AlignVCenter | (rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute)),
                settingsTexts().aiUsageLimitReached());
        }
    }

private:
    ai_usage::Window _w;
    QColor _color;
    UsageLook _look;
    bool _reached = false;
};

// Dot and title over the windows (side by side when there is room) and a
// caption.
class WindowsCard : public QWidget {
public:
    WindowsCard(const QString &title, const Json &allowance, QColor color, const QString &caption, UsageLook look,
                QWidget *parent)
        : QWidget(parent), _title(title), _color(color), _look(look) {
        auto *column = new QVBoxLayout(this);
        // The 38 pixels at the top are left free for the dot and the title, which paintEvent()
        // draws itself.
        column->setContentsMargins(14, 38, 14, 12);
        column->setSpacing(8);
        const QList<ai_usage::Window> windows = ai_usage::windowsOf(allowance, settingsTexts());
        // Also the case when the reply has no such allowance at all: windowsOf() gives an empty
        // list for a null value, and the card shows a dash.
        if (windows.isEmpty()) {
            auto *dash = new QLabel(QStringLiteral("—"), this);
            dash->setObjectName(QStringLiteral("aiUsageNoWindow"));
            dash->setFont(quillory::font(18, QFont::DemiBold, look.family));
            QPalette pal = dash->palette();
            pal.setColor(QPalette::WindowText, look.roles->inkMuted);
            dash->setPalette(pal);
            column->addWidget(dash);
        } else {
            // The direction is provisional: resizeEvent() chooses it anew from the card's width.
            _row = new QBoxLayout(QBoxLayout::LeftToRight);
            _row->setSpacing(8);
            // The equal stretch of 1 gives the panels equal shares of a row.
            for (const ai_usage::Window &w : windows) _row->addWidget(new WindowPanel(w, color, look, this), 1);
            column->addLayout(_row);
        }
        if (!caption.isEmpty()) {
            auto *note = new QLabel(caption, this);
            note->setTextFormat(Qt::PlainText);
            note->setWordWrap(true);
            note->setFont(quillory::font(11, QFont::Normal, look.family));
            QPalette pal = note->palette();
            pal.setColor(QPalette::WindowText, look.roles->inkMuted);
            note->setPalette(pal);
            column->addWidget(note);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        // _row is null in a card that shows only the dash. From 520 pixels on the panels share a
        // row; on a narrower card they are stacked.
        if (_row) {
            const bool wide = width() >= 520;
            const bool rtl = _look.rtl();
            _row->setDirection(wide ? (rtl ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight)
                                    : QBoxLayout::TopToBottom);
        }
        QWidget::resizeEvent(event);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCardFrame(p, QRectF(rect()), _look, _color);
        const bool rtl = _look.rtl();
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QPointF(rtl ? width() - 20 : 20, 22), 4, 4);
        p.setFont(quillory::font(14, QFont::DemiBold, _look.family));
        p.setPen(_look.roles->ink);
        // The title keeps 32 pixels free on the side of the dot and 14 on the other, together the
        // 46 taken from the width.
        const QRect text = rtl ? QRect(14, 10, width() - 46, 24) : QRect(32, 10, width() - 46, 24);
        p.drawText(
            text, Qt::AlignVCenter | (rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute)),
            QFontMetrics(p.font()).elidedText(_title, Qt::ElideRight, text.width()));
    }

private:
    QString _title;
    QColor _color;
    UsageLook _look;
    QBoxLayout *_row = nullptr;
};

// Used of limit, what remains, a bar and the last 30 days' chart.
class UsageCard : public QWidget {
public:
    UsageCard(const QString &title, ai_usage::Usage usage, QColor color, UsageLook look, qint64 nowMs, QWidget *parent)
        : QWidget(parent), _title(title), _u(std::move(usage)), _color(color), _look(std::move(look)) {
        setObjectName(QStringLiteral("aiUsageCard"));
        // paintEvent() works with fixed heights, the chart ending at 240, so a change there has to
        // be matched here.
        setFixedHeight(262);
        // Counted once and not at each paint. The same moment is kept in _now, so that the dates
        // under the chart belong to these counts.
        _days = ai_usage::dailyLogCounts(_u.logs, QDateTime::fromMSecsSinceEpoch(nowMs));
        _now = QDateTime::fromMSecsSinceEpoch(nowMs);
    }
    int percent() const { return ai_usage::usagePercent(_u); }
    int remaining() const { return ai_usage::usageRemaining(_u); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeRoles &r = *_look.roles;
        const QString &lang = _look.language;
        const bool rtl = _look.rtl();
        paintCardFrame(p, QRectF(rect()), _look, _color);
        const auto num = [&](int n) { return ai_usage::formatNumber(QString::number(n), lang); };
        // `start` means the side where reading begins. start != rtl holds for the start of a
        // left-to-right line and for the end of a right-to-left one, and both of these are on the
        // left.
        const auto align = [rtl](bool start) {
            return Qt::AlignVCenter |
                   ((start != rtl) ? (Qt::AlignLeft | Qt::AlignAbsolute) : (Qt::AlignRight | Qt::AlignAbsolute));
        };
        const double w = width();
        // Header: glowing dot, title, the period chip at the end.
        const double dotX = rtl ? w - 20 : 20;
        QRadialGradient glow(QPointF(dotX, 22), 9);
        glow.setColorAt(0, Theme::alpha(_color, 0.5));
        glow.setColorAt(1, Theme::alpha(_color, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(dotX, 22), 9, 9);
        p.setBrush(_color);
        p.drawEllipse(QPointF(dotX, 22), 4, 4);
        const QFont chipFont = quillory::font(11, QFont::Medium, _look.family);
        const QString chip = settingsTexts().aiUsageLast30Days();
        // The text width and 8 pixels of padding on either side. It is needed before the title,
        // which gets only the room the chip leaves.
        const double chipW = QFontMetrics(chipFont).horizontalAdvance(chip) + 16;
        const QRectF chipBox(rtl ? 14 : w - 14 - chipW, 12, chipW, 20);
        p.setBrush(Theme::alpha(_color, 0.15));
        p.drawRoundedRect(chipBox, 10, 10);
        p.setFont(chipFont);
        p.setPen(_color);
        p.drawText(chipBox, Qt::AlignCenter, chip);
        p.setFont(quillory::font(14, QFont::DemiBold, _look.family));
        p.setPen(r.ink);
        // From the width go 46 for the outer margins and the dot, the chip itself and 16 for the
        // gap; a longer title is shortened with an ellipsis.
        const QRectF titleBox(rtl ? chipBox.right() + 8 : 32, 10, w - 46 - chipW - 16, 24);
        p.drawText(titleBox, align(true),
                   QFontMetrics(p.font()).elidedText(_title, Qt::ElideRight, int(titleBox.width())));

        // Figures, left to right in every language.
        const QFont big = quillory::font(26, QFont::Bold, _look.family);
        const QFont small = quillory::font(13, QFont::Normal, _look.family);
        const QString used = num(_u.used);
        // Measured so that the limit can follow directly: "/" starts at x = 18 + usedW, just
        // behind the large figure.
        const int usedW = QFontMetrics(big).horizontalAdvance(used);
        p.setFont(big);
        p.setPen(r.ink);
        p.drawText(QRectF(16, 42, usedW + 2, 34), (Qt::AlignLeft | Qt::AlignAbsolute) | Qt::AlignBottom, used);
        p.setFont(small);
        p.setPen(r.inkMuted);
        p.drawText(QRectF(18 + usedW, 42, 80, 30), (Qt::AlignLeft | Qt::AlignAbsolute) | Qt::AlignBottom,
                   QStringLiteral("/") + num(_u.limit));
        p.drawText(QRectF(16, 78, w / 2, 16), (Qt::AlignLeft | Qt::AlignAbsolute) | Qt::AlignVCenter,
                   settingsTexts().aiUsageRequestsUsed());
        p.setFont(big);
        p.setPen(_color);
        p.drawText(QRectF(w / 2, 42, w / 2 - 16, 34), (Qt::AlignRight | Qt::AlignAbsolute) | Qt::AlignBottom,
                   num(remaining()));
        p.setFont(small);
        p.setPen(r.inkMuted);
        p.drawText(QRectF(w / 2, 78, w / 2 - 16, 16), (Qt::AlignRight | Qt::AlignAbsolute) | Qt::AlignVCenter,
                   settingsTexts().aiUsageRemaining());

        const QRectF bar(16, 104, w - 32, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(r.ink, 0.10));
        p.drawRoundedRect(bar, 4, 4);
        p.setBrush(_color);
        // percent() lies between 0 and 100, so the filled part stays within the bar.
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * percent() / 100.0, bar.height()), 4, 4);
        p.setFont(quillory::font(11, QFont::Normal, _look.family));
        p.setPen(r.inkMuted);
        const QRectF labels(16, 114, w - 32, 16);
        p.drawText(labels, (Qt::AlignLeft | Qt::AlignAbsolute) | Qt::AlignVCenter, num(0));
        p.drawText(labels, Qt::AlignHCenter | Qt::AlignVCenter, num(percent()) + QStringLiteral("%"));
        p.drawText(labels, (Qt::AlignRight | Qt::AlignAbsolute) | Qt::AlignVCenter, num(_u.limit));

        paintChart(p, QRectF(16, 140, w - 32, 100));
    }

private:
    void paintChart(QPainter &p, const QRectF &area) {
        const ThemeRoles &r = *_look.roles;
        int peak = 0;
        for (int v : _days) peak = std::max(peak, v);
        // One more than the highest count, which keeps the line below the top edge and gives a
        // chart without requests a scale of 1 instead of 0.
        const double top = peak + 1;
        // The 22 pixels on the left hold the count labels and the 18 at the foot the dates.
        const QRectF plot(area.left() + 22, area.top(), area.width() - 22, area.height() - 18);
        p.setFont(quillory::font(10, QFont::Normal, _look.family));
        // Equals no possible label, so that the 0 at the foot of the axis is drawn.
        int lastLabel = -1;
        // Five grid lines, at the quarters of the scale, labelled with whole numbers. With a peak
        // of 2 the scale is 3 and the lines stand at 0, 0.75, 1.5, 2.25 and 3: cut to whole
        // numbers that is 0, 0, 1 and 2, the second 0 being left out, and the line at 3 has no
        // label.
        for (int q = 0; q <= 4; ++q) {
            const double y = plot.bottom() - plot.height() * q / 4.0;
            p.setPen(QPen(Theme::alpha(r.ink, 0.08), 1));
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            // No label at the top of the axis, nor twice the same figure.
            if (q == 4 || int(top * q / 4.0) == lastLabel) continue;
            lastLabel = int(top * q / 4.0);
            p.setPen(r.inkMuted);
            p.drawText(QRectF(area.left(), y - 8, 18, 16), (Qt::AlignRight | Qt::AlignAbsolute) | Qt::AlignVCenter,
                       ai_usage::formatNumber(QString::number(int(top * q / 4.0)), _look.language));
        }
        // A date for each seventh day: i = 0, 7, 14, 21 and 28, the last being the day before
        // `now`. The day is worked out as in dailyLogCounts(), so a label stands under the count
        // of its own date.
        for (int i = 0; i < 30; i += 7) {
            const QDate day = _now.addMSecs(-qint64(29 - i) * 24 * 3600 * 1000).toLocalTime().date();
            const QString text = ai_usage::formatNumber(QStringLiteral("%1/%2")
                                                            .arg(day.month(), 2, 10, QLatin1Char('0'))
                                                            .arg(day.day(), 2, 10, QLatin1Char('0')),
                                                        _look.language);
            // Thirty points have 29 gaps between them; dividing by 29 matches the spacing
            // paintCurve() uses.
            const double x = plot.left() + plot.width() * i / 29.0;
            p.setPen(r.inkMuted);
            p.drawText(QRectF(x - 20, plot.bottom() + 2, 40, 16), Qt::AlignCenter, text);
        }
        QList<double> values;
        for (int v : _days) values << v;
        paintCurve(p, plot, values, top, Theme::alpha(_color, 0.7), 2.5, 0.4, 0.20, 0.02);
    }

    QString _title;
    ai_usage::Usage _u;
    QColor _color;
    UsageLook _look;
    QList<int> _days;
    QDateTime _now;
};

// The usage header: glyph, title and the refresh button.
class UsageHeader : public QWidget {
public:
    UsageHeader(UsageLook look, bool loading, std::function<void()> refresh, QWidget *parent)
        : QWidget(parent), _look(std::move(look)) {
        setFixedHeight(40);
        auto *row = new QHBoxLayout(this);
        const bool rtl = _look.rtl();
        // The 44 pixels on the leading side leave room for the glyph that paintEvent() draws: 12
        // before it, 24 for it and 8 after it.
        row->setContentsMargins(rtl ? 4 : 44, 0, rtl ? 44 : 4, 0);
        auto *title = new QLabel(settingsTexts().aiUsageTitle(), this);
        title->setTextFormat(Qt::PlainText);
        title->setFont(quillory::font(14, QFont::DemiBold, _look.family));
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, _look.roles->ink);
        title->setPalette(pal);
        row->addWidget(title, 1);
        // The ring takes the place of the button, so no further refresh can be clicked while one
        // is running.
        if (loading) {
            row->addWidget(new Spinner(18, _look.roles->toggle, this));
        } else {
            auto *button = new QToolButton(this);
            button->setObjectName(QStringLiteral("aiUsageRefresh"));
            button->setCursor(Qt::PointingHandCursor);
            button->setAutoRaise(true);
            button->setFixedSize(32, 32);
            button->setIcon(glyphIcon(SettingsIcon::refresh, _look.roles->toggle));
            button->setIconSize(QSize(18, 18));
            button->setAccessibleName(settingsTexts().aiUsageTitle());
            connect(button, &QToolButton::clicked, this, refresh);
            row->addWidget(button);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const bool rtl = _look.rtl();
        paintSettingsIcon(p, SettingsIcon::analytics, QRectF(rtl ? width() - 36 : 12, 8, 24, 24),
                          Theme::alpha(_look.roles->ink, 0.75));
    }

private:
    static QIcon glyphIcon(SettingsIcon icon, const QColor &color) {
        // Twice the 18 pixels the button shows, which leaves detail for high-density screens.
        QPixmap pm(QSize(36, 36));
        // A new QPixmap starts with undefined contents, so it has to be cleared before the glyph
        // is painted.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paintSettingsIcon(p, icon, QRectF(0, 0, 36, 36), color);
        return QIcon(pm);
    }
    UsageLook _look;
};

}  // namespace

AISettingsWidget::AISettingsWidget(Core &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("aiSettings"));
    _section = SettingsSection::filling(this);
    _rows = new AiCardSettingsRows(context);
    _section->addRow(_rows);
    _usage = new QWidget;
    _usage->setObjectName(QStringLiteral("aiUsage"));
    _usageColumn = new QVBoxLayout(_usage);
    _usageColumn->setContentsMargins(0, 0, 0, 8);
    _usageColumn->setSpacing(12);
    _section->addRow(_usage);
    connect(&context.localeProvider(), &LocaleProvider::changed, this, [this] { restyle(); });
    connect(&context.themeProvider(), &ThemeProvider::changed, this, [this] { restyle(); });
    // Also builds the usage part for the first time, so the page has its content before the
    // request below has an answer.
    restyle();
    detach(fetchAIUsageData(), this, "[AISettings] usage");
}

void AISettingsWidget::restyle() {
    const bool paper = settings_look::isPaper(_context.themeProvider().themeName());
    _section->setLook(paper, _context.localeProvider().languageCode());
    _section->setHeading(settingsTexts().aiSettingsTitle());
    // The usage widgets got their look and texts when they were made, so a change means making
    // them anew from the figures in _data.
    rebuildUsage();
}

void AISettingsWidget::refresh() {
    // A refresh during a running load is dropped. The flag is set before the rebuild, because
    // rebuildUsage() reads it to decide between the ring and the cards.
    if (_loading) return;
    _loading = true;
    rebuildUsage();
    detach(fetchAIUsageData(), this, "[AISettings] usage");
}

QCoro::Task<void> AISettingsWidget::fetchAIUsageData() {
    QPointer<AISettingsWidget> self(this);
    // Collects the result outside the members, since the widget may no longer exist when the reply
    // comes; it moves to _data only after the test of `self`.
    std::optional<Json> data;
    try {
        ApiRequestOptions options;
        options.owner = this;
        const Json reply = co_await ApiService::get(QStringLiteral("/v1/analytics/ai-usage"), options);
        // contains() has to come before the access: on a const object, operator[] with an absent
        // key is undefined.
        if (reply.is_object() && reply.contains("data") && reply["data"].is_object())
            data = reply["data"];
        else
            qDebug().noquote() << "[AISettings] usage reply without data";
    } catch (const std::exception &e) {
        qDebug().noquote() << "[AISettings] usage not loaded:" << e.what();
    }
    if (!self) co_return;
    // After a failed load the former figures stay. The flag is cleared in either case, as
    // refresh() would otherwise refuse all later calls.
    if (data) _data = std::move(data);
    _loading = false;
    rebuildUsage();
}

void AISettingsWidget::rebuildUsage() {
    while (QLayoutItem *item = _usageColumn->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the tree at once, so that nothing finds the old rows.
            w->hide();
            w->setParent(nullptr);
            // Deleted later and not at once, because a click on the refresh button leads here
            // while that button is still emitting its signal.
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller. Deleting it frees the layout entry only, not
        // the widget, which is dealt with above.
        delete item;
    }
    const bool paper = settings_look::isPaper(_context.themeProvider().themeName());
    UsageLook look;
    look.paper = paper;
    look.language = _context.localeProvider().languageCode();
    look.family = settings_look::fontFamily(look.language, paper);
    look.roles = &settings_look::roles(paper);
    _usage->setLayoutDirection(look.rtl() ? Qt::RightToLeft : Qt::LeftToRight);
    _usageColumn->addWidget(new UsageHeader(
        look, _loading, [this] { refresh(); }, _usage));
    // While loading, only the header and the ring are shown, even when _data still holds older
    // figures.
    if (_loading) {
        auto *holder = new QWidget(_usage);
        auto *row = new QHBoxLayout(holder);
        row->addStretch(1);
        auto *ring = new Spinner(32, look.roles->toggle, holder);
        ring->setObjectName(QStringLiteral("aiUsageLoading"));
        row->addWidget(ring);
        row->addStretch(1);
        _usageColumn->addWidget(holder);
        return;
    }
    // An empty object stands in as long as nothing was loaded, so the code below needs no second
    // path: the generation card shows a dash and the file card 0 of its default limit.
    const Json empty = Json::object();
    const Json &data = _data ? *_data : empty;
    // Needs no type test before find(), as fetchAIUsageData() stores nothing but objects in _data.
    // The references it returns point into _data and are used only within this call.
    const auto member = [&data](const char *key) -> const Json & {
        static const Json none;
        const auto it = data.find(key);
        return it == data.end() ? none : *it;
    };
    const SettingsTexts &l = settingsTexts();
    const qint64 now = _context.clock().nowMs();
    auto *ai = new WindowsCard(l.aiUsageAIGeneration(), member("aiGeneration"), kPurple, {}, look, _usage);
    ai->setObjectName(QStringLiteral("aiUsageGeneration"));
    _usageColumn->addWidget(ai);
    const Json &fileAi = member("fileAi");
    // The reply decides between two sets of cards: with a `fileAi` object one windows card covers
    // the files; without it the file generation card is shown, and a note card if there is
    // something for it.
    if (fileAi.is_object()) {
        auto *files = new WindowsCard(l.aiUsageFileAiStories(), fileAi, kGreen, l.aiUsageFileAiUnits(), look, _usage);
        files->setObjectName(QStringLiteral("aiUsageFileAi"));
        _usageColumn->addWidget(files);
    } else {
        // The 2 is the limit assumed when the reply names none, so a missing `fileGeneration`
        // still gives a card, with 0 of 2 used.
        auto *files = new UsageCard(l.aiUsageFileGeneration(), ai_usage::usageOf(member("fileGeneration"), 2), kGreen,
                                    look, now, _usage);
        files->setObjectName(QStringLiteral("aiUsageFileGeneration"));
        _usageColumn->addWidget(files);
        const Json &notes = member("noteUsage");
        // Unlike file generation, notes get a card only when the reply has an object for them; a
        // missing limit then counts as 1.
        if (notes.is_object()) {
            auto *card =
                new UsageCard(l.aiUsageNoteCreation(), ai_usage::usageOf(notes, 1), kOrange, look, now, _usage);
            card->setObjectName(QStringLiteral("aiUsageNotes"));
            _usageColumn->addWidget(card);
        }
    }
}

}  // namespace quillory
