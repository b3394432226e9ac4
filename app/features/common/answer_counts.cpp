/*
 * Gives the abstract source of answer counts its out-of-line destructor.
 */
#include "features/common/answer_counts.h"

namespace quillory {

AnswerCountSource::~AnswerCountSource() = default;

}  // namespace quillory
