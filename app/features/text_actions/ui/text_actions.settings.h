#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quillory {

class Core;
class TextActionsService;

// Starts programs by path with fixed arguments, never through a shell.
struct ProgramLauncher {
    // The full path of an installed program, empty when there is none.
    std::function<QString(const QString &program)> find;
    // True when the program started.
    std::function<bool(const QString &path, const QStringList &arguments)> start;
    // The system's: the executable search path and a detached process.
    static ProgramLauncher system();
};

// How the text actions work: the languages to translate into and to explain
// in, the deck for new cards and the explanation length. Shows what the
// text-actions service last answered and sends each change at once.
class TextActionsSettingsWidget : public QWidget {
public:
    static constexpr int kHighlightMs = 1600;

    TextActionsSettingsWidget(Core &context, TextActionsService &service, bool revealOnShow, QWidget *parent = nullptr,
                              ProgramLauncher launcher = ProgramLauncher::system());
    ~TextActionsSettingsWidget() override;

    const std::optional<QVariantMap> &data() const { return _data; }
    bool isHighlighted() const { return _highlight; }
    QWidget *card() const { return _card; }

    QCoro::Task<void> load();
    QCoro::Task<void> change(QVariantMap changes);
    void reveal();
    // Starts the keyboard settings of the desktop named in `desktop` (as
    // XDG_CURRENT_DESKTOP names it), where shortcuts for the text actions are
    // bound, else the first other desktop's found: fixed programs and
    // arguments. False, with a log line, when none started.
    static bool openKeyboardShortcuts(const QString &desktop, const ProgramLauncher &launcher);

    // (id, title) of the settings map's decks.
    static QList<std::pair<QString, QString>> boxesOf(const QVariantMap &data);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QCoro::Task<void> pickLanguage(QString title, QString key);
    QCoro::Task<void> pickBox();
    QCoro::Task<std::optional<QString>> pick(QString title, QList<std::pair<QString, QString>> options,
                                             QString current);

    Core &_context;
    TextActionsService &_service;
    ProgramLauncher _launcher;
    bool _reveal;
    bool _revealed = false;
    QLabel *_heading;
    QWidget *_card;
    QVBoxLayout *_rows;
    std::optional<QVariantMap> _data;
    int _generation = 0;
    bool _highlight = false;
    double _border = 0;  // 0 faint … 1 lit
    QTimer _highlightTimer;
};

}  // namespace quillory
