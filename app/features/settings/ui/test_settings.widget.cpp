/*
 * Shows two study switches, for adding cards during a test and for back-card TTS, and ties them to
 * the stored preferences. Two cached flags hold what the rows show: loadSettings() fills them, a
 * toggle handler changes one once its write succeeds, and redraw() passes them to the rows.
 * Language and theme changes only redraw, without reading the preferences again.
 */
#include "features/settings/ui/test_settings.widget.h"

#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/settings/test.settings.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "widgets/common/app_direction.h"

namespace quillory {

TestSettingsWidget::TestSettingsWidget(Core &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("testSettingsWidget"));
    _section = SettingsSection::filling(this);
    _addCards = new SettingsSwitchRow;
    _addCards->setObjectName(QStringLiteral("settings-allow-add-cards"));
    _backTts = new SettingsSwitchRow;
    _backTts->setObjectName(QStringLiteral("settings-back-card-tts"));
    _section->addRow(_addCards);
    _section->addRow(_backTts);
    AppDirection::apply(this, context.localeProvider());
    connect(&context.localeProvider(), &LocaleProvider::changed, this, [this] { redraw(); });
    connect(&context.themeProvider(), &ThemeProvider::changed, this, [this] { redraw(); });
    redraw();
    // Queued, so the preferences are read after the first draw, once the event loop runs; the call
    // is dropped if the widget is destroyed before that.
    QMetaObject::invokeMethod(
        this, [this] { loadSettings(); }, Qt::QueuedConnection);
}

void TestSettingsWidget::loadSettings() {
    _allowAddCards = getAllowAddCardsDuringTest(_context.preferences());
    _showBackTts = getShowBackCardTts(_context.preferences());
    redraw();
}

void TestSettingsWidget::handleToggle(bool on) {
    // Written first, shown after; a failed write leaves the switch as it was.
    if (setAllowAddCardsDuringTest(_context.preferences(), on)) _allowAddCards = on;
    // Also runs after a failed write: if the flag is false and turning it on fails, the row is
    // given false again.
    redraw();
}

void TestSettingsWidget::handleBackCardTtsToggle(bool on) {
    if (setShowBackCardTts(_context.preferences(), on)) _showBackTts = on;
    redraw();
}

void TestSettingsWidget::redraw() {
    const SettingsTexts &l = settingsTexts();
    const bool paper = settings_look::isPaper(_context.themeProvider().themeName());
    const QString language = _context.localeProvider().languageCode();
    _section->setLook(paper, language);
    _section->setHeading(l.flashcardStudySection());
    // The rows keep the callbacks below; the pointer turns null with the widget, which makes a
    // late call do nothing.
    QPointer<TestSettingsWidget> self(this);
    SettingsSwitchLook add;
    add.icon = SettingsIcon::addCard;
    add.title = l.allowAddCardsDuringTest();
    add.hint = l.allowAddCardsDuringTestDescription();
    add.value = _allowAddCards;
    add.paper = paper;
    add.fontFamily = settings_look::fontFamily(language, paper);
    add.onChanged = [self](bool on) {
        if (self) self->handleToggle(on);
    };
    _addCards->setLook(add);
    // The copy brings the shared look but also the first row's onChanged; without its replacement
    // below, this switch would write the other preference.
    SettingsSwitchLook tts = add;
    tts.icon = SettingsIcon::voice;
    tts.title = l.showBackCardTts();
    tts.hint = l.showBackCardTtsDescription();
    tts.value = _showBackTts;
    tts.onChanged = [self](bool on) {
        if (self) self->handleBackCardTtsToggle(on);
    };
    _backTts->setLook(tts);
}

}  // namespace quillory
