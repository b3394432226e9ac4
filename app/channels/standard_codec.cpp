/*
 * Writes QVariant trees as tagged bytes and reads them back. Writer and Reader mirror each other:
 * a value is one tag byte followed by its payload, if it has one, and lists and maps recurse with
 * a growing depth. The exported functions create one of the two per call and differ in what they
 * put around the values and in how strictly they treat leftover bytes. Failures surface as
 * CodecError, except that unreadable method arguments become null.
 */
#include "channels/standard_codec.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace quillory::StandardCodec {

namespace {

// These numbers are the wire format, shared by Writer and Reader, so changing one breaks the
// exchange with a peer that keeps the old number. A byte in a gap, such as 5, ends in Reader's
// unknown tag error.
enum Tag : quint8 {
    TagNull = 0,
    TagTrue = 1,
    TagFalse = 2,
    TagInt32 = 3,
    TagInt64 = 4,
    TagDouble = 6,
    TagString = 7,
    TagList = 12,
    TagMap = 13,
};

// Nesting deeper than this is refused so hostile input cannot blow the stack.
constexpr int kMaxDepth = 64;

// Appends to `out` as it goes, so a throw leaves a partial message there; the functions below
// return the buffer only after value() has finished.
class Writer {
public:
    QByteArray out;

    void byte(quint8 b) { out.append(char(b)); }

    template <typename T>
    void raw(T v) {
        // A fixed byte order makes the bytes independent of the host's endianness.
        T le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char *>(&le), sizeof(T));
    }

    // Takes one, three or five bytes. 254 and 255 are markers for the longer forms, so they cannot
    // stand for themselves: 253 is the single byte 253, 300 becomes 254, 44, 1.
    void size(quint32 n) {
        if (n < 254) {
            byte(quint8(n));
        } else if (n <= 0xffff) {
            byte(254);
            raw<quint16>(quint16(n));
        } else {
            byte(255);
            raw<quint32>(n);
        }
    }

    void string(const QString &s) {
        const QByteArray utf8 = s.toUtf8();
        // The length counts UTF-8 bytes, not characters, so the text has to be converted first:
        // "é" is written with length 2.
        size(quint32(utf8.size()));
        out.append(utf8);
    }

    // The outermost value has depth 0 and each container adds one, so a value at depth 64 is still
    // written and one at 65 throws. Reader::value() counts the same way.
    void value(const QVariant &v, int depth) {
        if (depth > kMaxDepth) throw CodecError("value nested too deeply");
        // A null QString or other empty-but-typed value keeps its type.
        if (!v.isValid() || v.typeId() == QMetaType::Nullptr) {
            byte(TagNull);
            return;
        }
        switch (v.typeId()) {
            case QMetaType::Bool:
                byte(v.toBool() ? TagTrue : TagFalse);
                return;
            // The tag follows the variant's type, not the size of its number: a short comes back
            // as an int, while a qlonglong holding 5 is still written as int64.
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                byte(TagInt32);
                raw<qint32>(qint32(v.toInt()));
                return;
            case QMetaType::UInt: {
                const uint u = v.toUInt();
                // A value such as 3000000000 does not fit a signed 32-bit integer and would read
                // back negative, so it is widened to int64.
                if (u <= uint(std::numeric_limits<qint32>::max())) {
                    byte(TagInt32);
                    raw<qint32>(qint32(u));
                } else {
                    byte(TagInt64);
                    raw<qint64>(qint64(u));
                }
                return;
            }
            case QMetaType::Long:
            case QMetaType::LongLong:
                byte(TagInt64);
                raw<qint64>(v.toLongLong());
                return;
            case QMetaType::ULong:
            case QMetaType::ULongLong: {
                const qulonglong u = v.toULongLong();
                // The wire has no unsigned type; above this limit the cast below would produce a
                // negative number.
                if (u > qulonglong(std::numeric_limits<qint64>::max()))
                    throw CodecError("unsigned integer out of range");
                byte(TagInt64);
                raw<qint64>(qint64(u));
                return;
            }
            case QMetaType::Double:
            case QMetaType::Float: {
                byte(TagDouble);
                const double d = v.toDouble();
                quint64 bits;
                // Copies the bit pattern into an integer so that raw() can set its byte order. A
                // float was widened above and comes back as a double.
                std::memcpy(&bits, &d, sizeof bits);
                raw<quint64>(bits);
                return;
            }
            case QMetaType::QString:
            case QMetaType::QChar:
                byte(TagString);
                string(v.toString());
                return;
            case QMetaType::QStringList: {
                const QStringList list = v.toStringList();
                byte(TagList);
                size(quint32(list.size()));
                for (const QString &s : list) {
                    byte(TagString);
                    string(s);
                }
                return;
            }
            case QMetaType::QVariantList: {
                const QVariantList list = v.toList();
                byte(TagList);
                size(quint32(list.size()));
                for (const QVariant &item : list) value(item, depth + 1);
                return;
            }
            case QMetaType::QVariantMap: {
                const QVariantMap map = v.toMap();
                byte(TagMap);
                size(quint32(map.size()));
                for (auto it = map.cbegin(); it != map.cend(); ++it) {
                    byte(TagString);
                    string(it.key());
                    value(it.value(), depth + 1);
                }
                return;
            }
            // Shares the map tag, so it is read back as a QVariantMap. A hash has no fixed
            // iteration order, so equal hashes may give different bytes, whereas a QVariantMap is
            // written in key order.
            case QMetaType::QVariantHash: {
                const QVariantHash hash = v.toHash();
                byte(TagMap);
                size(quint32(hash.size()));
                for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
                    byte(TagString);
                    string(it.key());
                    value(it.value(), depth + 1);
                }
                return;
            }
            default:
                throw CodecError(
                    QStringLiteral("unsupported value type %1").arg(QString::fromLatin1(v.typeName())).toStdString());
        }
    }
};

// Walks the buffer once from front to back, checking with need() before it touches any bytes. It
// holds a reference, not a copy, so the byte array must outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray &b) : _data(b) {}

    bool atEnd() const { return _pos >= _data.size(); }

    quint8 byte() {
        need(1);
        return quint8(_data[_pos++]);
    }

    template <typename T>
    T raw() {
        need(sizeof(T));
        T v;
        // Values are packed without padding, so `_pos` may not be aligned for T; copying avoids an
        // unaligned read.
        std::memcpy(&v, _data.constData() + _pos, sizeof(T));
        _pos += qsizetype(sizeof(T));
        return qFromLittleEndian(v);
    }

    quint32 size() {
        const quint8 b = byte();
        if (b < 254) return b;
        if (b == 254) return raw<quint16>();
        return raw<quint32>();
    }

    QString string() {
        const quint32 n = size();
        need(n);
        // Malformed UTF-8 does not throw here: fromUtf8() puts replacement characters in its
        // place.
        QString s = QString::fromUtf8(_data.constData() + _pos, qsizetype(n));
        _pos += qsizetype(n);
        return s;
    }

    QVariant value(int depth) {
        if (depth > kMaxDepth) throw CodecError("value nested too deeply");
        const quint8 tag = byte();
        switch (tag) {
            case TagNull:
                return QVariant();
            case TagTrue:
                return QVariant(true);
            case TagFalse:
                return QVariant(false);
            case TagInt32:
                return QVariant(int(raw<qint32>()));
            case TagInt64:
                return QVariant(qlonglong(raw<qint64>()));
            case TagDouble: {
                const quint64 bits = raw<quint64>();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                return QVariant(d);
            }
            case TagString:
                return QVariant(string());
            case TagList: {
                const quint32 n = size();
                // Every element takes at least one byte: a count beyond the rest
                // of the buffer is a lie, not a reason to allocate.
                need(n);
                QVariantList list;
                list.reserve(qsizetype(n));
                for (quint32 i = 0; i < n; ++i) list.append(value(depth + 1));
                return list;
            }
            case TagMap: {
                const quint32 n = size();
                // A key and a value each need at least a tag byte, so a count of 100 with 150
                // bytes left is refused before any entry is read.
                need(qsizetype(n) * 2);
                QVariantMap map;
                for (quint32 i = 0; i < n; ++i) {
                    // The key is read in its own statement because it precedes its value in the
                    // buffer. If a key occurs twice, the later value replaces the earlier one.
                    const QVariant key = value(depth + 1);
                    if (key.typeId() != QMetaType::QString) throw CodecError("map key is not a string");
                    map.insert(key.toString(), value(depth + 1));
                }
                return map;
            }
            default:
                throw CodecError("unknown type tag " + std::to_string(tag));
        }
    }

private:
    void need(qsizetype n) {
        // Compares with the bytes left instead of adding n to `_pos`, where a huge n could
        // overflow the sum.
        if (n < 0 || _data.size() - _pos < n) throw CodecError("message truncated");
    }

    const QByteArray &_data;
    qsizetype _pos = 0;
};

}  // namespace

QByteArray encode(const QVariant &value) {
    Writer w;
    w.value(value, 0);
    return w.out;
}

QVariant decode(const QByteArray &bytes) {
    // No bytes at all read as null, the same result as an encoded null.
    if (bytes.isEmpty()) return QVariant();
    Reader r(bytes);
    QVariant v = r.value(0);
    // Exactly one value is accepted; two in a row throw here, while decodeAll() returns both.
    if (!r.atEnd()) throw CodecError("trailing bytes after value");
    return v;
}

// Empty input gives an empty list, while an encoded null gives a list with one null in it. A bad
// value throws, and the values read before it are lost.
QVariantList decodeAll(const QByteArray &bytes) {
    Reader r(bytes);
    QVariantList values;
    while (!r.atEnd()) values.append(r.value(0));
    return values;
}

QByteArray encodeMethodCall(const QString &method, const QVariant &arguments) {
    Writer w;
    w.value(method, 0);
    w.value(arguments, 0);
    return w.out;
}

std::pair<QString, QVariant> decodeMethodCall(const QByteArray &bytes) {
    Reader r(bytes);
    const QVariant method = r.value(0);
    if (method.typeId() != QMetaType::QString) throw CodecError("method name is not a string");
    QVariant args;
    // The name was read outside this block, so its errors reach the caller. Absent, damaged or
    // overlong arguments all end as null while the method name is kept.
    try {
        args = r.value(0);
        if (!r.atEnd()) args = QVariant();
    } catch (const CodecError &) {
        args = QVariant();
    }
    return {method.toString(), args};
}

QByteArray encodeSuccessEnvelope(const QVariant &result) {
    Writer w;
    // This leading byte is an envelope marker, not a value tag: 0 announces a result, 1 an error
    // with code, message and details.
    w.byte(0);
    w.value(result, 0);
    return w.out;
}

QByteArray encodeErrorEnvelope(const QString &code, const QString &message, const QVariant &details) {
    Writer w;
    w.byte(1);
    w.value(code, 0);
    // Writer would send a null QString as an empty string, so an absent message is turned into a
    // real null first. An empty but non-null message stays a string.
    w.value(message.isNull() ? QVariant() : QVariant(message), 0);
    w.value(details, 0);
    return w.out;
}

}  // namespace quillory::StandardCodec
