#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "features/decks/ui/deck_sheet_parts.h"

class QAbstractButton;

namespace quillory {

class Core;
class OverlayEntry;
class DeckSwitch;
class BalanceSlider;

// The study settings of one deck: how its cards are shuffled and flipped in
// study and test sessions (kept on this device) and, when the deck has
// reserve cards, how many new cards a session brings in (kept on the
// server). Nothing is stored before Save.
class BalanceCardsSettingDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int, 10> kBalanceOptions = {10, 15, 20, 25, 30, 40, 50, 60, 70, 80};

    BalanceCardsSettingDialog(Core &context, QString boxUgid, QString themeName, bool hasReserveCards,
                              std::function<void()> onSaved, QWidget *parent = nullptr);

    void setEntry(OverlayEntry *entry);

    // The option nearest to `value`; a value halfway between two goes to the
    // smaller.
    static int nearestOption(qint64 value);
    // The number in Persian digits.
    static QString persianNumber(int value);

    bool shuffleStudy() const { return _shuffleStudy; }
    bool shuffleTest() const { return _shuffleTest; }
    bool flipStudy() const { return _flipStudy; }
    bool flipTest() const { return _flipTest; }
    int balanceCards() const { return _balanceCards; }
    std::optional<int> loadedBalance() const { return _loadedBalance; }
    bool isSaving() const { return _isSaving; }
    bool hasBalanceBlock() const { return _slider != nullptr; }

    // The user's own moves, as the switches, slider and values make them.
    // `index` counts the switches in their order on the sheet.
    void toggleSwitch(int index);
    void chooseBalance(int cards);
    QWidget *switchWidget(int index) const;
    QWidget *sliderWidget() const;
    QAbstractButton *saveButton() const { return _save; }
    QAbstractButton *cancelButton() const { return _cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> _loadSettings();
    QCoro::Task<void> _saveSettings();
    QWidget *_buildToggleOption(const QString &title, const QString &description, int index);
    QWidget *_buildBalanceSlider();
    // Throws when a list could not be written.
    void _saveShuffleSettings();
    bool &flag(int index);
    void refreshControls();
    void closeSheet();

    Core &_context;
    QString _boxUgid;
    QString _themeName;
    bool _hasReserveCards;
    std::function<void()> _onSaved;
    DeckSheetPalette _palette;
    QString _languageCode;

    bool _shuffleStudy = false;
    bool _shuffleTest = false;
    bool _flipStudy = false;
    bool _flipTest = false;
    int _balanceCards = 15;
    std::optional<int> _loadedBalance;
    QSet<QString> _changedSettings;
    bool _isSaving = false;
    bool _closed = false;

    QPointer<OverlayEntry> _entry;
    std::array<DeckSwitch *, 4> _switches{};
    BalanceSlider *_slider = nullptr;
    DeckSheetButton *_save = nullptr;
    DeckSheetButton *_cancel = nullptr;
};

}  // namespace quillory
