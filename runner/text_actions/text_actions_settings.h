#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace quillory::runner {

// The runner's copy of the text-action settings the UI program keeps: the
// languages, the explanation length, the deck for new cards and the lists to
// pick them from. Only the reply to the newest request is taken, so an older
// answer never overwrites a newer choice.
class TextActionsSettings : public QObject {
    Q_OBJECT
public:
    struct Option {
        QString id;
        QString title;
        bool operator==(const Option &) const = default;
    };
    using Reply = std::optional<QVariantMap>;
    using Completion = std::function<void(Reply)>;
    using Send = std::function<void(const QString &method, const QVariantMap &arguments, Completion completion)>;

    explicit TextActionsSettings(QObject *parent = nullptr);

    // Set by the controller; until then every request is answered with no reply.
    Send send;

    void load();
    void setTargetLang(const QString &code);
    void setExplainLang(const QString &code);
    void setExplainLength(const QString &value);
    void setBox(const QString &id);
    // Sign-out: the account's part goes, answers in flight are dropped.
    void reset();

    bool loaded() const { return _loaded; }
    bool signedIn() const { return _signedIn; }
    const QString &targetLang() const { return _targetLang; }
    const QString &explainLang() const { return _explainLang; }
    const QString &explainLength() const { return _explainLength; }
    const QString &boxUgid() const { return _boxUgid; }
    const QList<Option> &boxes() const { return _boxes; }
    const QList<Option> &languages() const { return _languages; }
    qint64 revision() const { return _revision; }

    // A reply list as options: maps with a text id, titled by their title or their id.
    static QList<Option> options(const QVariant &value, const QString &idKey, const QString &titleKey);

Q_SIGNALS:
    void loadedChanged();
    void signedInChanged();
    void targetLangChanged();
    void explainLangChanged();
    void explainLengthChanged();
    void boxUgidChanged();
    void boxesChanged();
    void languagesChanged();

private:
    void change(const QString &key, const QString &value);
    void request(const QString &method, const QVariantMap &arguments);
    void apply(const Reply &reply);
    void setLoaded(bool value);
    void setSignedIn(bool value);
    void setText(QString &field, const QString &value, void (TextActionsSettings::*signal)());
    void setOptions(QList<Option> &field, QList<Option> value, void (TextActionsSettings::*signal)());

    bool _loaded = false;
    bool _signedIn = false;
    QString _targetLang = QStringLiteral("en");
    QString _explainLang = QStringLiteral("en");
    QString _explainLength = QStringLiteral("short");
    QString _boxUgid;
    QList<Option> _boxes;
    QList<Option> _languages;
    qint64 _revision = 0;
};

}  // namespace quillory::runner
