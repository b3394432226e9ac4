#include "features/notebooks/note.provider.h"

namespace quillory {

NoteProvider::NoteProvider(Core &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory
