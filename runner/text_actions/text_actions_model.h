#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "utils/clock_fwd.h"

class QSettings;

namespace quillory {
class Clock;
}

namespace quillory::runner {

class TextActionsSettings;

// What the text-actions panel shows: the action, its result (one card, card
// drafts or a text), a failure or the save state. It sends nothing itself:
// saving, retrying, opening the app and closing go out through callbacks.
class TextActionsModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kPinnedKey = QStringLiteral("quillory.textpanel.pinned");
    static constexpr qint64 kCopiedMs = 1500;

    enum class Phase { idle, loading, card, cards, text, failed, saved };
    struct Draft {
        int id = 0;
        QString front;
        QString back;
        bool selected = true;
        bool operator==(const Draft &) const = default;
    };
    using Labels = QHash<QString, QString>;
    using Reply = std::optional<QVariantMap>;

    // `store` keeps the pin; `clock` times the copied state.
    TextActionsModel(TextActionsSettings &settings, Clock &clock, QSettings &store, QObject *parent = nullptr);
    ~TextActionsModel() override;

    void begin(const QString &action, const QString &text);
    void apply(const Reply &reply, const QString &fallback);
    void applySave(const Reply &reply, const QString &fallback);
    // Each value only when it differs.
    void setLabels(const Labels &labels, bool rtl, const QString &lang);
    void reset();

    QString label(const QString &key) const;
    QString title() const;
    bool hasCards() const;
    bool keepsOpen() const;
    bool canSave() const;
    bool allSelected() const;
    int selectedCount() const;
    // Closes one level (the draft editor, then the settings); false when none was open.
    bool handleEscape();
    void save();
    void toggleSettings();
    // The result as plain text, with its example after a blank line.
    void copyResult();
    void toggle(int id);
    void setAllSelected(bool selected);
    // The front or back of a draft; empty for an id no draft has.
    QString draftField(int id, bool front) const;
    void setDraftField(int id, bool front, const QString &value);
    void setEditingId(std::optional<int> id);
    void setFront(const QString &value);
    void setBack(const QString &value);
    void setPinned(bool pinned);
    void setPanelHeight(double height);
    void setBodyHeight(double height);
    void setHoldForApp(bool hold) { _holdForApp = hold; }

    TextActionsSettings &settings() const { return _settings; }
    const Labels &labels() const { return _labels; }
    bool rtl() const { return _rtl; }
    const QString &lang() const { return _lang; }
    Phase phase() const { return _phase; }
    const QString &action() const { return _action; }
    const QString &sourceText() const { return _sourceText; }
    const QString &front() const { return _front; }
    const QString &back() const { return _back; }
    const QList<Draft> &drafts() const { return _drafts; }
    std::optional<int> editingId() const { return _editingId; }
    const QString &resultText() const { return _resultText; }
    const QString &example() const { return _example; }
    bool copied() const { return _copied; }
    const QString &failureCode() const { return _failureCode; }
    const std::optional<QString> &failureTitle() const { return _failureTitle; }
    const QString &failureMessage() const { return _failureMessage; }
    bool saving() const { return _saving; }
    const std::optional<QString> &saveError() const { return _saveError; }
    const QString &savedMessage() const { return _savedMessage; }
    bool showSettings() const { return _showSettings; }
    bool pinned() const { return _pinned; }
    double panelHeight() const { return _panelHeight; }
    double bodyHeight() const { return _bodyHeight; }
    bool holdForApp() const { return _holdForApp; }

    // The failure the controller itself shows (an empty or too long text).
    void fail(const QString &code, const QString &message, const std::optional<QString> &title = std::nullopt);
    void setSaving(bool saving);
    void setSaveError(const std::optional<QString> &error);

    std::function<void(const QString &boxUgid, const QVariantList &cards)> onSave = [](const QString &,
                                                                                       const QVariantList &) {};
    std::function<void()> onRetry = [] {};
    std::function<void(std::optional<QString> section)> onOpenApp = [](std::optional<QString>) {};
    std::function<void()> onClose = [] {};
    std::function<void(bool pinned)> onPinnedChanged = [](bool) {};

    static QString phaseName(Phase phase);

Q_SIGNALS:
    // Any shown value changed.
    void changed();
    void panelHeightChanged(double height);

private:
    void clearResult();
    void setPhase(Phase phase);
    QVariantList cardsToSave() const;
    template <typename T>
    void set(T &field, T value);
    void setCopied(bool copied);

    TextActionsSettings &_settings;
    Clock &_clock;
    QSettings &_store;
    Labels _labels;
    bool _rtl = false;
    QString _lang = QStringLiteral("en");
    Phase _phase = Phase::idle;
    QString _action = QStringLiteral("makeCard");
    QString _sourceText;
    QString _front;
    QString _back;
    QList<Draft> _drafts;
    std::optional<int> _editingId;
    QString _resultText;
    QString _example;
    bool _copied = false;
    QString _failureCode;
    std::optional<QString> _failureTitle;
    QString _failureMessage;
    bool _saving = false;
    std::optional<QString> _saveError;
    QString _savedMessage;
    bool _showSettings = false;
    bool _pinned = false;
    double _panelHeight = 160;
    double _bodyHeight = 80;
    bool _holdForApp = false;
    ClockTimerId _copiedWork = 0;
};

}  // namespace quillory::runner
