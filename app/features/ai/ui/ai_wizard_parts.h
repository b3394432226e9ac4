#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "features/ai/wizard/wizard_inputs.h"

class QLabel;
class QVBoxLayout;

namespace quillory {

class Core;

// The wizard's look: brown on paper with "LucidaGrande" in the papercraft
// theme, violet and white tones on the dark panel otherwise.
struct WizardLook {
    bool paper = false;
    bool rtl = false;
    QString family;  // the texts' font
    QColor ink;
    QColor inkMuted;
    QColor accent;
    QColor accentEnd;
    QColor panel;       // the wide card
    QColor tile;        // a choice not chosen
    QColor tileBorder;  // its outline
    QColor danger;

    static WizardLook of(Core &core);
    QFont font(qreal px, QFont::Weight weight = QFont::Normal) const;
};

// A label in the look's ink (or `colour`), wrapped, plain text.
QLabel *wizardLabel(const QString &text, const WizardLook &look, qreal px, QFont::Weight weight, QWidget *parent,
                    const QColor &colour = {});

// A selectable card: an icon in a round badge (or a code badge) over a
// label; filled with its gradient while chosen.
class ChoiceTile : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceTile(const WizardLook &look, QString label, QWidget *parent = nullptr);
    void setIcon(const QString &resource) { _icon = resource; }
    void setBadge(const QString &badge) { _badge = badge; }
    void setColours(QColor start, QColor end) {
        _start = start;
        _end = end;
    }
    void setRound(bool round) { _round = round; }
    // A picture in its own colours (the subject tiles), not tinted.
    void setFullColourIcon(bool full) { _fullColour = full; }
    void setChosen(bool chosen);
    bool chosen() const { return _chosen; }
    const QString &label() const { return _label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WizardLook _look;
    QString _label;
    QString _icon;
    QString _badge;
    QColor _start;
    QColor _end;
    bool _chosen = false;
    bool _round = false;
    bool _fullColour = false;
};

// The main button (accent gradient, faint when disabled) or a plain text
// button.
class WizardButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Filled, Text, Outlined };
    WizardButton(const WizardLook &look, Kind kind, QString text, QString icon = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    void setIconResource(const QString &icon) {
        _icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WizardLook _look;
    Kind _kind;
    QString _icon;
};

// Ten round chips for the difficulty, with its hints.
class AiLevelPicker : public QWidget {
    Q_OBJECT
public:
    AiLevelPicker(const WizardLook &look, int level, bool showWordsHint, std::function<void(int)> onChanged,
                  QWidget *parent = nullptr);
};

// The chosen photos as tiles with their remove buttons, the add button while
// there is room, and the limit hint.
class AiPhotosGrid : public QWidget {
    Q_OBJECT
public:
    AiPhotosGrid(const WizardLook &look, const QStringList &photos, std::function<void()> onAdd,
                 std::function<void(int)> onRemove, QWidget *parent = nullptr);
    // A photo decoded for its tile: `width` device pixels wide at most,
    // never at full size; null when it cannot be read.
    static QImage decodeForTile(const QString &path, int width);
};

// What the deck's page hands a wizard.
struct AiWizardSetup {
    QString boxUgid;
    QString boxTheme;
    QString boxTitle;
    std::function<void()> onDone;
    // Starts the run, its dialogs over `page`.
    std::function<void(AiGenerationInput input, QWidget *page)> generate;
    // Empty: the desktop's file dialog, the media module's recorder.
    std::function<QCoro::Task<QStringList>(QWidget *context, AiInputHooks::Pick pick, bool several)> pickFiles;
    std::function<AudioRecorder *(QObject *parent)> makeRecorder;
    std::function<void()> pauseAudio;
};

// One wizard layout's state: its own choices and input actions, and the
// step views both layouts build from them.
class AiWizardState : public QWidget {
    Q_OBJECT
public:
    AiWizardState(Core &core, AiWizardSetup setup, QWidget *parent = nullptr);
    ~AiWizardState() override;

    const AiWizardChoices &choices() const { return _choices; }
    AiWizardChoices &choices() { return _choices; }
    AiInputActions &actions() { return *_actions; }
    const AiWizardSetup &setup() const { return _setup; }
    int cap() const;

    // Next on steps 0 to 3, Generate on step 4 (which does not wait).
    void next();
    void back();
    void generate();

protected:
    // Redraws after a change of the choices; `stepToo` when the step's own
    // view must be built again (not while typing).
    virtual void refresh(bool stepToo) = 0;
    // The step's content: `wide` lays grids out for the wide card.
    QWidget *buildStep(int step, bool wide);
    virtual void goToStep(int step);
    WizardLook _look;
    Core &_core;

private:
    QWidget *buildContentTypeStep(bool wide);
    QWidget *buildUploadStep();
    QWidget *buildLanguageStep(bool wide);
    QWidget *buildCardCountStep(bool wide);
    QWidget *buildFocusStep(bool wide);
    QWidget *stepHeader(const QString &title, const QString &question, const QString &icon, QWidget *parent);
    void share();

    AiWizardSetup _setup;
    AiWizardChoices _choices;
    AiInputActions *_actions = nullptr;
};

}  // namespace quillory
