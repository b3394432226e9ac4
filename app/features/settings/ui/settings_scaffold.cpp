/*
 * Builds a topic page as a title bar over a scrolling column and paints the page background
 * beneath both. The constructor creates the widgets once and takes in ready-made sections;
 * retranslate() then sets the title, its font and colour and the back button's texts, at the end
 * of construction and on each language or theme change. It leaves the sections alone, so they have
 * to follow such changes themselves.
 */
#include "features/settings/ui/settings_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/navigator.h"
#include "widgets/common/app_direction.h"

namespace quillory {

namespace {

// Draws itself entirely, without the base class's painting, in `color`, which retranslate() sets
// before the first paint.
class SettingsBackButton : public QPushButton {
public:
    explicit SettingsBackButton(QWidget *parent) : QPushButton(parent) {
        setFixedSize(40, 40);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
    }
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alpha(color, 0.08));
            p.drawEllipse(QRectF(rect()));
        }
        // The arrow points to the start side.
        if (layoutDirection() == Qt::RightToLeft) {
            // Mirrors about the button's middle: x becomes 40 - x, so the glyph's box from 9 to 31
            // keeps its place while the arrow turns round.
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        paintSettingsIcon(p, SettingsIcon::back, QRectF(9, 9, 22, 22), color);
    }
};

}  // namespace

SettingsScaffold::SettingsScaffold(Core &context, std::function<QString()> title, QList<QWidget *> sections,
                                   QWidget *parent)
    : QWidget(parent), _context(context), _titleText(std::move(title)) {
    setObjectName(QStringLiteral("settingsScaffold"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 16, 4);
    bar->setSpacing(8);
    _back = new SettingsBackButton(this);
    _back->setObjectName(QStringLiteral("settingsBack"));
    // The navigator is looked up at the click, since the page may get its final parent only after
    // construction; with nothing to pop, the click does nothing.
    connect(_back, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this); nav && nav->canPop()) nav->pop();
    });
    bar->addWidget(_back);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("settingsTitle"));
    _title->setTextFormat(Qt::PlainText);
    bar->addWidget(_title, 1);
    column->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page paints its own background; a styled scroll area would fill its
    // viewport with the palette's base colour over it.
    QPalette clear = scroll->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    // setWidget() below turns background filling on for the body, so the Window colour it inherits
    // must be transparent too, or it would cover the page.
    clear.setColor(QPalette::Window, Qt::transparent);
    scroll->setPalette(clear);
    scroll->viewport()->setPalette(clear);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("settingsBody"));
    body->setAutoFillBackground(false);
    _sections = new QVBoxLayout(body);
    _sections->setContentsMargins(20, 4, 20, 24);
    _sections->setSpacing(12);
    // The layout makes each section a child of the body, so the sections are deleted with the
    // page.
    for (QWidget *section : sections) _sections->addWidget(section);
    // Takes the spare height so that a short page stays at the top. A section added later through
    // sections() must go in before it, at count() - 1: with three sections the stretch is item 3
    // and count() is 4.
    _sections->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    AppDirection::apply(this, context.localeProvider());
    connect(&context.localeProvider(), &LocaleProvider::changed, this, [this] { retranslate(); });
    connect(&context.themeProvider(), &ThemeProvider::changed, this, [this] { retranslate(); });
    retranslate();
}

void SettingsScaffold::retranslate() {
    const bool paper = settings_look::isPaper(_context.themeProvider().themeName());
    const QString language = _context.localeProvider().languageCode();
    const ThemeRoles &r = settings_look::roles(paper);
    _title->setText(_titleText ? _titleText() : QString());
    _title->setFont(quillory::font(20, QFont::DemiBold, settings_look::headingFamily(language, paper)));
    QPalette pal = _title->palette();
    pal.setColor(QPalette::WindowText, r.ink);
    _title->setPalette(pal);
    // The cast holds because the constructor only ever puts a SettingsBackButton here. `color` is
    // a plain field, so setting it repaints nothing; the update() below does.
    static_cast<SettingsBackButton *>(_back)->color = r.ink;
    _back->setToolTip(currentText(&SharedTexts::commonBack, "Back"));
    _back->setAccessibleName(_back->toolTip());
    update();
}

void SettingsScaffold::paintEvent(QPaintEvent *) {
    QPainter p(this);
    settings_look::paintPage(p, rect(), settings_look::isPaper(_context.themeProvider().themeName()));
}

}  // namespace quillory
