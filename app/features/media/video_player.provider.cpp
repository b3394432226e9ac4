/*
 * Builds an object that only hands its parent to QObject.
 */
#include "features/media/video_player.provider.h"

namespace quillory {

VideoPlayerProvider::VideoPlayerProvider(QObject *parent) : QObject(parent) {}

}  // namespace quillory
