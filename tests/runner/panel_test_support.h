/*
 * Runs a PanelModel for the tests with a table standing in for the app. What the model sends is
 * recorded in order and answered at once from answers, or kept open for release if the action is
 * in held. Both are read at the moment of sending, so a test fills them first. Data goes the other
 * way through pushTasks and pushTimers, with rows built by task and timer.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QSettings>
#include <memory>

#include "panel/panel_model.h"
#include "support/app_test.h"

namespace quillory::runner {

// What the panel tests read of the model's inner state.
struct PanelModelTestAccess {
    // A ticker id of 0 means that none is scheduled.
    static bool tickerArmed(const PanelModel &model) { return model._timerTab._ticker != 0; }
    static int cachedFormatters(const PanelModel &model) { return model._dates.cached(); }
};

}  // namespace quillory::runner

namespace quillory::test {

// A panel model on the test's manual clock and its own settings file, whose
// actions are recorded and answered from a table (an action without an
// answer gets no reply; a held action keeps its reply until released).
class PanelModelTest : public AppTest {
protected:
    struct Sent {
        QString action;
        QVariantMap arguments;
        runner::PanelModel::ReplyHandler reply;
    };

    void SetUp() override {
        AppTest::SetUp();
        settings = std::make_unique<QSettings>(configDir() + QStringLiteral("/runner.ini"), QSettings::IniFormat);
        makeModel();
    }
    // The model goes first because it was built on the settings and on the clock, which comes from
    // the base class.
    void TearDown() override {
        model.reset();
        settings.reset();
        AppTest::TearDown();
    }
    void makeModel() {
        // The old model is gone before a new one opens on the same settings. The recorded actions
        // and the answers stay.
        model.reset();
        model = std::make_unique<runner::PanelModel>(clock(), *settings);
        model->send = [this](const QString &action, const QVariantMap &arguments,
                             runner::PanelModel::ReplyHandler reply) {
            // Recorded before the answer, so that anything the handler sends comes after it in the
            // list.
            sent << Sent{action, arguments, reply};
            if (held.contains(action) || !reply) return;
            // An action missing from the table gives its handler a default-made Reply.
            reply(answers.value(action));
        };
    }
    static QVariantMap ok(QVariantMap extra = {}) {
        extra.insert(QStringLiteral("ok"), true);
        return extra;
    }
    static QVariantMap refused(const std::optional<QString> &message = std::nullopt) {
        QVariantMap m{{QStringLiteral("ok"), false}};
        // Without a message the key is left out, not set to an empty text.
        if (message) m.insert(QStringLiteral("message"), *message);
        return m;
    }
    QStringList actions() const {
        QStringList out;
        for (const Sent &s : sent) out << s.action;
        return out;
    }
    // The pointer goes into sent and holds until the next send; it is null if the action was not
    // sent.
    const Sent *last(const QString &action) const {
        for (qsizetype i = sent.size() - 1; i >= 0; --i)
            if (sent[i].action == action) return &sent[i];
        return nullptr;
    }
    // Answers the oldest held request of the action.
    void release(const QString &action, const runner::PanelModel::Reply &reply) {
        // Requests answered at once keep their handler too, so hold an action from its first send
        // if it is to be released.
        for (Sent &s : sent)
            if (s.action == action && s.reply) {
                // Emptied before the call: the entry then counts as answered, and a handler that
                // sends more may move the list's storage.
                auto handler = std::exchange(s.reply, {});
                handler(reply);
                return;
            }
        ADD_FAILURE() << "nothing held for " << action.toStdString();
    }
    void signIn() { model->setSignedIn(true); }

    static MenuBarTimer timer(const QString &id, const QString &state = QStringLiteral("idle"),
                              const QString &kind = QStringLiteral("countdown")) {
        MenuBarTimer t;
        t.id = id;
        t.name = id;
        t.label = id;
        // Unknown state names become paused and unknown kinds countdown.
        t.state = menuBarTimerStateFromName(state).value_or(MenuBarTimerState::paused);
        t.kind = menuBarTimerKindFromName(kind).value_or(MenuBarTimerKind::countdown);
        // Every kind but the stopwatch counts down, the pomodoro included.
        t.mode = kind == QLatin1String("stopwatch") ? MenuBarTimerMode::stopwatch : MenuBarTimerMode::countdown;
        return t;
    }
    void pushTimers(const QList<MenuBarTimer> &timers, const QList<MenuBarLabel> &labels = {}) {
        model->setTimers(timers, std::nullopt, labels);
    }
    static QVariantMap task(const QString &id, QVariantMap extra = {}) {
        extra.insert(QStringLiteral("id"), id);
        if (!extra.contains(QStringLiteral("title"))) extra.insert(QStringLiteral("title"), id.toUpper());
        return extra;
    }
    void pushTasks(const QVariantList &items, QVariantMap extra = {}) {
        extra.insert(QStringLiteral("items"), items);
        model->setTasks(extra);
    }
    MenuBarTask row(const QString &id) const {
        for (const MenuBarTask &t : model->taskTab().tasks())
            if (t.id == id) return t;
        ADD_FAILURE() << "no row " << id.toStdString();
        return {};
    }

    std::unique_ptr<QSettings> settings;
    std::unique_ptr<runner::PanelModel> model;
    // Nothing clears this during a test, so sizes are totals.
    QList<Sent> sent;
    QHash<QString, runner::PanelModel::Reply> answers;
    QSet<QString> held;
};

}  // namespace quillory::test
