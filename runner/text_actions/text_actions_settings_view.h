#pragma once

#include <QComboBox>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quillory::runner {

class LinesLabel;
class TextActionsSettings;

// The deck picker: the decks by title, at most 190 wide; its help text is its
// tooltip and name. A choice goes through the settings' setter.
class TextActionsBoxPicker : public QComboBox {
    Q_OBJECT
public:
    TextActionsBoxPicker(TextActionsSettings &settings, QWidget *parent = nullptr);
    void refresh(const QString &help);

private:
    TextActionsSettings &_settings;
};

// The text-action settings page: the languages, the explanation length and
// the deck, as the UI program keeps them. It loads them at every show.
class TextActionsSettingsView : public QWidget {
    Q_OBJECT
public:
    using Label = std::function<QString(const QString &key)>;
    TextActionsSettingsView(TextActionsSettings &settings, Label label, std::function<void()> openApp,
                            QWidget *parent = nullptr);
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillLanguages(QComboBox *picker, const QString &value);

    TextActionsSettings &_settings;
    Label _label;
    QProgressBar *_busy;
    QWidget *_signedOut;
    QLabel *_signIn;
    QPushButton *_openApp;
    QWidget *_page;
    QLabel *_hint;
    LinesLabel *_targetTitle;
    QComboBox *_target;
    LinesLabel *_explainTitle;
    QComboBox *_explain;
    LinesLabel *_deckTitle;
    QPushButton *_noBoxes;
    TextActionsBoxPicker *_box;
    QLabel *_deckHint;
    QLabel *_lengthTitle;
    QPushButton *_short;
    QPushButton *_long;
};

}  // namespace quillory::runner
