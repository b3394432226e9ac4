#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

// The card editor's sizes, request bodies and failure readings: plain rules,
// kept apart from the widgets so each can be checked on its own.
namespace quillory::card_editor {

using Json = nlohmann::ordered_json;

inline constexpr int kStripHeight = 46;
inline constexpr int kMinTotalHeight = 150;
inline constexpr int kMaxPicturesPerSide = 4;

// How the two halves share the available height H.
struct Halves {
    bool compact = false;
    int total = 0;         // at least kMinTotalHeight
    int activeHeight = 0;  // compact: the focused side in full
    int otherHeight = 0;   // compact: the other side as a strip
    bool scrolls = false;  // the halves scroll as one column when H < total
};
Halves halves(int availableHeight, bool keyboardUp);

// The inner padding of a full half of height h.
int halfPadding(int halfHeight);

// The default theme's picture column.
double imageColumnWidth(double width);
int imageTile(double width);
int imageColumnHeight(int count, double width);
// Whether the column shows in a content box of that height; otherwise the
// header shows the picture counter.
bool imageColumnShown(int contentHeight, int count, double width);

// The papercraft half: gap, header height and picture strip height.
struct PaperLayout {
    int gap = 0;
    int header = 0;
    int strip = 0;
    bool stripShown = false;
};
PaperLayout paperLayout(int contentHeight, bool hasPictures, bool keyboardUp);

// A removal preview: the first 50 characters and "..." when longer.
QString previewText(const QString &text);

// The request got no answer: an ApiException about the connection or a
// time-out.
bool noAnswer(std::exception_ptr error);

// An AI quota refusal: status 403, or a message about a quota or a limit.
bool isQuotaError(std::exception_ptr error);
// The data object of an ApiException, else nothing.
std::optional<Json> errorData(std::exception_ptr error);

enum class AnswerFailure { Quota, Timeout, Network, Auth, TooManyRequests, Server, Generic };
AnswerFailure answerFailure(std::exception_ptr error);

enum class PictureFailure { Failed, TooSlow, NoInternet };
PictureFailure pictureFailure(std::exception_ptr error);

// The picture of an AI picture reply.
struct GeneratedPicture {
    enum class Outcome { NoData, NoPicture, Undecodable, Picture } outcome = Outcome::NoData;
    QByteArray bytes;
};
// Throws std::runtime_error when "imageUrl" holds something that is not a
// text, as any other failure of the step.
GeneratedPicture generatedPicture(const Json &reply);

struct AnswerRequest {
    QString locale, theme, question, mode, boxUgid;
    std::optional<QString> cardUgid;
    QStringList frontImages, backImages;
};
Json answerBody(const AnswerRequest &request);
Json pictureBody(const QString &locale, const QString &theme, const QString &question, const QString &mode,
                 const QString &style);
Json saveBody(const QString &cardTop, const QString &cardBottom, const QString &boxUgid,
              const std::optional<QString> &cardUgid);

// The new card's id from the save reply: data's card_ugid, else cardUgid,
// else "temp_" and the milliseconds.
QString newCardId(const Json &reply, qint64 nowMs);

}  // namespace quillory::card_editor
