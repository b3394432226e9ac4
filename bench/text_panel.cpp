// One character typed (and deleted) in a draft's editor on the text-actions
// panel, through the model and the whole view, against the same keys in a
// bare plain-text editor (goal: at most 3×). It reports; it never fails.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_parts.h"
#include "text_actions/text_actions_settings.h"
#include "text_actions/text_actions_view.h"
#include "utils/clock.h"

namespace {

using Seconds = std::chrono::duration<double>;
// Seconds per typed-and-deleted character, left here by each benchmark for main to divide. The
// library may call a benchmark several times while it settles the iteration count, so the last
// call's value stays; zero means that benchmark never ran.
double draftPerKey = 0;
double plainPerKey = 0;

// sendEvent delivers before it returns, so the editor's own handling falls inside the timed loop
// and the events can live on the stack.
void key(QWidget *editor, int code, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &release);
}

// A character and its deletion, so that the text stays as long as it was.
void typeOne(QWidget *editor) {
    key(editor, Qt::Key_A, QStringLiteral("a"));
    key(editor, Qt::Key_Backspace, QString());
}

// The clock is read once around the whole loop, and the iteration count is read after it, when it
// is final. One iteration is two keys, in both benchmarks, so the ratio is not affected.
template <typename Body>
void timed(benchmark::State &state, double &perKey, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    perKey = Seconds(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
}

void BM_DraftKeystroke(benchmark::State &state) {
    using namespace quillory::runner;
    // Declared before the settings store, so the store is destroyed, and writes its file, while
    // the directory still exists.
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("runner.ini")), QSettings::IniFormat);
    TextActionsSettings settings;
    TextActionsModel model(settings, quillory::Clock::system(), store);
    TextActionsView view(model);
    view.resize(360, 500);
    QVariantList cards;
    for (int i = 0; i < 5; ++i)
        cards << QVariantMap{
            {QStringLiteral("front"), QStringLiteral("Which light does chlorophyll absorb %1?").arg(i)},
            {QStringLiteral("back"), QStringLiteral("Mostly blue and red light.")}};
    model.begin(QStringLiteral("makeCards"), QStringLiteral("text"));
    model.apply(QVariantMap{{QStringLiteral("ok"), true},
                            {QStringLiteral("kind"), QStringLiteral("cards")},
                            {QStringLiteral("cards"), cards}},
                {});
    model.setEditingId(2);
    view.show();
    // Showing the view queues layout and paint work; it is handled here so that the first timed
    // keys do not pay for it.
    QCoreApplication::processEvents();
    QPlainTextEdit *editor = view.findChild<DraftEditor *>()->findChild<QPlainTextEdit *>();
    editor->setFocus();
    timed(state, draftPerKey, [&] { typeOne(editor); });
}
BENCHMARK(BM_DraftKeystroke)->Unit(benchmark::kMicrosecond);

void BM_PlainKeystroke(benchmark::State &state) {
    QPlainTextEdit editor;
    // The same text as the front of the card made with i = 2 above, so both editors hold a line of
    // equal length.
    editor.setPlainText(QStringLiteral("Which light does chlorophyll absorb 2?"));
    editor.resize(320, 50);
    editor.show();
    QCoreApplication::processEvents();
    editor.setFocus();
    timed(state, plainPerKey, [&] { typeOne(&editor); });
}
BENCHMARK(BM_PlainKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Both must have run, which also keeps the division off zero: 60 µs against 25 µs prints
    // 2.40x.
    if (plainPerKey > 0 && draftPerKey > 0)
        std::printf("draft keystroke / plain keystroke: %.2fx (goal: at most 3x)\n", draftPerKey / plainPerKey);
    return 0;
}
