#pragma once

#include <QWidget>
#include <functional>

#include "features/notebooks/note.model.h"
#include "features/notebooks/ui/notebook_look.h"
#include "widgets/common/list_pull.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;
class QToolButton;

namespace quillory {

class AddNoteWizard;
class NoteDetail;
class NotebooksModule;
class NoteProvider;

// The notebooks tab: the notes with their filters by subject, type and
// folder, each note's actions (rename, move, delete), and the folders.
class NotebooksMain : public QWidget {
public:
    explicit NotebooksMain(NotebooksModule &notebooks, QWidget *parent = nullptr);

    // The header box opens the type sheet, then the wizard; a row opens the
    // note's page. Both go on the navigator.
    std::function<void()> onCreateNote;
    std::function<void(const QString &noteUgid)> onOpenNote;

    bool filterMenuOpen() const { return _filterMenuOpen; }
    void toggleFilterMenu();
    void showNoteActions(const QString &noteUgid);
    void showRenameDialog(const QString &noteUgid);
    void showMoveFolderSheet(const QString &noteUgid);
    void showDeleteConfirmation(const QString &noteUgid);
    void showFolderDialog(const QString &folderUgid = {});
    AddNoteWizard *openWizard(const QString &noteType);
    NoteDetail *openDetail(const QString &noteUgid);
    // Shown rows' note ids, in order.
    QStringList shownNotes() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void rebuildFilters();
    void rebuildList();
    void placeFilterRows();
    QWidget *filterChip(const QString &label, bool selected, std::optional<QColor> dot, std::function<void()> tap);
    QWidget *folderChip(const QString &label, const QColor &color, bool selected, bool isAllButton,
                        std::function<void()> tap, std::function<void()> edit);
    QWidget *chipRow(const QString &name, QHBoxLayout **line);
    std::optional<Note> noteOf(const QString &noteUgid) const;

    NotebooksModule &_notebooks;
    NoteProvider &_provider;
    NotebookLook _look;
    bool _filterMenuOpen = false;
    QToolButton *_filterButton = nullptr;
    QWidget *_filters = nullptr;
    QVBoxLayout *_filterColumn = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_listContent = nullptr;
    QVBoxLayout *_list = nullptr;
    QLabel *_refreshing = nullptr;
    ListPull _pull;
};

}  // namespace quillory
