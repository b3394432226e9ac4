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

namespace {

constexpr std::size_t kMaxPictureBytes = 10u * 1024 * 1024;

// JPEG or PNG, told by the content, whatever name or type the part claims.
bool isPicture(const std::string &bytes) {
    const bool jpeg = bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
    const bool png = bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
    return jpeg || png;
}

}  // namespace

void addCardImageRoutes(Router &router) {
    router.postForm("/v1/card/upload-image/([A-Za-z0-9_-]{1,200})", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = requireOwnPathDeck(call);
        const auto parts = call.parts("file");
        if (parts.empty()) throw ApiError(400, "No file uploaded");
        const std::string &bytes = parts.front()->content;
        if (bytes.size() > kMaxPictureBytes) throw ApiError(413, "The picture is larger than 10 MB");
        if (!isPicture(bytes)) throw ApiError(400, "Only JPEG and PNG pictures are accepted");
        Services &s = call.services;
        return s.store->transaction([&]() -> nlohmann::json {
            const std::string id = s.files->put(call.account().ugid, "card-image", bytes, s.now());
            s.store->exec("INSERT INTO card_images (id, account_ugid, box_ugid, created_at) VALUES (?, ?, ?, ?)",
                          {id, call.account().ugid, boxUgid, s.now()});
            return {{"message", id}};
        });
    });
}

}  // namespace qserver
