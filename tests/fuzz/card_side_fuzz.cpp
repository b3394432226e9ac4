// The card side readers on arbitrary side strings: a record with the input as
// its back (and its front) never throws, and a side rebuilt from what was
// read encodes and reads back to the same text and pictures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "features/cards/card_images.h"
#include "features/study/parsed_card.h"

using namespace quillory;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    nlohmann::ordered_json card = {{"card_ugid", "c"}, {"card_top", input}, {"card_bottom", input}};
    const ParsedCard parsed = ParsedCard::fromCard(card);
    if (parsed.isMcq()) {
        const int right = parsed.correctOption();
        if (right < 1 || right > parsed.options().size()) std::abort();
    }
    const auto side = ParsedCard::decode(card["card_top"]);
    const nlohmann::ordered_json rebuilt = cardSideJson(parsed.frontText, parsed.frontImages, side.value_or(nullptr));
    const auto again = ParsedCard::decodeText(encodeCardSide(rebuilt));
    if (!again || cardSideText(*again) != parsed.frontText || cardSideImages(*again) != parsed.frontImages)
        std::abort();
    return 0;
}
