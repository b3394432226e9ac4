#include "features/media/video_player.provider.h"

namespace quillory {

VideoPlayerProvider::VideoPlayerProvider(Core &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory
