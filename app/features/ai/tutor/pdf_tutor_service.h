#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/ai/tutor/ai_tutor_message_model.h"

namespace quillory {

class ApiClient;

// The PDF tutor's client: the service keeps one conversation per file.
// Never throws.
class PdfTutorService {
public:
    explicit PdfTutorService(ApiClient &api) : _api(api) {}

    QCoro::Task<QList<PdfTutorHistoryRow>> fetchHistory(QString fileUgid);
    struct Question {
        QString fileUgid;
        int pageNumber = 1;
        QString pdfPage;  // the page as a one-page PDF, base64
        QString message;
        QString locale;
    };
    QCoro::Task<AiTutorResult> sendPdfMessage(Question question);
    QCoro::Task<bool> clearHistory(QString fileUgid);

    // The conversation's path: the file id is one encoded segment.
    static QString historyPath(const QString &fileUgid);
    // The rows of a history reply (empty for an unexpected shape).
    static QList<PdfTutorHistoryRow> rowsOf(const nlohmann::ordered_json &reply);

private:
    ApiClient &_api;
};

}  // namespace quillory
