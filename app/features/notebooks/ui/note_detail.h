#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "features/notebooks/study_guide.model.h"
#include "features/notebooks/ui/notebook_look.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quillory {

class ElidedLabel;
class NoteGuideSaver;
class NoteProvider;
class NotebooksModule;
class SectionCard;
struct NoteTutorInputs;

// The page of one note: a spinner until it is loaded, then its header and
// the processing view, the error view or its guide, section by section. It
// follows the provider, so a note that finishes while open shows its guide
// by itself.
class NoteDetail : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Processing, Error, Guide };

    NoteDetail(NotebooksModule &notebooks, QString noteUgid, QWidget *parent = nullptr);
    ~NoteDetail() override;

    const QString &noteUgid() const { return _noteUgid; }
    State state() const { return _state; }
    QList<SectionCard *> cards() const { return _cards; }
    // How many times a guide's text was parsed.
    int parses() const { return _parses; }

    void openFiles();
    void back();
    // What the tutor would be handed for section `index`.
    NoteTutorInputs tutorInputs(int index) const;

private:
    void refresh();
    void showGuide(const QString &json);
    QCoro::Task<void> saveSection(int index, QString content);
    void askTutor(int index);

    NotebooksModule &_notebooks;
    NoteProvider &_provider;
    QString _noteUgid;
    NotebookLook _look;
    State _state = State::Loading;
    std::optional<QString> _parsedText;
    StudyGuide _guide;
    int _parses = 0;
    NoteGuideSaver *_saver = nullptr;

    QWidget *_header = nullptr;
    ElidedLabel *_title = nullptr;
    QStackedWidget *_body = nullptr;
    QWidget *_loadingPage = nullptr, *_processingPage = nullptr, *_errorPage = nullptr, *_guidePage = nullptr;
    QVBoxLayout *_cardColumn = nullptr;
    QList<SectionCard *> _cards;
};

// The sheet listing a note's files, each with its size and a delete button.
QWidget *noteFilesDrawer(NotebooksModule &notebooks, const NotebookLook &look);

}  // namespace quillory
