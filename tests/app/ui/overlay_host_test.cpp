/*
 * Opens dialogs, bottom sheets, banners and toasts over a host widget and checks where they sit,
 * what closes them and who gets the input meanwhile. A modal entry has a barrier that covers the
 * host and holds the content; closing the entry sends a signal that carries its result. The first
 * fixture looks at geometry, stacking and dismissal. The second puts event recorders below the
 * overlay and sends input through the host's window, so that whatever leaks past a modal is
 * written down. Tests that depend on focus run the event loop before they look.
 */
#include "ui/overlay_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace quillory {
namespace {

class OverlayHostTest : public ::testing::Test {
protected:
    // The overlay is declared after the host, so it is built on a live widget and destroyed before
    // it. The screen is a child of the host, which deletes it.
    OverlayHostTest() : overlay(&host) {
        host.resize(800, 600);
        screen = new QWidget(&host);
        screen->setGeometry(host.rect());
        host.show();
    }
    QWidget *content(QSize size = {300, 200}) {
        auto *w = new QLabel(QStringLiteral("content"));
        w->setMinimumSize(size);
        return w;
    }
    QWidget host;
    OverlayHost overlay;
    QWidget *screen;
};

TEST_F(OverlayHostTest, DismissibleDialogClosesOnBackdropClickButNotOnItsContent) {
    OverlayEntry *dialog = overlay.showDialog(content());
    QSignalSpy closed(dialog, &OverlayEntry::closed);
    QWidget *barrier = dialog->barrier();
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->geometry(), host.rect());
    // Compares centres, so the check holds whatever size the dialog takes.
    EXPECT_EQ(dialog->content()->geometry().center(), host.rect().center());

    // The unhandled press travels up to the barrier, the content's parent, which has to tell it
    // from a click on the backdrop.
    QTest::mouseClick(dialog->content(), Qt::LeftButton);  // a label leaves the press unhandled
    EXPECT_EQ(closed.count(), 0);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(closed.count(), 1);
    // Dismissal gives an invalid QVariant, which a caller can tell apart from an answer such as
    // false.
    EXPECT_FALSE(closed.at(0).at(0).isValid());
    EXPECT_TRUE(overlay.entries().isEmpty());
}

TEST_F(OverlayHostTest, NonDismissibleModalIgnoresBackdropAndEscapeAndClosesWithAResult) {
    OverlayEntry *sheet = overlay.showBottomSheet(content({200, 150}), {.dismissible = false});
    QSignalSpy closed(sheet, &OverlayEntry::closed);
    const QRect g = sheet->content()->geometry();
    EXPECT_EQ(g.bottom(), host.rect().bottom());
    // The content asks for 200 px and the host offers 800; the sheet takes neither.
    EXPECT_EQ(g.width(), 640);  // wide hosts keep sheets at their maximum width
    QTest::mouseClick(sheet->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(sheet->barrier(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 0);
    // With the backdrop and Escape switched off, closing from code still works, and the value
    // passed in arrives as the signal's argument.
    sheet->close(QStringLiteral("picked"));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("picked"));
}

TEST_F(OverlayHostTest, EscapeClosesTheTopDismissibleModalAndResizeFollows) {
    OverlayEntry *first = overlay.showDialog(content());
    OverlayEntry *second = overlay.showDialog(content());
    EXPECT_EQ(overlay.topModal(), second);
    // One Escape closes one entry: the dialog below stays open and becomes the top modal again.
    QTest::keyClick(second->barrier(), Qt::Key_Escape);
    EXPECT_EQ(overlay.topModal(), first);
    host.resize(500, 400);
    // Checked on the lower dialog straight after the resize, so the barrier has to follow the host
    // without waiting for another event.
    EXPECT_EQ(first->barrier()->geometry(), QRect(0, 0, 500, 400));
}

TEST_F(OverlayHostTest, LayersStackToastsOverModalsAndBannersLeaveTheScreenReachable) {
    auto *toast = new QLabel(QStringLiteral("toast"));
    // The toast goes in before the banner and the dialog. If entries were stacked in the order
    // they arrive, it would end up at the bottom, so its place above the dialog has to come from
    // its layer.
    overlay.insertFloating(toast, OverlayHost::ToastLayer);
    OverlayEntry *banner = overlay.showBanner(content({100, 40}));
    // Stretched over the host's full width of 800 at the top, with the 40 px height that the
    // content asked for.
    EXPECT_EQ(banner->content()->geometry(), QRect(0, 0, 800, 40));
    EXPECT_EQ(host.childAt(400, 300), screen);  // no backdrop behind a banner

    OverlayEntry *dialog = overlay.showDialog(content());
    // Qt keeps sibling widgets in this list in the order they are painted, so a higher index means
    // nearer to the viewer.
    const QList<QObject *> kids = host.children();  // stacking order, bottom to top
    EXPECT_LT(kids.indexOf(dialog->barrier()), kids.indexOf(toast));
    EXPECT_LT(kids.indexOf(banner->content()), kids.indexOf(dialog->barrier()));

    delete toast;  // a widget deleted by its owner leaves the overlay
    // The banner and the dialog are left; the overlay has to notice the deletion by itself, since
    // nobody closed the toast's entry.
    EXPECT_EQ(overlay.entries().size(), 2);
}

// ---- Input stays with the overlay ----------------------------------------------

// Counts the input a widget gets; watches its children too, as screens that
// follow the pointer over their controls do.
class InputRecorder : public QWidget {
public:
    // Without mouse tracking a widget gets moves only while a button is down, and without a focus
    // policy it could not take the focus by click or Tab.
    explicit InputRecorder(QWidget *parent = nullptr) : QWidget(parent) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Finds only the children that exist at the time of the call, so it has to come after they are
    // created.
    void watchChildren() {
        for (QWidget *w : findChildren<QWidget *>()) {
            w->installEventFilter(this);
            w->setMouseTracking(true);
        }
    }
    // Event types as numbers in text form, in order of arrival. An input that a child ignores can
    // show up twice, once from the filter and once as it reaches this widget.
    QStringList got;

protected:
    bool event(QEvent *e) override {
        note(e);
        return QWidget::event(e);
    }
    bool eventFilter(QObject *, QEvent *e) override {
        note(e);
        // Returning false lets the child handle the event as usual; the recorder only listens.
        return false;
    }

private:
    void note(QEvent *e) {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            // Sent to the focus widget before a key is tried as a shortcut, so even a key that a
            // shortcut then takes leaves a trace.
            case QEvent::ShortcutOverride:
            case QEvent::Wheel:
                got << QString::number(int(e->type()));
                break;
            default:
                break;
        }
    }
};

class OverlayInputTest : public ::testing::Test {
protected:
    OverlayInputTest() : overlay(&host) {
        host.resize(800, 600);
        screen = new InputRecorder(&host);
        screen->setGeometry(host.rect());
        // The button fills the screen, so a click that falls through an overlay at any point hits
        // a live control.
        auto *below = new QPushButton(QStringLiteral("below"), screen);
        below->setGeometry(screen->rect());
        screen->watchChildren();
        // A shortcut works across its whole window by default, so it would fire with the focus
        // inside a dialog too unless the overlay prevents it.
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_S), screen);
        QObject::connect(shortcut, &QShortcut::activated, screen, [this] { ++shortcuts; });
        host.show();
        // The input tests send events to the native window, which has to exist and be exposed
        // first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        screen->setFocus();
    }
    // A dialog whose button closes it on a click, as a question's answers do.
    OverlayEntry *question(OverlayEntry::Kind kind) {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *answer = new QPushButton(QStringLiteral("Allow"), content);
        answer->setObjectName(QStringLiteral("answer"));
        answer->setMinimumSize(200, 60);
        auto *text = new QLabel(QStringLiteral("text"), content);
        text->setMinimumSize(200, 60);
        column->addWidget(answer);
        column->addWidget(text);
        OverlayEntry *entry =
            kind == OverlayEntry::Kind::Dialog ? overlay.showDialog(content) : overlay.showBottomSheet(content);
        // The entry is the connection's context, so the connection ends when the entry is
        // destroyed.
        QObject::connect(answer, &QPushButton::clicked, entry, [entry] { entry->close(true); });
        return entry;
    }
    // Window events use the host's coordinates, so points inside an entry have to be mapped first.
    QPoint inHost(QWidget *w, QPoint at) const { return w->mapTo(&host, at); }
    // Several rounds, so that work queued while one round runs gets its turn before the test
    // looks.
    void flush() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    InputRecorder host;
    OverlayHost overlay;
    InputRecorder *screen;
    int shortcuts = 0;
};

// A sheet's field keeps the keyboard when a dialog over it or a toast beside
// it goes away: closing another entry gives the sheet back its own field.
TEST_F(OverlayInputTest, ClosingAnotherEntryGivesTheSheetItsFieldBack) {
    auto *sheetContent = new QWidget;
    auto *field = new QLineEdit(sheetContent);
    field->setMinimumSize(200, 40);
    OverlayEntry *sheet = overlay.showBottomSheet(sheetContent);
    field->setFocus();
    flush();
    // The rest of the test means nothing unless the field has the keyboard to begin with, hence an
    // assertion that stops it.
    ASSERT_EQ(QApplication::focusWidget(), field);

    auto *toast = new QLabel(QStringLiteral("saved"));
    // A floating entry is not modal: its coming and going should leave the focus where it was.
    OverlayEntry *floating = overlay.insertFloating(toast, 10);
    floating->close();
    flush();
    EXPECT_EQ(QApplication::focusWidget(), field) << "a toast going took the keyboard";

    OverlayEntry *dialog = question(OverlayEntry::Kind::Dialog);
    flush();
    // The dialog has to take the keyboard while it shows; otherwise the check after its closing
    // would pass without anything having been given back.
    EXPECT_NE(QApplication::focusWidget(), field);
    dialog->close();
    flush();
    EXPECT_EQ(QApplication::focusWidget(), field) << "the dialog over the sheet did not give it back";
    sheet->close();
}

TEST_F(OverlayInputTest, NothingOnADialogOrSheetReachesTheScreenBelow) {
    // Input sent to the window goes through Qt's own search for the widget under the pointer or
    // with the focus. Sent straight to a widget, it would skip the step that could pick the
    // screen.
    QWindow *window = host.windowHandle();
    ASSERT_NE(window, nullptr);
    for (const auto kind : {OverlayEntry::Kind::Dialog, OverlayEntry::Kind::BottomSheet}) {
        OverlayEntry *entry = question(kind);
        QSignalSpy closed(entry, &OverlayEntry::closed);
        QWidget *content = entry->content();
        // A label handles none of this input, so the events move on to its parents, which is where
        // a leak would happen.
        QWidget *text = content->findChild<QLabel *>();
        // Both recorders keep their lists from one round of the loop to the next and also see
        // input from before the entry opened.
        screen->got.clear();
        host.got.clear();

        // Presses, wheels and keys on the content and on the backdrop.
        const QPoint onText = inHost(text, text->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, {}, onText);
        QTest::mouseDClick(window, Qt::LeftButton, {}, onText);
        QTest::mouseMove(window, inHost(text, {5, 5}));
        // One wheel notch down, built by hand and sent to the label; if nobody accepts it, Qt
        // offers it to the parents in turn.
        QWheelEvent wheel(QPointF(onText), QPointF(window->mapToGlobal(onText)), {}, {0, -120}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(text, &wheel);
        // Space would press a focused button, yet the entry has to be still open below, so showing
        // it must not put the focus on the answer. S is the key of the screen's shortcut.
        for (const auto key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_A, Qt::Key_Left, Qt::Key_S})
            QTest::keyClick(window, key);
        // A screen that takes the focus while the modal shows gets it back
        // to the modal.
        screen->setFocus();
        flush();
        // The focus may rest on the barrier itself or on something inside it; isAncestorOf does
        // not count the widget itself, so both are asked.
        EXPECT_TRUE(entry->barrier()->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == entry->barrier());
        screen->got.clear();
        QTest::keyClick(window, Qt::Key_Space);
        QTest::keyClick(window, Qt::Key_S);
        flush();
        EXPECT_EQ(shortcuts, 0);
        EXPECT_TRUE(screen->got.isEmpty()) << screen->got.join(' ').toStdString();
        // The host is an ancestor of the barrier, so a key that the barrier let pass without
        // accepting it would arrive here.
        EXPECT_FALSE(host.got.contains(QString::number(int(QEvent::KeyPress))));
        EXPECT_EQ(closed.count(), 0);

        // The answer closes the entry; its click ends there too.
        auto *answer = content->findChild<QPushButton *>(QStringLiteral("answer"));
        // A button reports its click on the release, so the entry closes while that release is
        // still being handled. The screen lies open from then on and must not get the rest of the
        // click.
        QTest::mouseClick(window, Qt::LeftButton, {}, inHost(answer, answer->rect().center()));
        flush();
        ASSERT_EQ(closed.count(), 1);
        for (const QString &type : screen->got)
            EXPECT_NE(type.toInt(), int(QEvent::MouseButtonRelease)) << "a release reached the screen";
        EXPECT_FALSE(screen->got.contains(QString::number(int(QEvent::MouseButtonPress))));
        EXPECT_FALSE(screen->got.contains(QString::number(int(QEvent::KeyPress))));
    }
}

}  // namespace
}  // namespace quillory
