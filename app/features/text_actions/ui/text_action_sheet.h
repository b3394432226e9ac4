#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quillory {

class TextActionsModule;
class PillButton;
class TextActionsService;
struct ThemeRoles;

// The in-app form of a text action, in a bottom sheet: runs the action,
// shows the card drafts (to edit, pick a deck and save), the explanation or
// the translation (to copy), or the failure with a retry where one helps.
class TextActionSheet : public QWidget {
public:
    enum class Phase { loading, text, card, cards, failed, saved };
    static constexpr int kMaxWidth = 560;
    static constexpr double kMaxHeightFactor = 0.85;
    static constexpr int kCopiedMs = 1500;

    // What the sheet runs; the text-actions service's operations.
    struct Seams {
        std::function<QCoro::Task<QVariantMap>(QString action, QString text)> runAction;
        std::function<QCoro::Task<QVariantMap>(std::optional<QString> boxUgid, QVariant cards)> saveCards;
        std::function<QCoro::Task<QVariantMap>()> settings;
        std::function<QCoro::Task<QVariantMap>(QVariantMap changes)> updateSettings;
        static Seams of(TextActionsService &service);
    };

    TextActionSheet(TextActionsModule &context, QString action, QString text, Seams seams, QWidget *parent = nullptr);
    ~TextActionSheet() override;

    // Opens the sheet over the window of `from`; completes when it closes.
    static QCoro::Task<void> show(QWidget *from, TextActionsModule &context, QString action, QString text);

    // Sized for a window of this height (85 % of it at most).
    void fitTo(int windowHeight);

    Phase phase() const { return _phase; }
    const QString &action() const { return _action; }
    const QString &text() const { return _text; }
    const QString &resultText() const { return _resultText; }
    const QString &failureCode() const { return _failureCode; }
    const QString &saveError() const { return _saveError; }
    const QString &deckId() const { return _deckId; }
    bool copied() const { return _copied; }
    int draftCount() const { return int(_drafts.size()); }
    // The drafts that a save sends, and whether one may be sent.
    int toSaveCount() const;
    bool canSave() const;

    // Runs the action (again).
    QCoro::Task<void> runAgain();
    QCoro::Task<void> save();
    QCoro::Task<void> pickDeck(QString id);
    void copy();
    void setIncluded(int draft, bool included);
    void toggleAll();
    void setDraft(int draft, const QString &front, const QString &back);

    // Placed by its size hint, which holds the height it keeps in every
    // phase (a height for the width would leave out the body's minimum).
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Draft {
        QString front, back;
        bool include = true;
        bool complete() const { return !front.trimmed().isEmpty() && !back.trimmed().isEmpty(); }
    };

    QCoro::Task<void> loadDecks(std::optional<QVariantMap> settings);
    void fail(const QVariantMap &reply);
    void setDrafts(const QList<std::pair<QString, QString>> &pairs);
    void setPhase(Phase phase);
    void rebuildBody();
    void rebuildFooter();
    void updateFooter();
    void restyle();
    QWidget *sourceText();
    QWidget *deckRow();
    QWidget *draftFields(int index);
    const ThemeRoles &roles() const;
    QString family() const;

    TextActionsModule &_context;
    QString _action;
    QString _text;
    Seams _seams;
    Phase _phase = Phase::loading;
    QString _resultText, _example;
    bool _copied = false;
    QTimer _copyTimer;
    std::vector<Draft> _drafts;
    QList<std::pair<QString, QString>> _decks;
    QString _deckId;
    bool _decksLoaded = false;
    bool _saving = false;
    QString _saveError;
    QString _savedMessage;
    QString _failureCode;
    std::optional<QString> _failureTitle;
    QString _failureMessage;
    int _runs = 0;
    int _windowHeight = 0;

    QLabel *_icon;
    QLabel *_title;
    QToolButton *_close;
    QScrollArea *_scroll;
    QWidget *_body = nullptr;
    QWidget *_footer;
    QVBoxLayout *_footerLayout;
    QLabel *_error = nullptr;
    PillButton *_button = nullptr;
    QPointer<QWidget> _deckBox;
};

}  // namespace quillory
