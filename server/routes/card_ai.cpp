// The card editor's AI: an answer for a card's back (and a front when the
// question is empty), or a small picture drawn from the question. Both are
// plain deterministic stand-ins made from the input, and say so.
#include <array>
#include <cstdint>
#include <string>

#include "quota.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"

namespace qserver {

namespace {

// The CRC-32 that PNG requires, worked out bit by bit without a table. The all-ones start and the
// final complement are part of the definition; empty input gives 0.
std::uint32_t crc32(const std::string &bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // The subtraction makes a mask from the low bit: all ones when it is 1, zero when it is 0,
        // so the polynomial is applied only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first: 32 is written as 00 00 00 20.
void putBigEndian(std::string &out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers the type and the data. The type must
// have four characters, since exactly four are read.
void chunk(std::string &png, const char *type, const std::string &data) {
    putBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    putBigEndian(png, crc32(typed));
}

// A 32 × 32 RGB PNG: two colours taken from the question's hash, split on a
// diagonal, so different questions give different pictures. The pixel data
// goes in one stored (uncompressed) deflate block.
std::string pictureFor(const std::string &question) {
    constexpr int kSide = 32;
    // FNV-1a over the bytes, relying on unsigned wrap-around. An empty question keeps the starting
    // value 0x811C9DC5, which gives the colours (197, 157, 28) and, as complement, (58, 98, 227).
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : question) hash = (hash ^ c) * 16777619u;
    const std::array<unsigned char, 3> first = {static_cast<unsigned char>(hash), static_cast<unsigned char>(hash >> 8),
                                                static_cast<unsigned char>(hash >> 16)};
    const std::array<unsigned char, 3> second = {static_cast<unsigned char>(255 - first[0]),
                                                 static_cast<unsigned char>(255 - first[1]),
                                                 static_cast<unsigned char>(255 - first[2])};
    std::string raw;
    // Each row is a filter byte and 32 pixels of 3 bytes, 97 in all, so the picture is 3104 bytes.
    // Pixels on the diagonal itself take the second colour.
    for (int y = 0; y < kSide; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < kSide; ++x)
            for (unsigned char v : (x > y ? first : second)) raw.push_back(static_cast<char>(v));
    }
    // Adler-32, which zlib puts after the data. It covers the uncompressed bytes, filter bytes
    // included, and starts with a at 1.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // Two bytes of zlib header, then one that marks the last block as stored.
    std::string zlib = {'\x78', '\x01', '\x01'};
    // A stored block holds at most 65535 bytes, which a side above 147 would exceed. The length
    // goes low byte first, followed by its complement: 3104 is 0x0C20, so the bytes are 20 0C DF
    // F3.
    const auto len = static_cast<std::uint16_t>(raw.size());
    zlib.push_back(static_cast<char>(len & 0xFF));
    zlib.push_back(static_cast<char>(len >> 8));
    zlib.push_back(static_cast<char>(~len & 0xFF));
    zlib.push_back(static_cast<char>((~len >> 8) & 0xFF));
    zlib += raw;
    putBigEndian(zlib, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBigEndian(header, kSide);
    putBigEndian(header, kSide);
    // Built from a list of characters because a string literal would end at the first zero byte.
    header += std::string{'\x08', '\x02', '\x00', '\x00', '\x00'};  // 8-bit RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", "");
    return png;
}

// Three bytes become four characters: "Man" gives "TWFu". Writing the test as i + 2 < size avoids
// subtracting from an unsigned size, which would wrap on short input.
std::string base64(const std::string &bytes) {
    static const char *kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t n =
            (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(n >> s) & 63]);
    }
    // One byte left over gives two characters and "==", two give three and "=": "M" becomes "TQ=="
    // and "Ma" becomes "TWE=".
    if (i < bytes.size()) {
        std::uint32_t n = std::uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= std::uint8_t(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

// A field that is missing or not a list counts as no pictures and is not an error.
std::size_t listSize(const nlohmann::json &body, const char *key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_array() ? it->size() : 0;
}

}  // namespace

void addCardAiRoutes(Router &router) {
    router.post("/v1/card/ai", Access::Account, [](Call &call) -> nlohmann::json {
        const nlohmann::json &body = call.object();
        const auto question = body.find("question");
        if (question == body.end() || !question->is_string()) throw ApiError(400, "Missing or invalid field: question");
        const std::string text = question->get<std::string>();
        // The field is compared as JSON, so a missing type, or one that is not a string, means a
        // text answer and does not throw.
        const bool picture = body.value("type", nlohmann::json()) == "image";
        // Comes before the charge, so a picture that times out costs the account nothing.
        if (picture && call.services.options.aiImageSlow)
            throw ApiError(504, "The picture could not be drawn in time", {{"code", "IMAGE_TOO_SLOW"}});
        // Charged once the input has been checked and before anything is made; a picture and an
        // answer both cost 1.
        if (const auto refusal = chargeAi(call.services, call.account().ugid, 1)) throw quotaError(*refusal);
        if (picture) return {{"data", {{"imageUrl", "data:image/png;base64," + base64(pictureFor(text))}}}};

        const std::size_t pictures = listSize(body, "frontImages") + listSize(body, "backImages");
        std::string back = "[stand-in answer] ";
        back += text.empty() ? "a card" : text;
        if (pictures > 0) back += " (" + std::to_string(pictures) + (pictures == 1 ? " picture)" : " pictures)");
        nlohmann::ordered_json data = {{"back", back}};
        // The front is sent only when the question was empty. With two pictures and no question,
        // the back ends in "a card (2 pictures)" and the front in "about 2 pictures".
        if (text.empty())
            data["front"] =
                "[stand-in question] about " + std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures");
        return {{"data", data}};
    });
}

}  // namespace qserver
