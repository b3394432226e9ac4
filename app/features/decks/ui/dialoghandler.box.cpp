/*
 * Hosts one deck module as a page or dialog, chosen by the type string in the config. The
 * constructor builds the title bar and the module at once with an empty title, then starts a
 * detached lookup in the deck store; when that ends the title replaces the spinner, and the
 * "review" and "ai_pdf" modules are built again to receive it. The module reports back through two
 * callbacks, onDone and close. The back arrow runs both steps itself, and _closed lets the host
 * close only once. For "review" there is no title bar, so the title widgets stay null.
 */
#include "features/decks/ui/dialoghandler.box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/decks/decks_module.h"
#include "features/decks/ui/module_factory.h"
#include "l10n/texts/decks_texts.h"
#include "models/deck.model.h"
#include "providers/theme.provider.h"
#include "services/stores/deck.store.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/elided_label.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

// The small turning arc shown in place of the title while it loads.
class TitleSpinner : public QWidget {
public:
    TitleSpinner(QColor colour, QWidget *parent) : QWidget(parent), _colour(colour) {
        setObjectName(QStringLiteral("titleSpinner"));
        setFixedSize(20, 20);
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // Thirty degrees every 80 ms takes the arc round in 12 steps, or 960 ms; the modulo
            // keeps the angle between 0 and 330.
            _angle = (_angle + 30) % 360;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_colour, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
        // turns the arc clockwise. A span of 270 leaves a quarter of the circle open.
        p.drawArc(QRectF(3, 3, 14, 14), -_angle * 16, 270 * 16);
    }

private:
    QColor _colour;
    int _angle = 0;
};

// A title of 20 units passes whole; one of 21 becomes its first 20 plus three dots, 23 in all.
QString shortTitle(const QString &title) {
    // Counted in UTF-16 units, as the title's length is everywhere else.
    return title.size() > 20 ? title.left(20) + QStringLiteral("...") : title;
}

}  // namespace

DialogHandlerBox::DialogHandlerBox(DecksModule &context, Config config, QWidget *parent)
    : QWidget(parent), _context(context), _config(std::move(config)) {
    setObjectName(QStringLiteral("dialogHandlerBox"));
    if (_config.type == QLatin1String("manage")) setFocusPolicy(Qt::StrongFocus);
    // An empty callback is replaced so that goBack() and the module's onDone can call it without a
    // test.
    if (!_config.onDone) _config.onDone = [] {};
    // Read before build(), which picks the title font by it.
    _papercraft = context.core().themeProvider().themeName() == AppThemes::kPapercraft;
    build();
    // Started after build(), because the lookup ends by updating the title widgets and may replace
    // the module.
    detach(_loadBoxTitle(), this, "Module host: title");
}

DialogHandlerBox *DialogHandlerBox::open(QWidget *from, DecksModule &context, Config config) {
    auto *host = new DialogHandlerBox(context, std::move(config));
    // The config has been moved into the host by now, so the type is read back from there.
    return pushPage(from, host, QStringLiteral("module:") + host->config().type) ? host : nullptr;
}

void DialogHandlerBox::setDialogEntry(OverlayEntry *entry) {
    // While an entry is set, closeHost() closes it and leaves the navigator alone.
    _entry = entry;
}

// Only titles set into a phrase are shortened; "main" without a level and types not listed here
// return the deck title whole. A level with no phrase of its own is put before the short title
// with a space.
QString DialogHandlerBox::formattedTitle(const DecksTexts &l, const QString &type, const std::optional<QString> &level,
                                         const QString &boxTitle, bool editsCard) {
    const QString title = shortTitle(boxTitle);
    if (type == QLatin1String("addedit")) return editsCard ? l.dialogEditCard(title) : l.dialogAddTo(title);
    if (type == QLatin1String("main")) {
        if (!level) return boxTitle;
        if (*level == QLatin1String("Study")) return l.dialogStudy(title);
        if (*level == QLatin1String("Start")) return l.dialogTestFor(title);
        if (*level == QLatin1String("Continue") || *level == QLatin1String("Update")) return l.dialogTest(title);
        return *level + QLatin1Char(' ') + title;
    }
    if (type == QLatin1String("manage")) return l.dialogManage(title);
    if (type == QLatin1String("ai")) return l.dialogAI(title);
    return boxTitle;
}

QString DialogHandlerBox::_getFormattedTitle() const {
    return formattedTitle(deckTexts(), _config.type, _config.mainButtonLevel, _boxTitle, _config.cardTop.has_value());
}

QString DialogHandlerBox::titleText() const {
    // Also empty for "review", which has no title label.
    if (_isLoading || !_title) return {};
    return _subtitle ? _title->fullText() + QLatin1Char('\n') + _subtitle->fullText() : _title->fullText();
}

QCoro::Task<void> DialogHandlerBox::_loadBoxTitle() {
    QPointer<DialogHandlerBox> self = this;
    QString title;
    bool read = true;
    try {
        const nlohmann::ordered_json boxes = co_await DeckStore(_context.core().database()).getBoxes();
        for (const nlohmann::ordered_json &row : boxes) {
            if (deck::boxUgid(row) != _config.boxUgid) continue;
            title = deck::text(row, "box_title");
            break;
        }
    } catch (const std::exception &e) {
        // Silent: the module works without its title.
        qDebug().noquote() << "[DialogHandlerBox] title lookup failed:" << e.what();
        // Tells a failed lookup from a deck with no matching row: a failure leaves _boxTitle as it
        // was, a missing row sets it empty.
        read = false;
    }
    if (!self) co_return;
    if (read) _boxTitle = title;
    // Must be cleared before refreshTitle(), which keeps showing the spinner while it is set.
    _isLoading = false;
    refreshTitle();
    // These modules are given the title itself.
    if (_config.type == QLatin1String("review") || _config.type == QLatin1String("ai_pdf")) rebuildModule();
}

void DialogHandlerBox::goBack() {
    // A press that arrives after closing does not run onDone again.
    if (_closed) return;
    _config.onDone();
    closeHost();
}

// The card list leaves on Escape, as the session and review pages do; the
// editors keep Escape for their own fields and leave by their back arrow.
void DialogHandlerBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && _config.type == QLatin1String("manage") && !_closed) {
        event->accept();
        goBack();
        return;
    }
    // For the other types Escape goes the ordinary way, up to the parent widget.
    QWidget::keyPressEvent(event);
}

void DialogHandlerBox::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Keys reach the page while nothing in it has the focus yet.
    if (_config.type == QLatin1String("manage") && !isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void DialogHandlerBox::closeHost() {
    if (_closed) return;
    // Set before anything is closed, so a close that leads back here stops at the check above.
    _closed = true;
    if (_entry) {
        _entry->close();
        return;
    }
    if (Route *route = Navigator::routeOf(this); route && route->isActive() && route->navigator())
        route->navigator()->removeRoute(route);
}

void DialogHandlerBox::build() {
    const DeckLook look = DeckLook::of(_context.core());
    look.applyDirection(this);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    if (_config.type == QLatin1String("review")) {
        // The review sheet is the whole screen: no background, no title bar.
        rebuildModule();
        return;
    }
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("hostTitleBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 16, 16, 16);
    row->setSpacing(8);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("hostBack"));
    back->setCursor(Qt::PointingHandCursor);
    back->setFixedSize(40, 40);
    QImage arrow = MenuIcons::tinted(QStringLiteral(":/images/deck/back.svg"), 22, look.text, 2.0).toImage();
    // The back arrow points to the start of the reading direction.
    if (look.rtl) arrow = arrow.mirrored(true, false);
    back->setIcon(QIcon(QPixmap::fromImage(arrow)));
    back->setIconSize(QSize(22, 22));
    back->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:20px;background:transparent;}"
                                       "QPushButton:hover{background:%1;}")
                            .arg(Theme::css(look.surface)));
    connect(back, &QPushButton::clicked, this, &DialogHandlerBox::goBack);
    row->addWidget(back);

    _titleArea = new QWidget(bar);
    auto *lines = new QVBoxLayout(_titleArea);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    const QString family = _papercraft ? QStringLiteral("LucidaGrande") : look.fontFamily;
    const auto makeLine = [&](const char *name, int size, QFont::Weight weight, int alpha) {
        auto *label = new ElidedLabel(_titleArea);
        label->setObjectName(QLatin1String(name));
        QFont font = quillory::font(size, weight, family);
        label->setFont(font);
        QColor colour = look.text;
        colour.setAlpha(alpha);
        label->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(colour)));
        // Both lines stand at the reading direction's start, whatever the
        // script of their text: a Latin deck title under an Arabic title
        // would else go to the far left.
        label->setAlignment((look.rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
        // Hidden until refreshTitle() runs after the lookup; the spinner holds the place until
        // then.
        label->hide();
        lines->addWidget(label);
        return label;
    };
    _title = makeLine("hostTitle", 18, QFont::DemiBold, 255);
    if (_config.type == QLatin1String("ai_pdf")) _subtitle = makeLine("hostSubtitle", 13, QFont::Normal, 178);
    _spinner = new TitleSpinner(look.text, _titleArea);
    lines->addWidget(_spinner, 0, Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(_titleArea, 1);
    _column->addWidget(bar);
    // The module is appended to the column, so the bar has to be in it already to stand on top.
    rebuildModule();
}

void DialogHandlerBox::rebuildModule() {
    if (_module) {
        // deleteLater() frees the old module only once control is back in the event loop; hiding
        // it takes it off the screen and out of the layout at once.
        _module->hide();
        _module->deleteLater();
    }
    ModuleInputs inputs;
    inputs.type = _config.type;
    inputs.boxUgid = _config.boxUgid;
    inputs.boxTheme = _config.boxTheme;
    // Empty on the first build, before the lookup has ended.
    inputs.boxTitle = _boxTitle;
    inputs.mainButtonLevel = _config.mainButtonLevel;
    inputs.cardTop = _config.cardTop;
    inputs.cardBottom = _config.cardBottom;
    inputs.cardUgid = _config.cardUgid;
    QPointer<DialogHandlerBox> self = this;
    // onDone only reports and close only closes, so a module that wants what the back arrow does
    // calls both. The guarded pointer turns a call made after the host is gone into nothing.
    inputs.onDone = [self] {
        if (self) self->_config.onDone();
    };
    inputs.close = [self] {
        if (self) self->closeHost();
    };
    QWidget *module = createModule(_context, inputs);
    if (!module) module = new QWidget;  // an unknown type: an empty body
    module->setParent(this);
    _module = module;
    _column->addWidget(module, 1);
    module->show();
}

void DialogHandlerBox::refreshTitle() {
    if (!_title) return;
    _spinner->setVisible(_isLoading);
    _title->setVisible(!_isLoading);
    if (_subtitle) _subtitle->setVisible(!_isLoading);
    if (_isLoading) return;
    if (_subtitle) {
        // With two lines the heading is fixed and the deck title goes whole into the second, where
        // the label elides it by width rather than at 20 units.
        _title->setFullText(deckTexts().dialogCreateFlashcards());
        _subtitle->setFullText(_boxTitle);
    } else {
        _title->setFullText(_getFormattedTitle());
    }
}

void DialogHandlerBox::paintEvent(QPaintEvent *) {
    if (_config.type == QLatin1String("review")) return;
    QPainter p(this);
    DeckLook::paintPageBackground(p, rect(), _papercraft);
}

}  // namespace quillory
