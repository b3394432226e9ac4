/*
 * Shows the offered languages as a list and turns the user's choice into the app's language. A
 * click on a row changes only `_selected`; nothing is stored until Continue or Skip, which both
 * end in finish(). That sets the locale, writes the preferences and moves on to the login screen.
 * Texts and fonts are filled in by restyle(), at construction and again when the locale changes,
 * while restyleRows() redraws just the list and is what a click runs.
 */
#include "features/sign_in/ui/language_selection.screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/app_themes.h"
#include "core/core.h"
#include "l10n/current_text.h"
#include "l10n/texts/sign_in_texts.h"
#include "providers/locale.provider.h"
#include "services/preferences.h"
#include "ui/navigator.h"
#include "ui/sign_in_backdrop.h"

namespace quillory {

namespace {

const QColor kAccent(0x61, 0xE4, 0xDC);

QFont fontFor(const QString &code, int points, QFont::Weight weight = QFont::Normal) {
    QFont f(AppThemes::getFontFamily(code, QStringLiteral("LexendDeca")));
    f.setPointSize(points);
    f.setWeight(weight);
    return f;
}

}  // namespace

QString LanguageSelectionScreen::defaultLanguageFor(const QString &systemLocale) {
    QString code = LocaleProvider::canonicalCode(systemLocale);
    // Has to come before the lookup: the list is asked for "no", not for "nb" or "nn".
    if (code == QLatin1String("nb") || code == QLatin1String("nn")) code = QStringLiteral("no");
    return LocaleProvider::appLocales().contains(code) ? code : QStringLiteral("en");
}

// `_selected` is copied from `_defaultLanguage`, which works because the header declares the
// default first. So a language is chosen from the start, and Continue works without a click.
LanguageSelectionScreen::LanguageSelectionScreen(Core &context, QWidget *parent)
    : QWidget(parent),
      _context(context),
      _defaultLanguage(defaultLanguageFor(QLocale::system().name())),
      _selected(_defaultLanguage) {
    setObjectName(QStringLiteral("languageSelection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);

    auto *top = new QHBoxLayout();
    top->addStretch(1);
    _skip = new QPushButton(this);
    _skip->setObjectName(QStringLiteral("languageSkip"));
    _skip->setFlat(true);
    _skip->setCursor(Qt::PointingHandCursor);
    _skip->setStyleSheet(
        QStringLiteral("QPushButton{color:rgba(255,255,255,178);border:none;background:transparent;}"));
    top->addWidget(_skip);
    column->addLayout(top);

    _icon = new QLabel(QStringLiteral("文A"), this);
    _icon->setAlignment(Qt::AlignCenter);
    _icon->setStyleSheet(QStringLiteral("color:#61E4DC;"));
    column->addWidget(_icon);
    _title = new QLabel(this);
    _title->setAlignment(Qt::AlignCenter);
    // Translated text is shown as it is and not read as markup.
    _title->setTextFormat(Qt::PlainText);
    _title->setStyleSheet(QStringLiteral("color:white;"));
    column->addWidget(_title);
    _subtitle = new QLabel(this);
    _subtitle->setAlignment(Qt::AlignCenter);
    _subtitle->setTextFormat(Qt::PlainText);
    _subtitle->setStyleSheet(QStringLiteral("color:rgba(255,255,255,178);"));
    column->addWidget(_subtitle);
    column->addSpacing(16);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("languageList"));
    _list->setFixedWidth(450);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setStyleSheet(
        QStringLiteral("QListWidget{background:rgba(255,255,255,13);border-radius:16px;padding:6px;outline:none;}"
                       "QListWidget::item{padding:8px;border-radius:10px;}"
                       "QScrollBar:vertical{background:transparent;width:6px;}"
                       "QScrollBar::handle:vertical{background:rgba(255,255,255,60);border-radius:3px;}"
                       "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"));
    // Rows carry just their code and height here; restyleRows() adds text and colours and finds
    // the language again through UserRole. The list owns the items.
    for (const QString &code : LocaleProvider::appLocales()) {
        auto *item = new QListWidgetItem(_list);
        item->setData(Qt::UserRole, code);
        item->setSizeHint(QSize(0, 46));
    }
    connect(_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { select(item->data(Qt::UserRole).toString()); });
    column->addWidget(_list, 1, Qt::AlignHCenter);
    column->addSpacing(16);

    _continue = new QPushButton(this);
    _continue->setObjectName(QStringLiteral("languageContinue"));
    _continue->setCursor(Qt::PointingHandCursor);
    _continue->setMaximumWidth(300);
    _continue->setFixedHeight(50);
    _continue->setMinimumWidth(200);
    _continue->setStyleSheet(
        QStringLiteral("QPushButton{background:#61E4DC;color:#00123E;border:none;border-radius:14px;}"));
    column->addWidget(_continue, 0, Qt::AlignHCenter);

    connect(_skip, &QPushButton::clicked, this, &LanguageSelectionScreen::skipToLogin);
    connect(_continue, &QPushButton::clicked, this, &LanguageSelectionScreen::continueToLogin);
    connect(&_context.localeProvider(), &LocaleProvider::changed, this, &LanguageSelectionScreen::restyle);
    // The buttons and the two text labels are blank until this first call.
    restyle();
}

void LanguageSelectionScreen::restyle() {
    const QString code = _context.localeProvider().languageCode();
    _skip->setFont(fontFor(code, 14));
    _skip->setText(currentText(&SignInTexts::commonSkip, "Skip"));
    // The icon shows a Chinese character, so its font stays that of "zh" whatever the interface
    // language is.
    _icon->setFont(fontFor(QStringLiteral("zh"), 40, QFont::Bold));
    _title->setFont(fontFor(code, 24, QFont::Bold));
    _title->setText(currentText(&SignInTexts::languageSelectTitle, "Select Your Language"));
    _subtitle->setFont(fontFor(code, 14));
    _subtitle->setText(currentText(&SignInTexts::languageSelectSubtitle, "Choose your preferred language"));
    _continue->setFont(fontFor(code, 16, QFont::DemiBold));
    _continue->setText(currentText(&SignInTexts::boxContinue, "Continue"));
    _continue->setEnabled(!_selected.isEmpty());
    restyleRows();
}

// Writes every row anew from `_selected`, which also takes the mark off the row that had it. Each
// name is set in the font of its own language, not in that of the interface.
void LanguageSelectionScreen::restyleRows() {
    for (int i = 0; i < _list->count(); ++i) {
        QListWidgetItem *item = _list->item(i);
        const QString code = item->data(Qt::UserRole).toString();
        const bool selected = code == _selected;
        item->setFont(fontFor(code, 16, selected ? QFont::DemiBold : QFont::Normal));
        item->setText((selected ? QStringLiteral("◉   ") : QStringLiteral("○   ")) +
                      LocaleProvider::getLanguageName(code) + (selected ? QStringLiteral("   ✓") : QString()));
        item->setForeground(selected ? kAccent : QColor(Qt::white));
        QColor tint = kAccent;
        tint.setAlphaF(0.15);
        item->setBackground(selected ? QBrush(tint) : QBrush(Qt::transparent));
    }
}

void LanguageSelectionScreen::select(const QString &code) {
    // A code that is not offered leaves the earlier selection standing.
    if (!LocaleProvider::appLocales().contains(code)) return;
    _selected = code;
    restyleRows();
}

void LanguageSelectionScreen::continueToLogin() {
    if (_selected.isEmpty()) return;
    finish(_selected);
}

// Ignores a row that was clicked: with "en" as default and "fr" selected, Skip stores "en".
void LanguageSelectionScreen::skipToLogin() {
    finish(_defaultLanguage);
}

void LanguageSelectionScreen::finish(const QString &code) {
    // Set before the navigation, so the login screen is built with the new language already in
    // place.
    _context.localeProvider().setLocale(code);
    Preferences &prefs = _context.preferences();
    prefs.setBool(QStringLiteral("language_selected"), true);
    prefs.setString(QStringLiteral("ai_language"), code);
    // Without a navigator the choice is stored all the same and this screen stays. The replacement
    // comes last because nothing here should run on a screen that has been replaced.
    if (Navigator *navigator = Navigator::of(this)) navigator->pushReplacementNamed(QString::fromLatin1(kLoginRoute));
}

void LanguageSelectionScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintSignInBackdrop(painter, rect());
}

}  // namespace quillory
