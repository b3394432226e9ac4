#include "services/text_actions.service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include "app_context.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/box_order.service.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/stores/deck.store.h"

namespace quillory {

namespace {

constexpr int kMaxBoxUgid = 100;

QJsonObject readRecord() {
    const QString text = Preferences::instance().getString(QString::fromLatin1(TextActionsService::kPreferenceKey));
    if (text.isEmpty()) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

constexpr const char *kObjectName = "textActionsService";

QCoro::Task<QList<TextActionDeck>> storedDecks(AppContext *context) {
    const nlohmann::ordered_json stored = co_await DeckStore(context->database()).getBoxes();
    const nlohmann::ordered_json ordered =
        BoxOrderService::applyOrder(stored, BoxOrderService(Preferences::instance()).getOrder());
    QList<TextActionDeck> decks;
    for (const auto &row : ordered) {
        if (!row.is_object()) continue;
        const auto text = [&row](const char *key) {
            const auto it = row.find(key);
            return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        const TextActionDeck deck{text("box_ugid"), text("box_title"), text("box_theme")};
        if (!deck.id.isEmpty() && !deck.title.isEmpty()) decks << deck;
    }
    co_return decks;
}

}  // namespace

TextActionsService::TextActionsService(Seams seams, QObject *parent) : QObject(parent), _seams(std::move(seams)) {}

TextActionsService &TextActionsService::of(AppContext &context) {
    if (auto *found = context.findChild<QObject *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        return *static_cast<TextActionsService *>(found);
    Seams seams;
    seams.token = [] { return ApiService::token().value_or(QString()); };
    seams.appLanguage = [&context] { return context.localeProvider().languageCode(); };
    seams.loadBoxes = [&context] { return storedDecks(&context); };
    // The runner's text panel brings the entry points outside the app.
    seams.settingsVisible = [] { return false; };
    return install(context, std::move(seams));
}

TextActionsService &TextActionsService::install(AppContext &context, Seams seams) {
    if (auto *old = context.findChild<QObject *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly)) {
        old->setObjectName(QString());
        old->deleteLater();
    }
    auto *service = new TextActionsService(std::move(seams), &context);
    service->setObjectName(QLatin1String(kObjectName));
    return *service;
}

const QList<std::pair<QString, QString>> &TextActionsService::languages() {
    static const QList<std::pair<QString, QString>> all = {
        {"en", "English"},  {"de", "Deutsch"},    {"es", "Español"}, {"fr", "Français"},
        {"it", "Italiano"}, {"nl", "Nederlands"}, {"sv", "Svenska"}, {"no", "Norsk"},
        {"tr", "Türkçe"},   {"el", "Ελληνικά"},   {"ru", "Русский"}, {"zh", "中文"},
        {"ja", "日本語"},   {"ko", "한국어"},     {"ar", "العربية"}, {"fa", "فارسی"}};
    return all;
}

bool TextActionsService::isLanguage(const QString &code) {
    for (const auto &[c, name] : languages())
        if (c == code) return true;
    return false;
}

QString TextActionsService::appLanguage() const {
    const QString code = _seams.appLanguage ? _seams.appLanguage() : QString();
    return isLanguage(code) ? code : QStringLiteral("en");
}

bool TextActionsService::settingsVisible() const {
    return _seams.settingsVisible && _seams.settingsVisible();
}

QCoro::Task<QVariantMap> TextActionsService::settings() {
    const bool signedIn = _seams.token && !_seams.token().isEmpty();
    const QJsonObject record = readRecord();
    QList<TextActionDeck> decks;
    if (signedIn && _seams.loadBoxes) {
        try {
            decks = co_await _seams.loadBoxes();
        } catch (const std::exception &e) {
            qDebug().noquote() << "[TextActions] decks not loaded: " << e.what();
        }
    }
    const auto language = [&](const char *key) {
        const QString stored = record.value(QLatin1String(key)).toString();
        return isLanguage(stored) ? stored : appLanguage();
    };
    const QString storedBox = record.value(QStringLiteral("boxUgid")).toString();
    QString box;
    QVariantList boxes;
    for (const TextActionDeck &d : decks) {
        if (d.id == storedBox) box = d.id;
        boxes << QVariantMap{{QStringLiteral("id"), d.id}, {QStringLiteral("title"), d.title}};
    }
    if (box.isEmpty() && !decks.isEmpty()) box = decks.first().id;
    QVariantList langs;
    for (const auto &[code, name] : languages())
        langs << QVariantMap{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}};
    co_return QVariantMap{
        {QStringLiteral("signedIn"), signedIn},
        {QStringLiteral("targetLang"), language("targetLang")},
        {QStringLiteral("explainLang"), language("explainLang")},
        {QStringLiteral("explainLength"),
         record.value(QStringLiteral("explainLength")).toString() == QLatin1String("long") ? QStringLiteral("long")
                                                                                           : QStringLiteral("short")},
        {QStringLiteral("boxUgid"), box},
        {QStringLiteral("boxes"), boxes},
        {QStringLiteral("languages"), langs},
    };
}

QCoro::Task<QVariantMap> TextActionsService::updateSettings(QVariantMap changes) {
    if (_seams.token && !_seams.token().isEmpty()) {
        QJsonObject record = readRecord();
        for (const char *key : {"targetLang", "explainLang"}) {
            const QVariant v = changes.value(QLatin1String(key));
            if (v.typeId() == QMetaType::QString && isLanguage(v.toString()))
                record.insert(QLatin1String(key), v.toString());
        }
        const QVariant length = changes.value(QStringLiteral("explainLength"));
        if (length.typeId() == QMetaType::QString &&
            (length.toString() == QLatin1String("short") || length.toString() == QLatin1String("long")))
            record.insert(QStringLiteral("explainLength"), length.toString());
        const QVariant box = changes.value(QStringLiteral("boxUgid"));
        if (box.typeId() == QMetaType::QString && !box.toString().isEmpty() && box.toString().size() <= kMaxBoxUgid)
            record.insert(QStringLiteral("boxUgid"), box.toString());
        const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
        if (!Preferences::instance().setString(QString::fromLatin1(kPreferenceKey), text))
            qDebug().noquote() << "[TextActions] settings not saved: the preferences could not be written";
        _settingsRevision.bump();
    }
    co_return co_await settings();
}

}  // namespace quillory
