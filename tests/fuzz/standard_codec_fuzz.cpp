// The channel codec on arbitrary bytes: it reads a value or refuses with a
// CodecError, and what it read encodes to a stable form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "channels/standard_codec.h"

using namespace quillory;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const QVariant value = StandardCodec::decode(bytes);
        const QByteArray once = StandardCodec::encode(value);
        const QByteArray twice = StandardCodec::encode(StandardCodec::decode(once));
        if (once != twice) std::abort();
    } catch (const CodecError &) {
    }
    try {
        StandardCodec::decodeAll(bytes);
    } catch (const CodecError &) {
    }
    try {
        StandardCodec::decodeMethodCall(bytes);
    } catch (const CodecError &) {
    }
    return 0;
}
