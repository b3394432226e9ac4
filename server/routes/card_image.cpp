// Pictures of a deck's cards: a multipart upload whose reply names the
// stored picture by an id of this service's own making.
#include <httplib.h>

#include <string>

#include "file_store.h"
#include "router.h"
#include "routes/deck_access.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace card_image_routes {

// The limit is inclusive: a picture of exactly 10,485,760 bytes is accepted.
constexpr std::size_t kMaxPictureBytes = 10u * 1024 * 1024;

// JPEG or PNG, told by the content, whatever name or type the part claims.
bool isPicture(const std::string &bytes) {
    const bool jpeg = bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
    const bool png = bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
    return jpeg || png;
}

// Whatever is not JPEG is called PNG, which holds because the upload route lets in nothing but
// these two.
const char *pictureType(const std::string &bytes) {
    return bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0 ? "image/jpeg" : "image/png";
}

// Standard alphabet with padding. Three bytes become four characters: "Man" gives "TWFu", "Ma"
// gives "TWE=", "M" gives "TQ==", and empty input gives an empty string.
std::string base64(const std::string &bytes) {
    static const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size, because size - 2 would wrap round to a huge number for input under
    // two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter: where char is signed, a byte such as 0xFF would otherwise spread ones
        // over the higher bits.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += alphabet[(v >> shift) & 63];
    }
    // One or two bytes are left. The missing ones count as zero bits, and '=' fills the places
    // that hold no data.
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace card_image_routes

void addCardImageRoutes(Router &router) {
    router.postForm("/v1/card/upload-image/([A-Za-z0-9_-]{1,200})", Access::Account, [](Call &call) -> nlohmann::json {
        // Ownership comes first, so a caller learns nothing about the upload's faults for a deck
        // that is not theirs. Then a missing part, the size and the content are checked in turn;
        // only the first "file" part is used.
        const std::string boxUgid = requireOwnPathDeck(call);
        const auto parts = call.parts("file");
        if (parts.empty()) throw ApiError(400, "No file uploaded");
        const std::string &bytes = parts.front()->content;
        if (bytes.size() > card_image_routes::kMaxPictureBytes) throw ApiError(413, "The picture is larger than 10 MB");
        if (!card_image_routes::isPicture(bytes)) throw ApiError(400, "Only JPEG and PNG pictures are accepted");
        Services &s = call.services;
        return s.store->transaction([&]() -> nlohmann::json {
            const std::string id = s.files->put(call.account().ugid, "card-image", bytes, s.now());
            // This row ties the picture's id to the account and the deck. The image route looks
            // here before it reads the file store, so a picture without a row cannot be fetched.
            s.store->exec("INSERT INTO card_images (id, account_ugid, box_ugid, created_at) VALUES (?, ?, ?, ?)",
                          {id, call.account().ugid, boxUgid, s.now()});
            return {{"message", id}};
        });
    });
    // A stored picture of one of the account's decks; any other reference,
    // deck or account is not found.
    router.get("/v1/card/image-proxy/([A-Za-z0-9_-]{1,200})/([A-Za-z0-9_-]{1,200})", Access::Account,
               [](Call &call) -> nlohmann::json {
                   // The picture's id comes first in this path and the deck second, so
                   // requireOwnPathDeck, which reads the first, does not fit here.
                   const std::string id = call.request.matches[1].str();
                   const std::string boxUgid = call.request.matches[2].str();
                   Services &s = call.services;
                   const auto row = s.store->queryOne(
                       "SELECT id FROM card_images WHERE id = ? AND account_ugid = ? AND box_ugid = ?",
                       {id, call.account().ugid, boxUgid});
                   if (!row) throw ApiError(404, "Image not found");
                   const auto bytes = s.files->read(call.account().ugid, id);
                   // The row can be there while the bytes are not; the caller gets the same answer
                   // as for an unknown picture.
                   if (!bytes) throw ApiError(404, "Image not found");
                   if (s.options.imageProxyBase64) return {{"data", card_image_routes::base64(*bytes)}};
                   // The type is not stored with the row, so it is told again from the bytes. The
                   // reply is set here, and the null return leaves no JSON to send.
                   call.replyRaw(*bytes, card_image_routes::pictureType(*bytes));
                   return nullptr;
               });
}

}  // namespace qserver
