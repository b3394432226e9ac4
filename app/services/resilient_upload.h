#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVector>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

#include "services/api.service.h"

namespace quillory {

// A multipart/form-data body streamed from memory and files. Reads are
// unbuffered, so every read is a chunk the HTTP client actually took; the
// chunk and done callbacks are how the upload watchdog sees progress.
class MultipartBody : public QIODevice {
public:
    explicit MultipartBody(QObject *parent = nullptr);

    void addField(const QString &name, const QString &value);
    // False when the file cannot be read. The part is named `fileName`, or
    // the path's last segment when that is empty.
    bool addFile(const QString &fieldName, const QString &filePath, const QByteArray &contentType,
                 const QString &fileName = {});
    // Call after the last part; opens the device for reading.
    bool finish();

    QByteArray contentTypeHeader() const;
    qint64 size() const override { return _total; }
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    bool reset() override { return seek(0); }
    bool atEnd() const override { return _pos >= _total; }
    qint64 bytesAvailable() const override { return _total - _pos + QIODevice::bytesAvailable(); }

    std::function<void(qint64)> onChunk;
    std::function<void()> onDone;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Segment {
        QByteArray bytes;
        QString path;  // a file segment when not empty
        qint64 size = 0;
    };
    void addBytes(QByteArray bytes);

    QByteArray _boundary;
    QVector<Segment> _segments;
    qint64 _total = 0;
    qint64 _pos = 0;
    bool _doneSignalled = false;
};

// The complete reply of one upload.
struct UploadReply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// A failure of the transfer itself (an error status is a reply, not this).
class UploadError : public std::runtime_error {
public:
    enum class Kind { Timeout, Socket, Protocol, Tls, Other };
    UploadError(Kind kind, const std::string &what) : std::runtime_error(what), _kind(kind) {}
    Kind kind() const { return _kind; }

private:
    Kind _kind;
};

struct UploadTiming {
    std::chrono::milliseconds stall{25000};          // longest pause between chunks taken
    std::chrono::milliseconds replyWait{40000};      // last byte sent -> headers, headers -> whole reply
    std::chrono::milliseconds retryDelay{2000};      // before the one retry
    std::chrono::milliseconds fieldsUpload{300000};  // AI file upload: until the reply's headers
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// A single-file multipart POST with a stall watchdog and one retry after a
// network failure, each wait as long as `timing` says.
class ResilientUpload {
public:
    static QCoro::Task<UploadReply> postWithRetry(QUrl url, QString filePath, HeaderList headers,
                                                  UploadTiming timing = {});
    static QCoro::Task<UploadReply> post(QUrl url, QString filePath, HeaderList headers, UploadTiming timing = {});

    // The uploads to the REST service with the credentials, as
    // ApiService::uploadFile and uploadFileWithFields make them (there at the
    // default timing).
    static QCoro::Task<Json> uploadFile(ApiClient &client, QString path, QString filePath, UploadTiming timing);
    static QCoro::Task<Json> uploadFileWithFields(ApiClient &client, std::optional<QString> filePath,
                                                  QMap<QString, QString> fields, QStringList files,
                                                  UploadTiming timing);
};

// Content type of an upload part by the text after the path's last dot.
QByteArray uploadContentType(const QString &path);

}  // namespace quillory
