#pragma once

#include <QColor>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>

#include "features/decks/ui/ring_chart.h"

namespace quillory {

class AnimationController;
class Clock;
class OverlayEntry;

// The deck's cards by learning position as a ring chart (default, fantasy
// and anime themes): one turn into place when first shown, each section
// labelled with its share, a pressed section thicker with a short tooltip.
// The ring is a little wider than `size` (as the chart's ring thickness
// asks); the widget keeps a margin round the box so nothing is cut off.
class PieChartPainter : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    PieChartPainter(Clock &clock, Json sections, QString themeMode, bool isFantasyTheme, bool isAnimeTheme, qreal size,
                    QWidget *parent = nullptr);

    // New values from the deck screen; no new intro turn.
    void setSections(Json sections);
    void setTheme(QString themeMode, bool isFantasyTheme, bool isAnimeTheme);
    // The shares in Persian digits (Arabic and Persian), as the deck views
    // write the numbers they build.
    void setPersianDigits(bool on);

    RingChart *chart() const { return _chart; }
    std::optional<int> touchedIndex() const { return _touchedIndex; }
    qreal size() const { return _size; }
    // The centre of the chart's box in this widget.
    QPointF centre() const;
    // The tooltip texts shown now, oldest first.
    QStringList tooltipTexts() const;

    static constexpr int kIntroMs = 800;
    static constexpr int kTooltipMs = 1000;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend struct PieChartPainterTestAccess;

    QList<RingChart::Section> _generateSections() const;
    static QPair<QColor, QColor> _getGradientColors(const QString &themeMode);
    static QString _getSectionTitle(const QString &key);
    QString _getSectionKeyByIndex(int index) const;
    OverlayEntry *_showTooltip(int index);
    void rebuild();
    void onTouch(RingChart::Touch touch, std::optional<int> section);
    bool isDefaultVariant() const { return !_fantasy && !_anime; }

    Clock &_clock;
    Json _sections;
    QString _themeMode;
    bool _fantasy;
    bool _anime;
    bool _persianDigits = false;
    qreal _size;
    qreal _margin;
    std::optional<int> _touchedIndex;
    AnimationController *_intro;
    RingChart *_chart;
    QList<QPointer<OverlayEntry>> _tooltips;
};

}  // namespace quillory
