#include "features/notebooks/note.provider.h"

namespace quillory {

NoteProvider::NoteProvider(QObject *parent) : QObject(parent) {}

}  // namespace quillory
