/*
 * Carries a PDF file's tutor conversation over ApiClient: it loads the history, asks about a page
 * and clears the history again. The two history calls share one path built from the file id, while
 * a question goes to the chat path with the file named in its body. Each request catches
 * everything inside its coroutine and turns a failure into an empty list, a failed result or
 * false.
 */
#include "features/ai/tutor/pdf_tutor_service.h"

#include <QUrl>

#include "features/ai/tutor/ai_tutor_service.h"
#include "services/api.service.h"

namespace quillory {

QString PdfTutorService::historyPath(const QString &fileUgid) {
    // A slash in the id must not split the path: "a/b" becomes "a%2Fb".
    return QStringLiteral("/v1/aitutor/pdf-chat/") + QString::fromLatin1(QUrl::toPercentEncoding(fileUgid));
}

QList<PdfTutorHistoryRow> PdfTutorService::rowsOf(const Json &reply) {
    QList<PdfTutorHistoryRow> rows;
    if (!reply.is_object()) return rows;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return rows;
    const auto messages = data->find("messages");
    if (messages == data->end() || !messages->is_array()) return rows;
    // A value that is not a string gives its JSON text: the number 12 becomes "12".
    const auto textOf = [](const Json &value) {
        return value.is_string() ? QString::fromStdString(value.get<std::string>())
                                 : QString::fromStdString(value.dump());
    };
    for (const Json &m : *messages) {
        if (!m.is_object()) continue;
        PdfTutorHistoryRow row;
        if (const auto it = m.find("role"); it != m.end() && !it->is_null()) row.role = textOf(*it);
        if (const auto it = m.find("content"); it != m.end() && !it->is_null()) row.content = textOf(*it);
        // A page such as 3.5 or "3" is not an integer and leaves the row's default.
        if (const auto it = m.find("page_number"); it != m.end() && it->is_number_integer())
            row.pageNumber = it->get<int>();
        rows << row;
    }
    return rows;
}

// An empty list can mean a failed request as well as a file without messages.
QCoro::Task<QList<PdfTutorHistoryRow>> PdfTutorService::fetchHistory(QString fileUgid) {
    try {
        co_return rowsOf(co_await _api.get(historyPath(fileUgid)));
    } catch (...) {
        co_return {};
    }
}

QCoro::Task<AiTutorResult> PdfTutorService::sendPdfMessage(Question q) {
    Json body;
    body["fileUgid"] = q.fileUgid.toStdString();
    body["pageNumber"] = q.pageNumber;
    body["pdfPage"] = q.pdfPage.toStdString();
    body["message"] = q.message.toStdString();
    body["locale"] = q.locale.toStdString();
    try {
        ApiRequestOptions options;
        // The options' method decides what is sent, also through get.
        options.method = QStringLiteral("POST");
        options.body = std::move(body);
        const Json reply = co_await _api.get(QStringLiteral("/v1/aitutor/chat"), std::move(options));
        co_return ai_tutor_detail::resultOf(ai_tutor_detail::payloadOf(reply));
    } catch (...) {
        co_return ai_tutor_detail::resultOfFailure(std::current_exception(), nullptr);
    }
}

QCoro::Task<bool> PdfTutorService::clearHistory(QString fileUgid) {
    try {
        ApiRequestOptions options;
        options.method = QStringLiteral("DELETE");
        co_await _api.get(historyPath(fileUgid), std::move(options));
        co_return true;
    } catch (...) {
        co_return false;
    }
}

}  // namespace quillory
