#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

#include "features/notebooks/study_guide.model.h"
#include "features/notebooks/ui/note_widgets.h"
#include "features/notebooks/ui/notebook_look.h"

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class QHBoxLayout;

namespace quillory {

class AnimationClock;
class NoteContentRenderer;
class PillButton;

// One section of a guide: its title, difficulty, the tutor chip and the
// edit toggle above its content, or its question with the answer behind a
// button, or the editor of its markdown. The flags belong to the card's
// place: a new section at the same place keeps them.
class SectionCard : public NotePanel {
    Q_OBJECT
public:
    using SaveAction = std::function<QCoro::Task<void>(QString content)>;

    SectionCard(const GuideSection &section, int index, const NotebookLook &look, const AnimationClock &clock,
                SaveAction save, std::function<void()> askTutor, QWidget *parent = nullptr);

    void setSection(const GuideSection &section);
    const GuideSection &section() const { return _section; }
    bool isQuestion() const { return _section.question && !_section.question->isEmpty(); }

    bool answerShown() const { return _answerShown; }
    bool editing() const { return _editing; }
    bool saving() const { return _saving; }
    void toggleAnswer();
    void toggleEditing();
    void cancelEditing();
    // Saves the editor's text as typed.
    void save();
    QPlainTextEdit *editor() const { return _editor; }

    // The colour of a difficulty's band.
    static QColor bandColor(int difficulty);

private:
    void rebuild();
    void build();
    QCoro::Task<void> runSave();

    GuideSection _section;
    int _index;
    NotebookLook _look;
    const AnimationClock &_clock;
    SaveAction _saveAction;
    std::function<void()> _askTutor;
    bool _answerShown = false, _editing = false, _saving = false;

    QHBoxLayout *_header = nullptr;
    QVBoxLayout *_body = nullptr;
    QPlainTextEdit *_editor = nullptr;
    QWidget *_editorBox = nullptr;
    PillButton *_saveButton = nullptr;
    QWidget *_saveRing = nullptr;
};

}  // namespace quillory
