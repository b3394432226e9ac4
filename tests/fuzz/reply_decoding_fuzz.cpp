// The app's REST reply decoding on arbitrary replies: the first line is the
// Content-Type, the rest the body. It gives an object or says why not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/api.service.h"

using namespace quillory;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? QByteArray() : input.left(newline);
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);
    Json out;
    const auto result = api_detail::decodeReplyBody(body, contentType, out);
    if ((result == api_detail::DecodeError::None) != out.is_object()) std::abort();
    return 0;
}
