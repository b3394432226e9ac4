#include "providers/audio_player.provider.h"

#include "app_context.h"

namespace quillory {

AudioPlayerProvider::AudioPlayerProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory
