/*
 * Builds the centre of the deck screen and keeps it sized to the space it gets. New inputs, a
 * theme change and a resize all lead to rebuild(), which compares a key of the look with the one
 * last built: a new key replaces the child widgets, the same key only refreshes their values. Both
 * ways go on to layoutCentre() unless the deck is empty, and that method sizes, creates and places
 * the chart and picture inside CentreView. CentreView calls back into layoutCentre() when the
 * layout changes its size, and paints the glow under its children.
 */
#include "features/decks/ui/main_content_widget.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/decks/ui/empty_box_state.h"
#include "features/decks/ui/papercraft_chart_widget.h"
#include "features/decks/ui/pie_chart_painter.h"
#include "features/decks/ui/stars.box.h"
#include "features/decks/ui/theme_asset_image.h"
#include "features/decks/ui/theme_video_player.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/animation_controller.h"
#include "ui/soft_paint.h"
#include "utils/device_helper.h"
#include "utils/field_box_theme_utils.h"
#include "utils/idle_gate.h"

namespace quillory {

namespace {

using Json = nlohmann::ordered_json;

Json contentSectionsOf(const Json &deck) {
    return FieldBoxThemeUtils::sectionsOf(deck);
}

// The theme's looping video of the deck in its frame, its still until the
// video shows (or when there is none), faded over 300 ms when the picture
// changes.
class ThemeMediaFrame : public QWidget {
public:
    ThemeMediaFrame(QString theme, QString image, QWidget *parent)
        : QWidget(parent), _theme(std::move(theme)), _fade(new AnimationController(300, this)) {
        setObjectName(QStringLiteral("themeMediaFrame"));
        // The frame is decoration, so mouse events pass through to what lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(_fade, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        _video = new ThemeVideoPlayer(this, IdleGate::instance());
        connect(_video, &ThemeVideoPlayer::stateChanged, this, qOverload<>(&QWidget::update));
        // Comes last because setImage() uses both the fade and the video player.
        setImage(std::move(image));
    }
    void setImage(QString image) {
        // layoutCentre() calls this on each pass, so an unchanged name must not restart the fade.
        // While no still has been loaded the guard lets the call through, and the load is tried
        // again.
        if (image == _image && !_art.isNull()) return;
        // The old still has to be saved before _art is replaced, since paintEvent() fades it out
        // under the new one.
        _previous = _art;
        _image = std::move(image);
        _art = ThemeAssetImage::load(_theme, _image + QStringLiteral(".mp4"));
        setProperty("mediaKey", QStringLiteral("video_") + _image);
        _video->setSource(_theme, _image + QStringLiteral(".mp4"));
        // Resetting to 0 makes a change that arrives in the middle of a fade start over. The first
        // picture has nothing to fade from and goes straight to 1.
        _fade->setValue(0);
        if (_previous.isNull())
            _fade->setValue(1);
        else
            _fade->forward();
    }
    bool oval() const { return _theme == AppThemes::kFantasy; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        if (oval())
            clip.addEllipse(QRectF(rect()));
        else
            clip.addRoundedRect(QRectF(rect()), 25, 25);
        p.setClipPath(clip);
        const qreal t = _fade->value();
        // The two pictures cross over: at t = 0.25 the old still is drawn at 0.75 opacity and the
        // new picture at 0.25. At t = 1 the old one is skipped.
        if (!_previous.isNull() && t < 1) {
            p.setOpacity(1 - t);
            ThemeAssetImage::paint(p, rect(), _previous, true);
        }
        p.setOpacity(t);
        if (_video->hasFrame())
            _video->paint(p, rect());
        else
            ThemeAssetImage::paint(p, rect(), _art, true);
    }

private:
    QString _theme;
    QString _image;
    QPixmap _art;
    QPixmap _previous;
    AnimationController *_fade;
    ThemeVideoPlayer *_video;
};

// Lays the chart (and in the framed look its glow and picture) out in the
// square the space allows.
class CentreView : public QWidget {
public:
    CentreView(Core &context, QWidget *parent) : QWidget(parent), _context(context) {
        setObjectName(QStringLiteral("deckCentre"));
    }
    std::function<void()> onResized;
    QColor glow;
    bool framed = false;
    bool anime = false;
    qreal value = 0;
    qreal media = 0;
    QPointer<QWidget> chart;
    QPointer<ThemeMediaFrame> picture;

protected:
    void resizeEvent(QResizeEvent *) override {
        if (onResized) onResized();
    }
    void paintEvent(QPaintEvent *) override {
        // Only the framed look has a painted background; children are painted after their parent,
        // so everything below ends up under the picture and the chart.
        if (!framed || value <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        const qreal g = 1.15 * value;
        const QRectF glowBox(c - QPointF(g / 2, g / 2), QSizeF(g, g));
        QRadialGradient halo(c, g / 2);
        QColor a = glow, b = glow;
        a.setAlphaF(anime ? 0.3 : 0.15);
        b.setAlphaF(anime ? 0.1 : 0.05);
        // Inside 0.3 of the radius the first colour is flat, then it fades to nothing at the edge.
        // For a value of 300 the glow is 345 across. In the anime shape the corners lie beyond the
        // radius and take the last, transparent stop.
        halo.setColorAt(0.3, a);
        halo.setColorAt(0.6, b);
        halo.setColorAt(1.0, Qt::transparent);
        QPainterPath glowShape;
        if (anime)
            glowShape.addRoundedRect(glowBox, 30, 30);
        else
            glowShape.addEllipse(glowBox);
        p.fillPath(glowShape, halo);
        // The frame's glow and border around the picture.
        const QRectF frame(c - QPointF(media / 2, media / 2), QSizeF(media, media));
        QPainterPath frameShape;
        if (anime)
            frameShape.addRoundedRect(frame, 25, 25);
        else
            frameShape.addEllipse(frame);
        QColor shadow = glow;
        shadow.setAlphaF(0.4);
        // The shadow's shape is the frame grown by 5 on each side, so the blur reaches visibly
        // past the picture.
        QPainterPath spread;
        if (anime)
            spread.addRoundedRect(frame.adjusted(-5, -5, 5, 5), 30, 30);
        else
            spread.addEllipse(frame.adjusted(-5, -5, 5, 5));
        soft::drawBlurredFill(p, spread, shadow, soft::sigmaForBlurRadius(20));
        QColor border = glow;
        border.setAlphaF(0.5);
        p.setPen(QPen(border, 2));
        p.drawPath(frameShape.translated(0, 0));
    }

private:
    Core &_context;
};

}  // namespace

MainContentWidget::MainContentWidget(Core &context, Json boxData, Json boxInfo, Json boxStatus, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _boxData(std::move(boxData)),
      _boxInfo(std::move(boxInfo)),
      _boxStatus(std::move(boxStatus)) {
    setObjectName(QStringLiteral("mainContentWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The key names the kind and the deck's theme mode but not the app theme. Fantasy and anime
    // are both "framed" on a narrow window, so without clearing it a switch between them would
    // keep the old widgets.
    connect(&context.themeProvider(), &ThemeProvider::changed, this, [this] {
        _builtFor.clear();
        rebuild();
    });
    rebuild();
}

void MainContentWidget::setInputs(Json boxData, Json boxInfo, Json boxStatus) {
    _boxData = std::move(boxData);
    _boxInfo = std::move(boxInfo);
    _boxStatus = std::move(boxStatus);
    rebuild();
}

QString MainContentWidget::_getCurrentThemeMode() const {
    return FieldBoxThemeUtils::getCurrentThemeMode(_boxStatus);
}

// With a side of 200 a wide window gives 190, narrow anime 450, and narrow fantasy 149.8, which
// the lower bound lifts to 150. A side of 400 in narrow anime gives 900, cut to 800.
qreal MainContentWidget::centreValue(qreal side, bool wide, const QString &theme) {
    qreal factor = 0.95, most = 300;
    if (!wide && theme == AppThemes::kAnime) {
        factor = 2.25;
        most = 800;
    } else if (!wide && theme == AppThemes::kFantasy) {
        factor = 0.749;
    }
    return std::clamp(side * factor, 150.0, most);
}

// The anime picture is smaller than the chart's value and the fantasy one slightly larger: 450
// gives about 253.8, and 150 gives about 157.2.
qreal MainContentWidget::mediaSide(qreal value, const QString &theme) {
    return (theme == AppThemes::kAnime ? 0.5641 : 1.0482) * value;
}

void MainContentWidget::rebuild() {
    const qint64 cards = FieldBoxThemeUtils::intField(_boxData, "total_cards_count");
    const QString theme = _context.themeProvider().themeName();
    const bool wide = DeviceHelper::isTablet(this);
    // The order of the tests matters: a deck without cards is "empty" in any theme, papercraft
    // wins at any width, and the framed look needs a narrow window.
    const QString kind = cards == 0                        ? QStringLiteral("empty")
                         : theme == AppThemes::kPapercraft ? QStringLiteral("papercraft")
                         : !wide && (theme == AppThemes::kFantasy || theme == AppThemes::kAnime)
                             ? QStringLiteral("framed")
                             : QStringLiteral("chart");
    const QString key = kind + QLatin1Char('|') + _getCurrentThemeMode();
    if (key == _builtFor) {
        // Same look: new values only.
        if (_stars) _stars->setSections(contentSectionsOf(_boxData));
        layoutCentre();
        return;
    }
    _builtFor = key;
    _kind = kind;
    QLayoutItem *item;
    // takeAt() only removes the item from the layout; the widget is still a child of this one, so
    // it is hidden now and deleted later, while the item itself must be freed here.
    while ((item = layout()->takeAt(0))) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    _stars = nullptr;
    _centre = nullptr;
    _empty = nullptr;
    // Sizes are at least 150, so 0 can't pass for an unchanged size, and value() reports 0 while
    // the deck is empty.
    _value = 0;
    auto *column = static_cast<QVBoxLayout *>(layout());
    if (kind == QLatin1String("empty")) {
        _empty = new EmptyBoxState(_context, this);
        column->addWidget(_empty);
        return;
    }
    _stars = new StarsBox(_context, contentSectionsOf(_boxData), this);
    column->addWidget(_stars);
    column->addSpacing(10);
    auto *centre = new CentreView(_context, this);
    centre->framed = kind == QLatin1String("framed");
    centre->anime = theme == AppThemes::kAnime;
    centre->glow = FieldBoxThemeUtils::getThemeGlowColor(_getCurrentThemeMode(), centre->anime);
    // Matches the lower bound in centreValue(), so the smallest plain chart still fits.
    centre->setMinimumSize(150, 150);
    centre->onResized = [this] { layoutCentre(); };
    _centre = centre;
    column->addWidget(centre, 1);
    column->addSpacing(10);
    // The column may not have given the centre its final size yet; onResized repeats this pass
    // when it does.
    layoutCentre();
}

// Serves both a fresh centre and one already filled: it reuses what still fits and creates the
// rest. In the empty look there is no centre and it returns at once.
void MainContentWidget::layoutCentre() {
    auto *centre = static_cast<CentreView *>(_centre);
    if (!centre) return;
    const QString theme = _context.themeProvider().themeName();
    const qreal side = std::min(centre->width(), centre->height());
    const qreal value = centreValue(side, DeviceHelper::isTablet(this), theme);
    const Json sections = contentSectionsOf(_boxData);
    const QString image = _boxInfo.is_object() && _boxInfo.contains("boxImage") && _boxInfo["boxImage"].is_string()
                              ? QString::fromStdString(_boxInfo["boxImage"].get<std::string>())
                              : QString();
    const QPoint c = centre->rect().center();
    // Centres a child by its own size, so one larger than the centre gets a negative position and
    // is clipped evenly on both sides.
    const auto place = [&](QWidget *w) { w->move(c.x() - w->width() / 2, c.y() - w->height() / 2); };
    // Differences under half a pixel count as the same size: going from 240 to 240.3 keeps the
    // chart, going to 241 replaces it.
    const bool sized = std::abs(value - _value) < 0.5;
    _value = value;
    centre->value = value;
    centre->media = mediaSide(value, theme);
    if (_kind == QLatin1String("papercraft")) {
        // The unchecked cast holds because a change of _kind always comes with a new CentreView,
        // whose chart pointer starts null.
        auto *chart = static_cast<PapercraftChartWidget *>(centre->chart.data());
        if (chart && sized) {
            chart->setSections(sections);
        } else {
            // The chart takes its size in the constructor, so a new size needs a new chart.
            // Deleting a null pointer does nothing, which covers the first pass.
            delete chart;
            chart = new PapercraftChartWidget(sections, value, centre);
            centre->chart = chart;
            chart->show();
        }
        place(chart);
        return;
    }
    auto *chart = static_cast<PieChartPainter *>(centre->chart.data());
    if (chart && sized) {
        chart->setSections(sections);
        chart->setTheme(_getCurrentThemeMode(), centre->framed && !centre->anime, centre->framed && centre->anime);
    }
    if (centre->framed) {
        ThemeMediaFrame *media = centre->picture;
        const int m = int(std::round(centre->media));
        // The picture is made once per centre and only resized afterwards, so its video and fade
        // survive when the chart is replaced.
        if (!media) {
            media = new ThemeMediaFrame(theme, image, centre);
            centre->picture = media;
            media->show();
        }
        media->setImage(image);
        media->setFixedSize(m, m);
        place(media);
    }
    if (!chart || !sized) {
        delete chart;
        chart = new PieChartPainter(_context.clock(), sections, _getCurrentThemeMode(),
                                    centre->framed && !centre->anime, centre->framed && centre->anime, value, centre);
        chart->setPersianDigits(_context.localeProvider().isRTL());
        centre->chart = chart;
        // The chart lies over the picture, so it is made slightly see-through to let the picture
        // show.
        if (centre->framed) {
            auto *fade = new QGraphicsOpacityEffect(chart);
            fade->setOpacity(0.8);
            chart->setGraphicsEffect(fade);
        }
        chart->show();
    }
    // Keeps the chart above the picture whichever of the two was created last.
    chart->raise();
    place(chart);
    // The glow and frame are painted from value and media, which may have changed above.
    centre->update();
}

void MainContentWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The wide test is the window's; a change of it changes the look.
    if (_centre || _empty) rebuild();
}

}  // namespace quillory
