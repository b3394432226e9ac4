#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/cloud_file.model.h"

namespace quillory {

// What kind of file a local file is, and what a file is called entering or
// leaving the cloud. Reads at most the first 8 KiB of a file (and the last
// 64 KiB of a ZIP), on a worker.
namespace FileTypeUtil {

// The 51 extensions the cloud handles by type, in the upload table's order.
const QStringList &knownExtensions();
// The content type of an upload by the name's extension;
// "application/octet-stream" when it has none or an unknown one.
QByteArray uploadContentType(const QString &name);

// The last segment's extension, lower-cased, without its dot.
std::optional<QString> extOf(const QString &name);
std::optional<QString> extForMime(const QString &contentType);
bool sameFormat(const std::optional<QString> &a, const QString &b);
QString exportName(const CloudFile &file);
QString keepExtension(const QString &oldName, const QString &newName);
QString sanitizeSegment(const QString &text);

// The signature table over a file's first bytes; "zip" stays "zip" here.
std::optional<QString> sniffHead(const QByteArray &head, qint64 totalLength);
// "docx", "pptx" or "xlsx" when the bytes name their main entry.
std::optional<QString> officeKind(const QByteArray &bytes);
// No zero byte and strict UTF-8, allowing a character cut at the end of a
// `cut` head.
bool looksLikeText(const QByteArray &head, bool cut);

// Blocking forms, for a worker.
std::optional<QString> sniffExtNow(const QString &path, bool allowText);
QString resolveUploadNameNow(const QString &path, const std::optional<QString> &name = std::nullopt);

QCoro::Task<std::optional<QString>> sniffExt(QString path, bool allowText);
QCoro::Task<QString> resolveUploadName(QString path, std::optional<QString> name = std::nullopt);

}  // namespace FileTypeUtil
}  // namespace quillory
