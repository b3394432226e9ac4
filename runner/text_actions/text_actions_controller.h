#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "channels/method_channel.h"

class QSettings;

namespace quillory {
class BinaryMessenger;
class Clock;
}  // namespace quillory

namespace quillory::runner {

class TextActionsPanelController;
class TextActionsSettings;

// The runner's end of "quillory/text_actions": starts an action on a text,
// shows it in the floating panel, has the UI program run it and save cards,
// and drops every answer to work that a newer start, a hidden panel or a
// sign-out has overtaken.
class TextActionsController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxCardsText = 30000;
    static constexpr int kMaxText = 5000;

    using Labels = QHash<QString, QString>;
    using Reply = std::optional<QVariantMap>;
    using Completion = std::function<void(Reply)>;

    // `runnerSide` takes the UI program's calls, `appSide` the runner's own;
    // `store` keeps the panel's pin, `clock` times the panel.
    TextActionsController(Clock &clock, QSettings &store, BinaryMessenger &runnerSide, BinaryMessenger &appSide,
                          QObject *parent = nullptr);
    ~TextActionsController() override;

    // "makeCard", "makeCards", "explain", "translate".
    static const QStringList &actions();
    // The longest text an action runs on, in UTF-16 code units.
    static int limitOf(const QString &action) {
        return action == QLatin1String("makeCards") ? kMaxCardsText : kMaxText;
    }

    // Installs the channel's handler.
    void attach();
    MethodResult handle(const MethodCall &call);

    void setLabels(const Labels &labels, bool rtl, const std::optional<QString> &lang);
    // Begins `action` on `text` with the panel by `at` (screen coordinates),
    // or centred without a pointer position.
    void start(const QString &action, const QString &text, const std::optional<QPoint> &at);
    // The main window at a section; the panel stays while it shows cards.
    void openApp(const std::optional<QString> &section);
    QString label(const QString &key) const;

    TextActionsSettings &settings();
    TextActionsPanelController &panel();
    bool hasPanel() const { return _panel != nullptr; }

    // Brings the main window forward (the tray's controller does it).
    std::function<void()> showMainWindow = [] {};
    // Where the pointer is for a "start" from the UI program; none on Wayland.
    std::function<std::optional<QPoint>()> pointer;

    bool appReady() const { return _appReady; }
    qint64 generation() const { return _generation; }
    bool hasPending() const { return bool(_pending); }
    bool settingsWanted() const { return _settingsWanted; }
    const std::optional<QString> &pendingSection() const { return _pendingSection; }

    // The pointer as the platform reports it; none where it cannot (Wayland).
    static std::optional<QPoint> currentPointer();

private:
    void run(qint64 id, const QString &action, const QString &text);
    void retry();
    void save(const QString &boxUgid, const QVariantList &cards);
    void setReady();
    void cancel();
    void clear();
    void invoke(const QString &method, const QVariantMap &arguments, Completion completion);

    Clock &_clock;
    QSettings &_store;
    BinaryMessenger &_runnerSide;
    BinaryMessenger &_appSide;
    bool _attached = false;
    bool _appReady = false;
    std::function<void()> _pending;
    bool _settingsWanted = false;
    std::optional<QString> _pendingSection;
    qint64 _generation = 0;
    Labels _labels;
    bool _rightToLeft = false;
    QString _lang = QStringLiteral("en");
    std::unique_ptr<TextActionsSettings> _settings;
    std::unique_ptr<TextActionsPanelController> _panel;
};

}  // namespace quillory::runner
