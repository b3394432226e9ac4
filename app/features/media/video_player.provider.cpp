#include "features/media/video_player.provider.h"

namespace quillory {

VideoPlayerProvider::VideoPlayerProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory
