// A note made in a process of its own, for the kill tests: "create" runs what
// the add-note wizard's Generate runs (create the note, upload the file,
// start its poll) and exits; "resume" starts the notes again as the app does
// at its start, asks once more about each note without its guide, and exits.
// The test kills "create" at a chosen point of its exchanges.
//
//   note_kill_child create <file> | resume
//
// The environment gives the app folders (XDG_*), the service
// (QUILLORY_API_BASE_URL) and the session (QUILLORY_TEST_TOKEN,
// QUILLORY_TEST_DEVICE_ID).
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QTimer>
#include <iostream>
#include <optional>

#include "app_context.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/note.service.h"
#include "features/notebooks/note_creation.h"
#include "features/notebooks/notebooks_module.h"
#include "services/api.service.h"

using namespace quillory;

namespace {

QCoro::Task<void> create(AppContext &context, QString file) {
    NoteDraft draft;
    draft.title = QStringLiteral("Killed halfway");
    draft.guideLength = QStringLiteral("treemap");
    draft.noteTheme = QStringLiteral("computer");
    draft.filePaths.append(file);
    const NoteCreationResult result = co_await createNoteWithSources(context.notebooks().noteProvider(), draft);
    std::cout << (result.created ? "DONE " : "FAILED ") << result.noteUgid.value_or(QString()).toStdString()
              << std::endl;
    QCoreApplication::exit(result.created ? 0 : 2);
}

QCoro::Task<void> resume(AppContext &context) {
    NoteProvider &provider = context.notebooks().noteProvider();
    co_await provider.initialize();
    const QList<Note> notes = provider.notes();
    for (const Note &n : notes)
        if (n.isProcessing() || !n.studyGuide || n.studyGuide->isEmpty())
            co_await context.notebooks().noteService().getNote(n.noteUgid);
    std::cout << "DONE" << std::endl;
    QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    AppContext context;
    const QStringList args = QCoreApplication::arguments();
    const bool creating = args.size() == 3 && args.at(1) == QLatin1String("create");
    if (!creating && (args.size() != 2 || args.at(1) != QLatin1String("resume"))) {
        std::cerr << "usage: note_kill_child create <file> | resume" << std::endl;
        return 2;
    }
    ApiService::setToken(qEnvironmentVariable("QUILLORY_TEST_TOKEN"));
    ApiService::setDeviceId(qEnvironmentVariable("QUILLORY_TEST_DEVICE_ID"));
    std::optional<QCoro::Task<void>> task;
    QTimer::singleShot(0, [&] { task.emplace(creating ? create(context, args.at(2)) : resume(context)); });
    return app.exec();
}
