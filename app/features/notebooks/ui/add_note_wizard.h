#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/notebooks/note_creation.h"
#include "features/notebooks/ui/notebook_look.h"
#include "models/cloud_file.model.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace quillory {

class NotebooksModule;
class NoteTile;
class PillButton;

// The full page on which a note is made: a title and its sources (files,
// cloud files or a video link), then the guide's language, then its
// subject. Only the footer moves on; nothing leads back. Generate creates
// the note, attaches the sources and starts its poll; a failure removes the
// half-made note and says why in a red bar.
class AddNoteWizard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 10;
    static constexpr int kSnackMs = 5000;

    AddNoteWizard(NotebooksModule &notebooks, QString noteType, QWidget *parent = nullptr);
    ~AddNoteWizard() override;

    // Runs once the note is made and its sources attached, before the page
    // closes (the page itself completes its route with true).
    std::function<void(const QString &noteUgid)> onCreated;
    // Opens the cloud picker; the least sheet when unset.
    std::function<void(QWidget *context, bool papercraft, std::function<void(const QList<CloudFile> &)>)> pickCloud;
    // Opens the file picker; hands the chosen paths (none when cancelled).
    std::function<void(QWidget *context, std::function<void(const QStringList &)>)> pickFiles;

    int step() const { return _step; }
    NoteDraft::Source source() const { return _source; }
    const QStringList &files() const { return _files; }
    const QList<CloudFile> &cloudFiles() const { return _cloud; }
    const QString &language() const { return _language; }
    const std::optional<QString> &subject() const { return _subject; }
    const QString &category() const { return _category; }
    bool isCreating() const { return _creating; }
    bool linkInvalid() const { return _linkError.has_value(); }
    bool isStep1Valid() const;
    bool footerEnabled() const;

    void setSource(NoteDraft::Source source);
    // Adds picked files, keeping the first ten.
    void addFiles(const QStringList &paths);
    void removeFile(int index);
    // The cloud sheet's selection replaces the last one, first ten kept.
    void setCloudFiles(const QList<CloudFile> &files);
    void selectLanguage(const QString &code);
    void setCategory(const QString &category);
    void chooseSubject(const QString &subject);
    // The footer's tap.
    void pressFooter();
    // The draft Generate sends.
    NoteDraft draft() const;

    // The red floating bar of a failed creation, over the window, for
    // `ms` on the overlay's clock.
    static void showFailure(QWidget *context, const QString &message, int ms = kSnackMs);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildStep1();
    QWidget *buildStep2();
    QWidget *buildStep3();
    QWidget *buildFooter();
    void goToStep(int step);
    void refresh();
    void refreshSources();
    void refreshLanguages();
    void refreshSubjects();
    void openPicker();
    void openCloud();
    void validateLink(const QString &text);
    void handleCreate();
    void close(bool created);

    NotebooksModule &_notebooks;
    QString _noteType;
    NotebookLook _look;
    int _step = 0;
    NoteDraft::Source _source = NoteDraft::Source::Files;
    QStringList _files;
    QList<CloudFile> _cloud;
    std::optional<QString> _linkError;
    QString _language = QStringLiteral("en");
    std::optional<QString> _subject;
    QString _category = QStringLiteral("all");
    bool _creating = false;
    bool _focused = false;

    QWidget *_indicator = nullptr;
    QStackedWidget *_pages = nullptr;
    QLineEdit *_title = nullptr;
    QLineEdit *_link = nullptr;
    QLabel *_linkMessage = nullptr;
    QList<NoteTile *> _modeTabs;
    QWidget *_filesArea = nullptr, *_linkArea = nullptr, *_cloudArea = nullptr;
    NoteTile *_fileTarget = nullptr;
    QVBoxLayout *_fileRows = nullptr, *_cloudRows = nullptr;
    QVBoxLayout *_languagePill = nullptr;
    QWidget *_languageGrid = nullptr;
    QVBoxLayout *_subjectPill = nullptr;
    QHBoxLayout *_categoryRow = nullptr;
    QWidget *_subjectGrid = nullptr;
    PillButton *_footer = nullptr;
    QWidget *_footerRing = nullptr;
};

// The speech bubble behind a language's glyph.
class NoteLanguageBubble : public QWidget {
    Q_OBJECT
public:
    NoteLanguageBubble(const QString &code, int size, QWidget *parent = nullptr);
    // The bubble's outline on a canvas of `size`, tail at the lower left.
    static QPainterPath bubblePath(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _code;
};

}  // namespace quillory
