/*
 * Chooses and builds the view for a module type. DeckModules maps types to builders,
 * createModule() asks it first and falls back to a ModulePlaceholder for the two AI types, and any
 * other type yields null. The placeholder is a plain page that takes the focus when shown so that
 * Escape can reach its callback.
 */
#include "features/decks/ui/module_factory.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/ai/story/ui/story_screen.h"
#include "features/decks/decks_module.h"
#include "l10n/texts/decks_texts.h"
#include "ui/overlay_host.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

void DeckModules::add(const QString &type, Builder builder) {
    _builders.insert(type, std::move(builder));
}

// The const lookup adds no entry for an unknown type. A stored builder must be callable, since
// calling an empty std::function throws.
QWidget *DeckModules::build(Core &context, const ModuleInputs &inputs) const {
    const auto found = _builders.constFind(inputs.type);
    return found == _builders.cend() ? nullptr : (*found)(context, inputs);
}

QWidget *createModule(DecksModule &decks, const ModuleInputs &in) {
    Core &context = decks.core();
    // Registered builders come first, so adding one for "ai" or "ai_pdf" replaces the placeholder
    // without a change here. The widgets made below have no parent, so the caller has to take
    // ownership.
    if (QWidget *module = decks.deckModules().build(context, in)) return module;
    const QString &type = in.type;
    if (type == QLatin1String("ai_pdf"))
        return new ModulePlaceholder(context, QStringLiteral("AiFileProcessorModule"), {}, false);
    if (type == QLatin1String("ai"))
        return new ModulePlaceholder(context, type, {}, false, deckTexts().dialogFeatureUnderDevelopment());
    return nullptr;
}

QWidget *createStoryScreen(Core &context, const QString &boxUgid, const QString &boxTitle) {
    return new StoryScreen(context, boxUgid, boxTitle);
}

ModulePlaceholder::ModulePlaceholder(Core &context, QString moduleName, std::function<void()> onEscape,
                                     bool closeControl, QString headline, QWidget *parent)
    : QWidget(parent), _name(std::move(moduleName)), _onEscape(std::move(onEscape)) {
    setObjectName(QStringLiteral("modulePlaceholder"));
    setFocusPolicy(Qt::StrongFocus);
    const DeckLook look = DeckLook::of(context.core());
    look.applyDirection(this);
    if (closeControl) {
        // Without the host's title bar the page is drawn on its own.
        setAttribute(Qt::WA_StyledBackground);
        // A QWidget subclass paints a style sheet background only with the attribute set above.
        // The selector names this class, with "--" standing for "::", so the child labels don't
        // inherit the rule.
        setStyleSheet(QStringLiteral("quillory--ModulePlaceholder{background:%1;}").arg(Theme::css(look.background)));
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    if (closeControl) {
        auto *close = new QPushButton(this);
        close->setObjectName(QStringLiteral("placeholderClose"));
        close->setFlat(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setFixedSize(40, 40);
        close->setIcon(QIcon(MenuIcons::tinted(QStringLiteral(":/images/deck/close.svg"), 22, look.text, 2.0)));
        close->setIconSize(QSize(22, 22));
        close->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
        connect(close, &QPushButton::clicked, this, [this] {
            if (_onEscape) _onEscape();
        });
        // Leading follows the layout direction, so the button sits on the right in a right-to-left
        // language.
        column->addWidget(close, 0, Qt::AlignLeading | Qt::AlignTop);
    }
    // This stretch and the equal one at the end share the spare height and keep the sign and text
    // vertically centred.
    column->addStretch(1);
    auto *sign = new QLabel(this);
    sign->setPixmap(MenuIcons::tinted(QStringLiteral(":/images/deck/construction.svg"), 64, look.mutedText, 2.0));
    sign->setAlignment(Qt::AlignCenter);
    column->addWidget(sign);
    column->addSpacing(16);
    const auto addLine = [&](const QString &text, int size, QFont::Weight weight, const QColor &colour) {
        auto *line = new QLabel(text, this);
        // Plain text shows any markup in a module name literally instead of rendering it.
        line->setTextFormat(Qt::PlainText);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        line->setFont(quillory::font(size, weight, look.fontFamily));
        line->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::css(colour)));
        column->addWidget(line);
        return line;
    };
    if (!headline.isEmpty()) {
        addLine(headline, 18, QFont::DemiBold, look.text)->setObjectName(QStringLiteral("placeholderHeadline"));
        column->addSpacing(8);
    }
    addLine(deckTexts().dialogModuleAvailableSoon(_name), 15, QFont::Normal, look.mutedText)
        ->setObjectName(QStringLiteral("placeholderMessage"));
    column->addStretch(1);
}

void ModulePlaceholder::keyPressEvent(QKeyEvent *event) {
    // Without a callback Escape goes to the base class, which ignores it, so the event travels on
    // to the parent and the host can still react.
    if (event->key() == Qt::Key_Escape && _onEscape) {
        _onEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModulePlaceholder::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Key presses go only to the widget with the focus, so it is taken on each show; otherwise
    // Escape would need a click on the page first.
    setFocus(Qt::OtherFocusReason);
}

}  // namespace quillory
