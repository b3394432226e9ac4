#pragma once

#include <QWidget>

namespace quillory {

class Core;
class SettingsSection;
class SettingsSwitchRow;

// The study-and-test switches for all decks: adding cards during a test and
// the pronunciation button of a card's back. Both show off until read.
class TestSettingsWidget : public QWidget {
public:
    explicit TestSettingsWidget(Core &context, QWidget *parent = nullptr);
    SettingsSwitchRow *addCardsRow() const { return _addCards; }
    SettingsSwitchRow *backTtsRow() const { return _backTts; }
    bool allowAddCards() const { return _allowAddCards; }
    bool showBackTts() const { return _showBackTts; }

    void handleToggle(bool on);
    void handleBackCardTtsToggle(bool on);

private:
    void loadSettings();
    void redraw();

    Core &_context;
    bool _allowAddCards = false;
    bool _showBackTts = false;
    SettingsSection *_section;
    SettingsSwitchRow *_addCards;
    SettingsSwitchRow *_backTts;
};

}  // namespace quillory
