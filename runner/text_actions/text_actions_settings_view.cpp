/*
 * Builds the settings page and the deck picker and keeps both showing what the settings object
 * holds. The widgets store no choice of their own: a user's pick goes to a setter, the setter's
 * signal runs refresh, and refresh writes the stored values back into the controls. A show event
 * asks for a fresh load, whose reply comes back by the same signals. Both classes hold the
 * settings by reference, so the settings object must outlive them.
 */
#include "text_actions/text_actions_settings_view.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "panel/kit/brand.h"
#include "text_actions/text_actions_parts.h"
#include "text_actions/text_actions_settings.h"

namespace quillory::runner {

namespace {

constexpr int kBoxPickerWidth = 190;

// Plain text keeps markup in a label from being interpreted, and word wrap makes the height depend
// on the width.
QLabel *secondary(QWidget *parent, qreal px) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(panelFont(px));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Brand::dim());
    label->setPalette(pal);
    return label;
}

// Options as entries: titles shown, ids kept; the chosen one by id. Titles are plain text in a combo box.
void fill(QComboBox *picker, const QList<TextActionsSettings::Option> &options, const QString &value) {
    const QSignalBlocker quiet(picker);
    // Compares ids and titles in order and rebuilds the entries only on a difference, so a refresh
    // that changes nothing else leaves the list as it is. The blocker keeps the index changes made
    // here from reaching listeners.
    bool same = picker->count() == options.size();
    for (int i = 0; same && i < options.size(); ++i)
        same = picker->itemData(i).toString() == options[i].id && picker->itemText(i) == options[i].title;
    if (!same) {
        picker->clear();
        for (const TextActionsSettings::Option &o : options) picker->addItem(o.title, o.id);
    }
    // Needed after a rebuild too, since adding to an empty combo box selects its first entry. An
    // id that is not in the list gives -1, which shows no selection instead of a wrong one.
    picker->setCurrentIndex(picker->findData(value));
}

// The title has stretch 1 and takes the spare width; the control keeps its own size at the
// trailing edge, which is the left one in a right-to-left layout.
QHBoxLayout *row(LinesLabel *title, QWidget *control) {
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(title, 1, Qt::AlignVCenter);
    line->addSpacing(8);
    line->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignTrailing);
    return line;
}

}  // namespace

TextActionsBoxPicker::TextActionsBoxPicker(TextActionsSettings &settings, QWidget *parent)
    : QComboBox(parent), _settings(settings) {
    setObjectName(QStringLiteral("textActionsBoxPicker"));
    setMaximumWidth(kBoxPickerWidth);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setFocusPolicy(Qt::NoFocus);
    // activated comes only from a user's choice, not from setCurrentIndex, so refreshing the
    // picker never sends a setting back. The id travels as the item's data, because titles need
    // not be unique.
    connect(this, &QComboBox::activated, this, [this](int index) { _settings.setBox(itemData(index).toString()); });
}

void TextActionsBoxPicker::refresh(const QString &help) {
    setToolTip(help);
    setAccessibleName(help);
    fill(this, _settings.boxes(), _settings.boxUgid());
}

TextActionsSettingsView::TextActionsSettingsView(TextActionsSettings &settings, Label label,
                                                 std::function<void()> openApp, QWidget *parent)
    : QWidget(parent), _settings(settings), _label(std::move(label)) {
    setObjectName(QStringLiteral("textActionsSettingsView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    _busy = new QProgressBar(this);
    _busy->setObjectName(QStringLiteral("textActionsSettingsBusy"));
    // An empty range turns the bar into a busy indicator with no percentage.
    _busy->setRange(0, 0);
    _busy->setTextVisible(false);
    _busy->setFixedSize(60, 6);
    auto *busyRow = new QVBoxLayout;
    busyRow->setContentsMargins(0, 8, 0, 8);
    busyRow->addWidget(_busy, 0, Qt::AlignHCenter);
    column->addLayout(busyRow);

    _signedOut = new QWidget(this);
    _signedOut->setObjectName(QStringLiteral("textActionsSignedOut"));
    auto *prompt = new QVBoxLayout(_signedOut);
    prompt->setContentsMargins(0, 8, 0, 8);
    prompt->setSpacing(10);
    _signIn = secondary(_signedOut, 13);
    _signIn->setAlignment(Qt::AlignCenter);
    prompt->addWidget(_signIn);
    _openApp = new QPushButton(_signedOut);
    _openApp->setObjectName(QStringLiteral("textActionsSettingsOpenApp"));
    _openApp->setFocusPolicy(Qt::NoFocus);
    prompt->addWidget(_openApp, 0, Qt::AlignHCenter);
    column->addWidget(_signedOut);

    _page = new QWidget(this);
    _page->setObjectName(QStringLiteral("textActionsSettingsPage"));
    auto *page = new QVBoxLayout(_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);
    _hint = secondary(_page, 12);
    page->addWidget(_hint);
    const auto title = [this] {
        auto *t = new LinesLabel(2, _page);
        t->setFont(panelFont(13));
        return t;
    };
    _targetTitle = title();
    _target = new QComboBox(_page);
    _target->setObjectName(QStringLiteral("textActionsTargetLang"));
    page->addLayout(row(_targetTitle, _target));
    _explainTitle = title();
    _explain = new QComboBox(_page);
    _explain->setObjectName(QStringLiteral("textActionsExplainLang"));
    page->addLayout(row(_explainTitle, _explain));

    auto *deck = new QVBoxLayout;
    deck->setSpacing(4);
    _deckTitle = title();
    // The link and the picker share one holder, so the row has a single control to align; refresh
    // shows one of the two, depending on whether there are decks.
    auto *deckControl = new QWidget(_page);
    auto *deckStack = new QHBoxLayout(deckControl);
    deckStack->setContentsMargins(0, 0, 0, 0);
    _noBoxes = new QPushButton(deckControl);
    _noBoxes->setObjectName(QStringLiteral("textActionsSettingsNoBoxes"));
    _noBoxes->setFlat(true);
    _noBoxes->setCursor(Qt::PointingHandCursor);
    _noBoxes->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; text-align: right; }").arg(Brand::css(Brand::blue())));
    _box = new TextActionsBoxPicker(_settings, deckControl);
    deckStack->addWidget(_noBoxes);
    deckStack->addWidget(_box);
    deck->addLayout(row(_deckTitle, deckControl));
    _deckHint = secondary(_page, 11);
    _deckHint->setObjectName(QStringLiteral("textActionsDeckHint"));
    deck->addWidget(_deckHint);
    page->addLayout(deck);

    auto *length = new QVBoxLayout;
    length->setSpacing(6);
    _lengthTitle = secondary(_page, 13);
    length->addWidget(_lengthTitle);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    // The group makes the two buttons act as one switch: checking either unchecks the other. It
    // does not own them; their parent is the page.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QPushButton **b : {&_short, &_long}) {
        *b = new QPushButton(_page);
        (*b)->setCheckable(true);
        (*b)->setFocusPolicy(Qt::NoFocus);
        group->addButton(*b);
        segments->addWidget(*b, 1);
    }
    _short->setObjectName(QStringLiteral("textActionsShort"));
    _long->setObjectName(QStringLiteral("textActionsLong"));
    connect(_short, &QPushButton::clicked, this, [this] { _settings.setExplainLength(QStringLiteral("short")); });
    connect(_long, &QPushButton::clicked, this, [this] { _settings.setExplainLength(QStringLiteral("long")); });
    length->addLayout(segments);
    page->addLayout(length);
    column->addWidget(_page);

    connect(_target, &QComboBox::activated, this,
            [this](int i) { _settings.setTargetLang(_target->itemData(i).toString()); });
    connect(_explain, &QComboBox::activated, this,
            [this](int i) { _settings.setExplainLang(_explain->itemData(i).toString()); });
    connect(_openApp, &QPushButton::clicked, this, openApp);
    connect(_noBoxes, &QPushButton::clicked, this, openApp);
    // The signals share one type, a member function without arguments, which lets a single loop
    // connect them. One reply may therefore run refresh several times, so refresh has to be cheap
    // to repeat.
    for (auto signal : {&TextActionsSettings::loadedChanged, &TextActionsSettings::signedInChanged,
                        &TextActionsSettings::targetLangChanged, &TextActionsSettings::explainLangChanged,
                        &TextActionsSettings::explainLengthChanged, &TextActionsSettings::boxUgidChanged,
                        &TextActionsSettings::boxesChanged, &TextActionsSettings::languagesChanged})
        connect(&_settings, signal, this, &TextActionsSettingsView::refresh);
    // Fills in the texts and the visible part now, since no signal comes until a setting changes.
    refresh();
}

// The loaded flag is not cleared here, so from the second show on the known values stay visible
// until the reply arrives, without the busy bar.
void TextActionsSettingsView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _settings.load();
}

void TextActionsSettingsView::refresh() {
    // Exactly one of the three parts is visible: the busy bar before loading, then the sign-in
    // prompt or the page. The hidden parts are filled as well, so they are up to date when their
    // turn comes.
    const bool loaded = _settings.loaded();
    _busy->setVisible(!loaded);
    _signedOut->setVisible(loaded && !_settings.signedIn());
    _page->setVisible(loaded && _settings.signedIn());
    _signIn->setText(_label(QStringLiteral("taSignIn")));
    _openApp->setText(_label(QStringLiteral("openApp")));
    _hint->setText(_label(QStringLiteral("taHint")));
    _targetTitle->setText(_label(QStringLiteral("taTargetLanguage")));
    _target->setAccessibleName(_targetTitle->text());
    fill(_target, _settings.languages(), _settings.targetLang());
    _explainTitle->setText(_label(QStringLiteral("taExplainLanguage")));
    _explain->setAccessibleName(_explainTitle->text());
    fill(_explain, _settings.languages(), _settings.explainLang());
    const QString saveTo = _label(QStringLiteral("taSaveTo"));
    _deckTitle->setText(saveTo);
    // With no decks the link takes the picker's place and the hint below goes too.
    const bool noBoxes = _settings.boxes().isEmpty();
    _noBoxes->setText(_label(QStringLiteral("taNoBoxes")));
    _noBoxes->setVisible(noBoxes);
    _box->setVisible(!noBoxes);
    _box->refresh(saveTo);
    _deckHint->setText(_label(QStringLiteral("taDeckHint")));
    _deckHint->setVisible(!noBoxes);
    _lengthTitle->setText(_label(QStringLiteral("taExplainLength")));
    _short->setText(_label(QStringLiteral("taShort")));
    _long->setText(_label(QStringLiteral("taLong")));
    // Any value but "long" counts as short, so one button is always checked. An exclusive group
    // ignores unchecking its checked button: going from short to long, the first line does nothing
    // and the second moves the check. Going back, the first line moves it and the second finds
    // nothing to do.
    _short->setChecked(_settings.explainLength() != QLatin1String("long"));
    _long->setChecked(_settings.explainLength() == QLatin1String("long"));
}

}  // namespace quillory::runner
