#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace quillory {

class DecksModule;
class DecksTexts;
class ElidedLabel;
class OverlayEntry;

// The full-screen host of one module of a deck (the session, the card
// editor, the card list, the AI wizard, the review sheet): a title bar with
// a back arrow over a themed background, the module below. The title comes
// from the local deck row; the host itself asks the server for nothing.
class DialogHandlerBox : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString type;  // "main", "addedit", "review", "manage", "ai", "ai_pdf"
        std::optional<QString> mainButtonLevel;
        QString boxUgid;
        QString boxTheme;
        std::function<void()> onDone;
        std::optional<QString> cardTop;
        std::optional<QString> cardBottom;
        std::optional<QString> cardUgid;
    };

    DialogHandlerBox(DecksModule &context, Config config, QWidget *parent = nullptr);

    // Pushes a host as a new page on the navigator of `from`.
    static DialogHandlerBox *open(QWidget *from, DecksModule &context, Config config);
    // Shown as a dialog instead: closing then closes `entry`.
    void setDialogEntry(OverlayEntry *entry);

    const Config &config() const { return _config; }
    const QString &boxTitle() const { return _boxTitle; }
    bool isLoading() const { return _isLoading; }
    QWidget *module() const { return _module; }
    // The title bar's text, whole ("" while loading).
    QString titleText() const;

    // The title bar text for `type` (the long-title and level rules).
    static QString formattedTitle(const DecksTexts &l, const QString &type,
                                  const std::optional<QString> &mainButtonLevel, const QString &boxTitle,
                                  bool editsCard);

    // Back arrow: onDone, then close.
    void goBack();
    // Closes the host's page or dialog, once.
    void closeHost();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString _getFormattedTitle() const;
    QCoro::Task<void> _loadBoxTitle();
    void build();
    void rebuildModule();
    void refreshTitle();

    DecksModule &_context;
    Config _config;
    QString _boxTitle;
    bool _isLoading = true;
    bool _closed = false;
    bool _papercraft = false;
    QPointer<OverlayEntry> _entry;
    QPointer<QWidget> _module;
    QVBoxLayout *_column = nullptr;
    QWidget *_titleArea = nullptr;
    ElidedLabel *_title = nullptr;
    ElidedLabel *_subtitle = nullptr;
    QWidget *_spinner = nullptr;
};

}  // namespace quillory
