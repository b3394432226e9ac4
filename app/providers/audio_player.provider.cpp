/*
 * Builds the provider around a reference to the caller's context.
 */
#include "providers/audio_player.provider.h"

namespace quillory {

AudioPlayerProvider::AudioPlayerProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory
