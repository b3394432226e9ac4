#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quillory {

class AppContext;
class TextActionsService;

// How the text actions work: the languages to translate into and to explain
// in, the deck for new cards and the explanation length. Shows what the
// text-actions service last answered and sends each change at once.
class TextActionsSettingsWidget : public QWidget {
public:
    static constexpr int kHighlightMs = 1600;

    TextActionsSettingsWidget(AppContext &context, TextActionsService &service, bool revealOnShow,
                              QWidget *parent = nullptr);
    ~TextActionsSettingsWidget() override;

    const std::optional<QVariantMap> &data() const { return _data; }
    bool isHighlighted() const { return _highlight; }
    QWidget *card() const { return _card; }

    QCoro::Task<void> load();
    QCoro::Task<void> change(QVariantMap changes);
    void reveal();
    // Starts the desktop's keyboard settings, where shortcuts for the text
    // actions are bound: fixed programs and arguments, no shell.
    static bool openKeyboardShortcuts();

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

    AppContext &_context;
    TextActionsService &_service;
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
