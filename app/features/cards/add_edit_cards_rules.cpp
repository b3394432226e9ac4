/*
 * Turns the card editor's measurements, server replies and caught exceptions into plain values,
 * keeping no state between calls. Sizes are computed from the available height or width alone.
 * Failures arrive as exception pointers, which the helpers at the top rethrow to read, and the
 * classifiers then test status and message in a fixed order. Request builders and reply readers
 * share the "temp_" prefix: an id made here for a card the server did not name is later held back
 * from the answer request.
 */
#include "features/cards/add_edit_cards_rules.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "services/api.service.h"

namespace quillory::card_editor {

namespace {

// The message of an ApiException, the text form of anything else.
QString messageOf(std::exception_ptr error, std::optional<int> *status = nullptr) {
    // An exception_ptr can only be inspected by rethrowing it. `status` is written for an
    // ApiException alone, so callers start with an empty optional; a null pointer or a
    // non-standard exception gives an empty text.
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException &e) {
        if (status) *status = e.status();
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return {};
}

bool isApiException(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException &) {
        return true;
    } catch (...) {
    }
    return false;
}

// Starting from Json::array() makes an empty list serialize as [] and not as null.
Json textList(const QStringList &texts) {
    Json list = Json::array();
    for (const QString &t : texts) list.push_back(t.toStdString());
    return list;
}

// Strict decoding: outer whitespace is trimmed, but a foreign character inside makes it fail,
// where Qt's default would skip it. Empty output counts as failure too.
std::optional<QByteArray> decodeBase64(const QByteArray &text) {
    const auto result = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty()) return std::nullopt;
    return result.decoded;
}

}  // namespace

// With the keyboard up, 350 is compact: 304 for the active side and 46 for the other. Without it,
// 350 splits into 175 and 175. Below 150 the total stays 150 and the column scrolls.
Halves halves(int availableHeight, bool keyboardUp) {
    Halves out;
    out.compact = availableHeight < 400 && (keyboardUp || availableHeight < 300);
    out.total = std::max(availableHeight, kMinTotalHeight);
    out.scrolls = availableHeight < out.total;
    if (out.compact) {
        out.activeHeight = out.total - kStripHeight;
        out.otherHeight = kStripHeight;
    } else {
        out.activeHeight = out.total / 2;
        // Taking the remainder keeps the sum exact for odd totals: 401 gives 200 and 201.
        out.otherHeight = out.total - out.activeHeight;
    }
    return out;
}

int halfPadding(int halfHeight) {
    // The cast drops the fraction before clamping: a half of 200 gives 16, and from 220 up it
    // stays 20.
    return std::clamp(int((halfHeight - 100) / 6.0), 8, 20);
}

double imageColumnWidth(double width) {
    return std::min(0.38 * width, 150.0);
}

int imageTile(double width) {
    // Two tiles and a gap of 6 fill the column. Width 310 gives a column of 117.8 and tiles of 55;
    // the widest column, 150, gives exactly 72.
    return std::min(int(std::floor((imageColumnWidth(width) - 6) / 2)), 72);
}

int imageColumnHeight(int count, double width) {
    // A single picture has no grid height, so imageColumnShown falls back on its minimum of 80.
    // Three pictures at width 310 need two rows: 2 * 55 + 6 = 116.
    if (count <= 1) return 0;
    const int rows = (count + 1) / 2;
    return rows * imageTile(width) + 6 * (rows - 1);
}

bool imageColumnShown(int contentHeight, int count, double width) {
    return count > 0 && contentHeight - 34 >= std::max(80, imageColumnHeight(count, width));
}

PaperLayout paperLayout(int contentHeight, bool hasPictures, bool keyboardUp) {
    PaperLayout out;
    const bool tight = contentHeight < 140;
    out.gap = tight ? 2 : (contentHeight >= 200 ? 14 : 4);
    out.header = tight ? 30 : 36;
    if (hasPictures) {
        const int k = keyboardUp ? 98 : 65;
        // What remains after header, gaps and the reserve k, at most 100. A height of 200 leaves
        // 61 without the keyboard but 28 with it, which is under the 44 needed to show. The value
        // can go negative, so check stripShown before using it.
        out.strip = std::min(contentHeight - (out.gap + out.header + 2) - out.gap - k - 8, 100);
    }
    out.stripShown = hasPictures && out.strip >= 44;
    return out;
}

QString previewText(const QString &text) {
    return text.size() > 50 ? text.left(50) + QStringLiteral("...") : text;
}

bool noAnswer(std::exception_ptr error) {
    // Other exception types are ruled out first, even if their text mentions a time-out. The match
    // is case-sensitive.
    if (!isApiException(error)) return false;
    const QString message = messageOf(error);
    return message.contains(QLatin1String("internet")) || message.contains(QLatin1String("timed out"));
}

bool isQuotaError(std::exception_ptr error) {
    std::optional<int> status;
    // The text is checked for every exception type, whereas the 403 can only come from an
    // ApiException.
    const QString lower = messageOf(error, &status).toLower();
    if (status == 403) return true;
    for (const char *word : {"quota", "limit", "capacity", "too many requests"})
        if (lower.contains(QLatin1String(word))) return true;
    return false;
}

std::optional<Json> errorData(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.data();
    } catch (...) {
    }
    return std::nullopt;
}

AnswerFailure answerFailure(std::exception_ptr error) {
    std::optional<int> status;
    const QString message = messageOf(error, &status);
    const QString lower = message.toLower();
    // Order decides here. Quota goes first, so a 429 whose message says "too many requests" is
    // Quota, and only one with a different text can reach TooManyRequests. Likewise, message texts
    // win over the 401 and 500 statuses.
    if (isQuotaError(error)) return AnswerFailure::Quota;
    if (lower.contains(QLatin1String("timeout")) || message.contains(QLatin1String("timed out")))
        return AnswerFailure::Timeout;
    if (message.contains(QLatin1String("network"))) return AnswerFailure::Network;
    if (status == 401) return AnswerFailure::Auth;
    if (status == 429) return AnswerFailure::TooManyRequests;
    if (status == 500) return AnswerFailure::Server;
    return AnswerFailure::Generic;
}

PictureFailure pictureFailure(std::exception_ptr error) {
    if (!isApiException(error)) return PictureFailure::Failed;
    const QString message = messageOf(error);
    const std::optional<Json> data = errorData(error);
    // The null default makes a missing "code" compare unequal, leaving the message to decide.
    if ((data && data->value("code", Json()) == "IMAGE_TOO_SLOW") || message.contains(QLatin1String("timed out")))
        return PictureFailure::TooSlow;
    if (message.contains(QLatin1String("internet"))) return PictureFailure::NoInternet;
    return PictureFailure::Failed;
}

GeneratedPicture generatedPicture(const Json &reply) {
    using Outcome = GeneratedPicture::Outcome;
    const auto data = reply.is_object() ? reply.find("data") : reply.end();
    // Missing or null data is NoData; data of an unexpected type, such as a number, passes on and
    // ends as NoPicture.
    if (!reply.is_object() || data == reply.end() || data->is_null()) return {Outcome::NoData, {}};
    std::optional<QString> text;
    if (data->is_object()) {
        const auto url = data->find("imageUrl");
        if (url != data->end() && !url->is_null()) {
            if (!url->is_string()) throw std::runtime_error("imageUrl is not a text");
            text = QString::fromStdString(url->get<std::string>());
        }
    } else if (data->is_string()) {
        text = QString::fromStdString(data->get<std::string>());
    }
    if (!text || text->isEmpty()) return {Outcome::NoPicture, {}};
    QByteArray encoded = text->toLatin1();
    // Keeps what follows the last comma: "data:image/png;base64,AAAA" becomes "AAAA". With no
    // comma the index is -1, so the whole text stays and fails to decode at its colon.
    if (text->startsWith(QLatin1String("data:image"))) encoded = encoded.mid(encoded.lastIndexOf(',') + 1);
    const std::optional<QByteArray> bytes = decodeBase64(encoded);
    if (!bytes) return {Outcome::Undecodable, {}};
    return {Outcome::Picture, *bytes};
}

Json answerBody(const AnswerRequest &r) {
    Json body = Json::object();
    body["locale"] = r.locale.toStdString();
    body["theme"] = r.theme.toStdString();
    body["question"] = r.question.toStdString();
    body["mode"] = r.mode.toStdString();
    // The ids accompany pictures only. Once one side has a picture both lists are sent, the other
    // possibly empty.
    if (!r.frontImages.isEmpty() || !r.backImages.isEmpty()) {
        body["boxUgid"] = r.boxUgid.toStdString();
        // A "temp_" id was made locally by newCardId, so it is left out.
        if (r.cardUgid && !r.cardUgid->startsWith(QLatin1String("temp_"))) body["cardUgid"] = r.cardUgid->toStdString();
        body["frontImages"] = textList(r.frontImages);
        body["backImages"] = textList(r.backImages);
    }
    return body;
}

Json pictureBody(const QString &locale, const QString &theme, const QString &question, const QString &mode,
                 const QString &style) {
    Json body = Json::object();
    body["locale"] = locale.toStdString();
    body["theme"] = theme.toStdString();
    body["question"] = question.toStdString();
    body["type"] = "image";
    body["mode"] = mode.toStdString();
    body["style"] = style.toStdString();
    return body;
}

Json saveBody(const QString &cardTop, const QString &cardBottom, const QString &boxUgid,
              const std::optional<QString> &cardUgid) {
    Json body = Json::object();
    body["cardTop"] = cardTop.toStdString();
    body["cardBottom"] = cardBottom.toStdString();
    body["boxUgid"] = boxUgid.toStdString();
    // A card without an id is sent as an empty string; the key is always present.
    body["cardUgid"] = cardUgid.value_or(QString()).toStdString();
    return body;
}

QString newCardId(const Json &reply, qint64 nowMs) {
    const auto data = reply.is_object() ? reply.find("data") : reply.end();
    if (reply.is_object() && data != reply.end() && data->is_object()) {
        // The first non-empty string wins, so an empty "card_ugid" still lets "cardUgid" be used.
        for (const char *key : {"card_ugid", "cardUgid"}) {
            const auto it = data->find(key);
            if (it != data->end() && it->is_string() && !it->get<std::string>().empty())
                return QString::fromStdString(it->get<std::string>());
        }
    }
    return QStringLiteral("temp_") + QString::number(nowMs);
}

}  // namespace quillory::card_editor
