/*
 * Decides file extensions from names, content types and leading bytes, and builds upload and
 * export names from them. On upload, a name with a known extension is kept without opening the
 * file; otherwise the head is matched against signatures, a ZIP is searched further for Office
 * entries, and plain text is the last resort. On export, the recorded file type or content type
 * decides whether an extension is added. The Now functions block, and the two coroutines run them
 * on the thread pool. The lookup tables are constant or built once on first use.
 */
#include "utils/file_type_util.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrent>

#include "utils/safe_path.h"

namespace quillory::FileTypeUtil {

namespace {

constexpr qint64 kHeadBytes = 8192;
constexpr qint64 kTailBytes = 65536;

struct MimeRow {
    const char *ext;
    const char *mime;
};

// Order matters: the first extension of a content type wins the reverse look-up.
constexpr MimeRow kUploadMimes[] = {
    {"pdf", "application/pdf"},
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"aac", "audio/aac"},
    {"wav", "audio/wav"},
    {"flac", "audio/flac"},
    {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},
    {"opus", "audio/opus"},
    {"wma", "audio/x-ms-wma"},
    {"amr", "audio/amr"},
    {"aiff", "audio/aiff"},
    {"aif", "audio/aiff"},
    {"mp4", "video/mp4"},
    {"mov", "video/quicktime"},
    {"m4v", "video/x-m4v"},
    {"mkv", "video/x-matroska"},
    {"avi", "video/x-msvideo"},
    {"wmv", "video/x-ms-wmv"},
    {"flv", "video/x-flv"},
    {"webm", "video/webm"},
    {"3gp", "video/3gpp"},
    {"mpg", "video/mpeg"},
    {"mpeg", "video/mpeg"},
    {"vob", "video/mpeg"},
    {"ts", "video/mp2t"},
    {"m2ts", "video/mp2t"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"heic", "image/heic"},
    {"bmp", "image/bmp"},
    {"txt", "text/plain"},
    {"md", "text/markdown"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"rtf", "application/rtf"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"key", "application/vnd.apple.keynote"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"csv", "text/csv"},
    {"numbers", "application/vnd.apple.numbers"},
    {"pages", "application/vnd.apple.pages"},
    {"zip", "application/zip"},
    {"rar", "application/vnd.rar"},
    {"7z", "application/x-7z-compressed"},
};

// Alternative spellings that the upload table lacks. Look-ups here go by content type, so an
// extension may appear in several rows.
constexpr MimeRow kMimeAliases[] = {
    {"mp3", "audio/mp3"},
    {"m4a", "audio/x-m4a"},
    {"m4a", "audio/m4a"},
    {"aac", "audio/x-aac"},
    {"wav", "audio/x-wav"},
    {"wav", "audio/wave"},
    {"wav", "audio/vnd.wave"},
    {"flac", "audio/x-flac"},
    {"aiff", "audio/x-aiff"},
    {"webm", "audio/webm"},
    {"jpg", "image/jpg"},
    {"heic", "image/heif"},
    {"bmp", "image/x-ms-bmp"},
    {"md", "text/x-markdown"},
    {"rtf", "text/rtf"},
    {"zip", "application/x-zip-compressed"},
    {"rar", "application/x-rar-compressed"},
    {"rar", "application/x-rar"},
};

const QHash<QString, QString> &extByMime() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const auto &row : kUploadMimes) {
            const QString mime = QString::fromLatin1(row.mime);
            // Keeps the earlier row when a type repeats: "audio/ogg" gives "ogg" rather than
            // "oga", and "video/mpeg" gives "mpg".
            if (!t.contains(mime)) t.insert(mime, QString::fromLatin1(row.ext));
        }
        return t;
    }();
    return table;
}

QString lastSegment(const QString &name) {
    // Both separators count on any platform. With neither present both searches give -1 and the
    // name is returned whole.
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? name : name.mid(slash + 1);
}

// The extension with its dot as written, or empty.
QString dottedExt(const QString &name) {
    const QString segment = lastSegment(name);
    const int dot = segment.lastIndexOf(QLatin1Char('.'));
    // A leading dot marks a hidden file, not an extension, so ".profile" has none, nor has
    // "name.". "a.tar.gz" gives ".gz".
    if (dot <= 0 || dot == segment.size() - 1) return {};
    return segment.mid(dot);
}

// True when bytes stand at offset. The size test runs first because sliced requires its range to
// lie inside the head, so short files simply fail to match.
bool at(const QByteArray &head, qsizetype offset, QByteArrayView bytes) {
    return head.size() >= offset + bytes.size() && QByteArrayView(head).sliced(offset, bytes.size()) == bytes;
}

bool allDigits(const QString &text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

const QStringList &knownExtensions() {
    static const QStringList list = [] {
        QStringList l;
        for (const auto &row : kUploadMimes) l.append(QString::fromLatin1(row.ext));
        return l;
    }();
    return list;
}

QByteArray uploadContentType(const QString &name) {
    const auto ext = extOf(name);
    // The table holds lower-case extensions; extOf has already lowered the name's, so "Song.MP3"
    // finds "audio/mpeg".
    if (ext)
        for (const auto &row : kUploadMimes)
            if (*ext == QLatin1String(row.ext)) return row.mime;
    return QByteArrayLiteral("application/octet-stream");
}

std::optional<QString> extOf(const QString &name) {
    const QString ext = dottedExt(name);
    if (ext.isEmpty()) return std::nullopt;
    return ext.mid(1).toLower();
}

std::optional<QString> extForMime(const QString &contentType) {
    // Parameters after the first semicolon are dropped: "Audio/MP3; x=1" becomes "audio/mp3",
    // which the alias table maps to "mp3".
    const QString mime = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    for (const auto &row : kMimeAliases)
        if (mime == QLatin1String(row.mime)) return QString::fromLatin1(row.ext);
    const auto it = extByMime().constFind(mime);
    if (it == extByMime().constEnd()) return std::nullopt;
    return *it;
}

// Treats spellings of one format as equal, so exportName does not turn "photo.jpeg" into
// "photo.jpeg.jpg". Comparison is case-sensitive and expects lower-case extensions without a dot.
// A name without an extension matches nothing.
bool sameFormat(const std::optional<QString> &a, const QString &b) {
    if (!a) return false;
    if (*a == b) return true;
    static const QList<QStringList> kGroups = {
        {QStringLiteral("jpg"), QStringLiteral("jpeg")}, {QStringLiteral("mpg"), QStringLiteral("mpeg")},
        {QStringLiteral("aif"), QStringLiteral("aiff")}, {QStringLiteral("ogg"), QStringLiteral("oga")},
        {QStringLiteral("txt"), QStringLiteral("md")},
    };
    for (const auto &group : kGroups)
        if (group.contains(*a) && group.contains(b)) return true;
    return false;
}

QString exportName(const CloudFile &file) {
    const QString base0 = lastSegment(file.originalFilename.trimmed());
    // A blank name, or one ending in a separator, leaves an empty segment and becomes "file".
    const QString base = base0.isEmpty() ? QStringLiteral("file") : sanitizeSegment(base0);
    const QString type = file.fileType.toLower();
    std::optional<QString> wanted;
    // A known file type wins over the content type. If neither yields an extension, the name is
    // left as it is.
    if (knownExtensions().contains(type))
        wanted = type;
    else
        wanted = extForMime(file.mimeType);
    // Appends rather than replaces: type "pdf" turns "report" into "report.pdf" and "report.v2"
    // into "report.v2.pdf".
    if (wanted && !sameFormat(extOf(base), *wanted)) return base + QLatin1Char('.') + *wanted;
    return base;
}

// Keeps a rename from changing the file's type. Renaming "a.PDF" to "b.docx" gives "b.PDF": the
// known new extension is cut off and the old one added back in its original case. "b.v2" becomes
// "b.v2.PDF", since "v2" is not a known extension and counts as part of the name. If the old
// extension is missing or unknown, the new name stands untouched.
QString keepExtension(const QString &oldName, const QString &newName) {
    const auto oldExt = extOf(oldName);
    if (!oldExt || !knownExtensions().contains(*oldExt)) return newName;
    QString name = newName;
    const auto newExt = extOf(newName);
    // The extra 1 removes the dot, which extOf leaves out of its result.
    if (newExt && knownExtensions().contains(*newExt)) name.chop(newExt->size() + 1);
    return name + dottedExt(oldName);
}

QString sanitizeSegment(const QString &text) {
    return safe_path::sanitizeSegment(text);
}

std::optional<QString> sniffHead(const QByteArray &h, qint64 total) {
    // The cast keeps bytes from 0x80 up positive on platforms where char is signed; the shifts and
    // masks below depend on it. It does no range check, so each use follows a size test.
    const auto u = [&h](qsizetype i) { return static_cast<unsigned char>(h[i]); };
    if (at(h, 0, "%PDF")) return QStringLiteral("pdf");
    if (at(h, 0, "\x89PNG")) return QStringLiteral("png");
    if (at(h, 0, "\xFF\xD8\xFF")) return QStringLiteral("jpg");
    if (at(h, 0, "GIF8")) return QStringLiteral("gif");
    // Two letters are weak evidence, since a text may also start with "BM". The little-endian size
    // in bytes 2 to 5 must therefore equal the file's length: 36 10 0E 00 reads as 0x0E1036, or
    // 921654 bytes.
    if (at(h, 0, "BM") && h.size() >= 6) {
        const quint32 size = u(2) | (u(3) << 8) | (u(4) << 16) | (quint32(u(5)) << 24);
        if (qint64(size) == total) return QStringLiteral("bmp");
    }
    // RIFF is a shared container; the form name at offset 8, after the four length bytes, tells
    // the formats apart.
    if (at(h, 0, "RIFF")) {
        if (at(h, 8, "WAVE")) return QStringLiteral("wav");
        if (at(h, 8, "AVI ")) return QStringLiteral("avi");
        if (at(h, 8, "WEBP")) return QStringLiteral("webp");
    }
    if (at(h, 0, "{\\rtf")) return QStringLiteral("rtf");
    if (at(h, 0, "ID3")) return QStringLiteral("mp3");
    if (at(h, 0, "OggS")) return QStringLiteral("ogg");
    if (at(h, 0, "fLaC")) return QStringLiteral("flac");
    if (at(h, 0, "FORM") && (at(h, 8, "AIFF") || at(h, 8, "AIFC"))) return QStringLiteral("aiff");
    if (at(h, 0, "#!AMR")) return QStringLiteral("amr");
    // MP4, QuickTime, HEIC and 3GP share the "ftyp" box, so the four-byte brand at offset 8
    // decides. A brand not listed, such as "isom", falls through to "mp4".
    if (at(h, 4, "ftyp") && h.size() >= 12) {
        const QString brand = QString::fromLatin1(h.mid(8, 4));
        if (brand.startsWith(QLatin1String("M4A")) || brand.startsWith(QLatin1String("M4B")))
            return QStringLiteral("m4a");
        if (brand == QLatin1String("qt  ")) return QStringLiteral("mov");
        if (QStringLiteral("heic heix heim heis hevc hevx mif1 msf1").split(' ').contains(brand))
            return QStringLiteral("heic");
        if (brand.startsWith(QLatin1String("3gp")) || brand.startsWith(QLatin1String("3g2")))
            return QStringLiteral("3gp");
        if (brand.startsWith(QLatin1String("M4V"))) return QStringLiteral("m4v");
        return QStringLiteral("mp4");
    }
    // Matroska and WebM start with the same EBML signature; the document type, looked for in the
    // first 64 bytes, separates them.
    if (at(h, 0, "\x1A\x45\xDF\xA3"))
        return h.left(64).contains("webm") ? QStringLiteral("webm") : QStringLiteral("mkv");
    if (at(h, 0, "FLV")) return QStringLiteral("flv");
    if (at(h, 0, QByteArrayView("Rar!\x1A\x07", 6))) return QStringLiteral("rar");
    if (at(h, 0, QByteArrayView("7z\xBC\xAF\x27\x1C", 6))) return QStringLiteral("7z");
    if (at(h, 0, QByteArrayView("PK\x03\x04", 4))) return QStringLiteral("zip");
    // Last because it is the loosest test: eleven set bits of an MPEG audio frame sync. The layer
    // bits then decide. FF FB gives 0xFB & 0x06 = 0x02, layer III, so "mp3"; FF F1 gives 0xF1 &
    // 0xF6 = 0xF0, layer bits zero, so "aac".
    if (h.size() >= 2 && u(0) == 0xFF && (u(1) & 0xE0) == 0xE0) {
        if ((u(1) & 0x06) == 0x02) return QStringLiteral("mp3");
        if ((u(1) & 0xF6) == 0xF0) return QStringLiteral("aac");
    }
    return std::nullopt;
}

// Searches the raw bytes without unpacking, which works because ZIP stores entry names
// uncompressed.
std::optional<QString> officeKind(const QByteArray &bytes) {
    if (bytes.contains("word/document.xml")) return QStringLiteral("docx");
    if (bytes.contains("ppt/presentation.xml")) return QStringLiteral("pptx");
    if (bytes.contains("xl/workbook.xml")) return QStringLiteral("xlsx");
    return std::nullopt;
}

bool looksLikeText(const QByteArray &head, bool cut) {
    if (head.contains('\0')) return false;
    const auto decodes = [](QByteArrayView bytes) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The conversion to QString is what runs the decoder, so hasError has to be asked
        // afterwards. Being stateless, the decoder counts an incomplete character at the end as an
        // error.
        const QString text = decoder.decode(bytes);
        return !decoder.hasError();
    };
    if (decodes(head)) return true;
    if (cut)
        for (int drop = 1; drop <= 3 && drop < head.size(); ++drop)
            if (decodes(QByteArrayView(head).chopped(drop))) return true;
    return false;
}

std::optional<QString> sniffExtNow(const QString &path, bool allowText) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 total = file.size();
    if (total <= 0) return std::nullopt;
    const QByteArray head = file.read(kHeadBytes);
    if (head.isEmpty()) return std::nullopt;
    const auto found = sniffHead(head, total);
    if (found == QLatin1String("zip")) {
        QByteArray tail;
        // The ZIP directory, which lists the entry names, is at the end of the file, so the tail
        // is searched before the head. A 100000-byte file is read from 34464; one shorter than 64
        // KiB from 0.
        if (file.seek(std::max<qint64>(0, total - kTailBytes))) tail = file.read(kTailBytes);
        if (const auto kind = officeKind(tail)) return kind;
        if (const auto kind = officeKind(head)) return kind;
        return found;
    }
    if (found) return found;
    // The head counts as cut when the file is longer than what was read, which lets looksLikeText
    // forgive a split last character.
    if (allowText && looksLikeText(head, head.size() < total)) return QStringLiteral("txt");
    return std::nullopt;
}

QString resolveUploadNameNow(const QString &path, const std::optional<QString> &given) {
    const QString name = given ? *given : lastSegment(path);
    const auto ext = extOf(name);
    if (ext && knownExtensions().contains(*ext)) return name;
    // A digits-only suffix, as in "notes.2", is taken for part of the name, so text content may
    // give "notes.2.txt". With another unknown extension, as in "data.xyz", signatures still apply
    // but plain text does not.
    const bool allowText = !ext || allDigits(*ext);
    const auto found = sniffExtNow(path, allowText);
    return found ? name + QLatin1Char('.') + *found : name;
}

// Path is taken by value and copied into the worker's lambda, so neither depends on the caller's
// string while the coroutine is suspended.
QCoro::Task<std::optional<QString>> sniffExt(QString path, bool allowText) {
    QFuture<std::optional<QString>> future =
        QtConcurrent::run([path, allowText] { return sniffExtNow(path, allowText); });
    co_return co_await future;
}

QCoro::Task<QString> resolveUploadName(QString path, std::optional<QString> name) {
    QFuture<QString> future = QtConcurrent::run([path, name] { return resolveUploadNameNow(path, name); });
    co_return co_await future;
}

}  // namespace quillory::FileTypeUtil
