#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>

class QVBoxLayout;

namespace quillory {

class Core;
class SettingsTexts;
class AiCardSettingsRows;
class SettingsSection;

// The figures of the AI usage panel, apart from their drawing.
namespace ai_usage {

using Json = nlohmann::ordered_json;

// One window of an allowance: its period, how much of it is used, its limit
// and the counts drawn as its sparkline.
struct Window {
    QString period;
    double used = 0;
    std::optional<double> limit;
    QList<double> series;
};

// The windows with a limit of an allowance, in the order 24 hours, 7 days,
// 30 days.
QList<Window> windowsOf(const Json &allowance, const SettingsTexts &texts);
// A window's share in percent: 100 when the limit is 0 or less or reached;
// a small use shows as 0.1 to 0.9.
double percentOf(double used, double limit);
bool limitReached(double used, double limit);
// "37%", "%37" in Turkish, "۳۷٪" in Persian, "٣٧٪" in Arabic.
QString formatPercent(double value, const QString &language);
// Persian or Arabic-Indic digits for "fa" and "ar"; a decimal point stays.
QString formatNumber(const QString &text, const QString &language);

// A usage card's counts ({used, limit, logs}); a limit of 0 or less counts
// as used up.
struct Usage {
    int used = 0;
    int limit = 0;
    QStringList logs;
};
Usage usageOf(const Json &reply, int defaultLimit);
int usagePercent(const Usage &usage);
int usageRemaining(const Usage &usage);
// The log entries per day of the last 30 days, oldest first; today last.
QList<int> dailyLogCounts(const QStringList &logs, const QDateTime &now);

}  // namespace ai_usage

// The AI rows over the usage of the AI allowances fetched from the service.
class AISettingsWidget : public QWidget {
public:
    explicit AISettingsWidget(Core &context, QWidget *parent = nullptr);

    AiCardSettingsRows *rows() const { return _rows; }
    bool isLoading() const { return _loading; }
    const std::optional<ai_usage::Json> &usageData() const { return _data; }
    // Fetches the usage again unless a fetch is running.
    void refresh();
    QCoro::Task<void> fetchAIUsageData();

private:
    void restyle();
    void rebuildUsage();

    Core &_context;
    SettingsSection *_section;
    AiCardSettingsRows *_rows;
    QWidget *_usage;
    QVBoxLayout *_usageColumn;
    QWidget *_header;
    std::optional<ai_usage::Json> _data;
    bool _loading = true;
};

}  // namespace quillory
